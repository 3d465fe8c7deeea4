/*
 * Callers queue a pointer to their own post and block, while one background thread takes the whole
 * queue, writes it as a batch and wakes each of them. The mutex guards the queue and the answered
 * flags but is not held during the write, which lets the next batch build up meanwhile.
 */
#include "site/src/group_commit.h"

namespace olvane::site {

// A post and the waiter blocked on it; lives on the waiting thread's stack.
struct GroupCommit::Waiting {
  QueuedPost post;
  bool answered = false;
  std::condition_variable done;
};

GroupCommit::GroupCommit(BatchWriter writer) : write_(std::move(writer)) {
  thread_ = std::thread([this] { run(); });
}

GroupCommit::~GroupCommit() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  thread_.join();
}

QueuedPost GroupCommit::submit(QueuedPost post) {
  Waiting waiting;
  waiting.post = std::move(post);
  std::unique_lock lock(mutex_);
  queue_.push_back(&waiting);
  queued_.notify_one();
  waiting.done.wait(lock, [&] { return waiting.answered; });
  if (waiting.post.error) std::rethrow_exception(waiting.post.error);
  return std::move(waiting.post);
}

std::optional<PostedScore> GroupCommit::submit(int64_t accountId, int64_t nowMs,
                                               const ScoreRule& rule) {
  QueuedPost post;
  post.accountId = accountId;
  post.nowMs = nowMs;
  post.rule = &rule;
  return submit(std::move(post)).result;
}

void GroupCommit::run() {
  std::vector<Waiting*> batch;
  std::vector<QueuedPost*> posts;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Reached with an empty queue only when stopping, so posts queued before the destructor ran
      // are still written.
      if (queue_.empty()) return;
      batch.swap(queue_);
    }
    posts.clear();
    for (Waiting* waiting : batch) posts.push_back(&waiting->post);
    try {
      write_(posts);
    } catch (...) {
      // Nothing of the batch was kept: every post in it fails with that error.
      for (QueuedPost* post : posts) post->error = std::current_exception();
    }
    {
      // Notifying under the lock keeps each `Waiting` alive: its owner cannot return and destroy
      // it until the lock is released.
      std::lock_guard lock(mutex_);
      for (Waiting* waiting : batch) {
        waiting->answered = true;
        waiting->done.notify_one();
      }
    }
    batch.clear();
  }
}

}  // namespace olvane::site
