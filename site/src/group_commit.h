// Score posts share commits: posts that arrive while a commit runs go to the
// store's batch writer together, which applies them all in one transaction. Every
// post still gets its own answer, and only once the commit that holds it is done.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>

#include "site/src/batches.h"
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

// Its writer writes a batch in one transaction, filling each post's outcome, and
// throws when the batch as a whole failed (nothing of it is stored then).
class GroupCommit : public Batches<QueuedPost> {
 public:
  using Batches::Batches;
  using Batches::submit;
  // A post by account: its result.
  std::optional<PostedScore> submit(int64_t accountId, int64_t nowMs, const ScoreRule& rule) {
    QueuedPost post;
    post.accountId = accountId;
    post.nowMs = nowMs;
    post.rule = &rule;
    return submit(std::move(post)).result;
  }
};

}  // namespace olvane::site
