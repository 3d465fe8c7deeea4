// Score posts share commits: each post waits in a queue while the commit before it
// runs, then one thread hands everything that waited to the store's batch writer,
// which applies it all in one transaction. Every post still gets its own answer,
// and only once the commit that holds it is done.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "site/src/store.h"

namespace olvane::site {

// One post as the batch writer sees it: what to apply, and where to put its own
// outcome (what it left, nothing for an unknown account, or the error that stopped
// this post alone).
struct QueuedPost {
  int64_t accountId = 0;
  // When given, the account is the one holding this token, found by the batch
  // writer, which then also counts the post against `limit` (SQLite's writer takes
  // neither: its store checks both before queueing).
  std::string_view tokenHash;
  Limit* limit = nullptr;
  int64_t nowMs = 0;
  const ScoreRule* rule = nullptr;
  std::optional<PostedScore> result;
  // Refused by `limit`: nothing changed.
  bool tooMany = false;
  std::exception_ptr error;
};

class GroupCommit {
 public:
  // Writes a batch in one transaction, filling each post's outcome; throws when the
  // batch as a whole failed (nothing of it is stored then).
  using BatchWriter = std::function<void(const std::vector<QueuedPost*>& batch)>;

  explicit GroupCommit(BatchWriter write);
  // Answers every post already queued, then stops the thread.
  ~GroupCommit();
  GroupCommit(const GroupCommit&) = delete;
  GroupCommit& operator=(const GroupCommit&) = delete;

  // Queues one post and waits for its commit: the post with its outcome, or its
  // error rethrown.
  QueuedPost submit(QueuedPost post);
  // The same for a post by account: its result.
  std::optional<PostedScore> submit(int64_t accountId, int64_t nowMs, const ScoreRule& rule);

 private:
  struct Waiting;
  void run();

  BatchWriter write_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::vector<Waiting*> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace olvane::site
