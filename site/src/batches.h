// Work that arrives together shares one round trip: items that come while a round
// runs wait for it, then go together in the next one. No thread of its own: the
// caller who finds no round running runs the next one itself, for everything
// waiting, so an item alone pays no hand-over between threads. Every item gets its
// own answer, and only once the round that holds it is done, so a round never
// answers from before the item arrived.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace olvane::site {

// `Item` carries its question and its answer, and `std::exception_ptr error`: the
// runner sets it to fail that item alone.
template <typename Item>
class Batches {
 public:
  // Answers every item of a round, setting `error` on those it fails; throws when
  // the round as a whole failed, which fails every item in it with that error.
  // One round runs at a time.
  using Runner = std::function<void(const std::vector<Item*>& batch)>;

  explicit Batches(Runner run) : run_(std::move(run)) {}
  Batches(const Batches&) = delete;
  Batches& operator=(const Batches&) = delete;

  // Queues one item and waits for its round: the item with its answer, or its
  // error rethrown.
  Item submit(Item item) {
    Waiting waiting;
    waiting.item = std::move(item);
    std::unique_lock lock(mutex_);
    queue_.push_back(&waiting);
    while (!waiting.answered) {
      if (running_) {
        waiting.wake.wait(lock);
      } else {
        runRound(lock);
      }
    }
    if (waiting.item.error) std::rethrow_exception(waiting.item.error);
    return std::move(waiting.item);
  }

 private:
  // An item and the caller blocked on it; lives on the caller's stack.
  struct Waiting {
    Item item;
    bool answered = false;
    std::condition_variable wake;
  };

  // With the lock held and no round running: runs one for the whole queue.
  void runRound(std::unique_lock<std::mutex>& lock) {
    running_ = true;
    std::vector<Waiting*> batch;
    batch.swap(queue_);
    lock.unlock();
    std::vector<Item*> items;
    for (Waiting* waiting : batch) items.push_back(&waiting->item);
    try {
      run_(items);
    } catch (...) {
      for (Item* item : items) item->error = std::current_exception();
    }
    lock.lock();
    running_ = false;
    for (Waiting* waiting : batch) {
      waiting->answered = true;
      waiting->wake.notify_one();
    }
    // Someone who came meanwhile runs the next round.
    if (!queue_.empty()) queue_.front()->wake.notify_one();
  }

  Runner run_;
  std::mutex mutex_;
  std::vector<Waiting*> queue_;
  bool running_ = false;
};

}  // namespace olvane::site
