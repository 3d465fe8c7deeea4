// Work that arrives together shares one round trip: each item waits in a queue while
// the round before it runs, then one thread hands everything that waited to the
// runner at once. Every item still gets its own answer, and only once the round that
// holds it is done, so a round never answers from before the item arrived.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace olvane::site {

// `Item` carries its question and its answer, and `std::exception_ptr error`: the
// runner sets it to fail that item alone.
template <typename Item>
class Batches {
 public:
  // Answers every item of a round, setting `error` on those it fails; throws when
  // the round as a whole failed, which fails every item in it with that error.
  using Runner = std::function<void(const std::vector<Item*>& batch)>;

  explicit Batches(Runner run) : run_(std::move(run)), thread_([this] { loop(); }) {}
  // Answers every item already queued, then stops the thread.
  ~Batches() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    queued_.notify_one();
    thread_.join();
  }
  Batches(const Batches&) = delete;
  Batches& operator=(const Batches&) = delete;

  // Queues one item and waits for its round: the item with its answer, or its
  // error rethrown.
  Item submit(Item item) {
    Waiting waiting;
    waiting.item = std::move(item);
    std::unique_lock lock(mutex_);
    queue_.push_back(&waiting);
    queued_.notify_one();
    waiting.done.wait(lock, [&] { return waiting.answered; });
    if (waiting.item.error) std::rethrow_exception(waiting.item.error);
    return std::move(waiting.item);
  }

 private:
  // An item and the caller blocked on it; lives on the caller's stack.
  struct Waiting {
    Item item;
    bool answered = false;
    std::condition_variable done;
  };

  void loop() {
    std::vector<Waiting*> batch;
    std::vector<Item*> items;
    while (true) {
      {
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        batch.swap(queue_);
      }
      items.clear();
      for (Waiting* waiting : batch) items.push_back(&waiting->item);
      try {
        run_(items);
      } catch (...) {
        for (Item* item : items) item->error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        for (Waiting* waiting : batch) {
          waiting->answered = true;
          waiting->done.notify_one();
        }
      }
      batch.clear();
    }
  }

  Runner run_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::vector<Waiting*> queue_;
  bool stopping_ = false;
  // Last, so that the thread starts once everything it uses is there.
  std::thread thread_;
};

}  // namespace olvane::site
