/*
 * Applies a batch's posts to their accounts one at a time, then answers with positions in a second
 * pass.
 */
#include "site/src/score_writes.h"

namespace olvane::site {

bool applyPost(QueuedPost& post, Account& account, int64_t lastReset) {
  ScoreChange change = (*post.rule)(account, lastReset);
  bool scoreMoved = change.score != account.score;
  account.total = change.total;
  account.score = change.score;
  account.postedAt = post.nowMs;
  post.result = PostedScore{account, lastReset, 0};
  return scoreMoved;
}

void placeAndAnswer(Leaderboard& board, std::span<const Placed> placed,
                    const std::vector<QueuedPost*>& batch) {
  board.place(placed);
  // Positions are read after every move, so each reflects the whole batch; a post without a result
  // is skipped.
  for (QueuedPost* post : batch) {
    if (post->result) post->result->position = board.position(post->accountId);
  }
}

}  // namespace olvane::site
