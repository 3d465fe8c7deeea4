// How a batch of score posts changes the accounts and the board, alike in both
// stores: each store only reads the accounts, writes them back and commits.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "site/src/group_commit.h"
#include "site/src/leaderboard.h"

namespace olvane::site {

// Runs the post's rule on `account` as stored, or as an earlier post of the same
// batch left it, and keeps the change both there and as the post's result (its
// position comes with placeAndAnswer). True when the score moved: the account
// then reached it now.
bool applyPost(QueuedPost& post, Account& account, int64_t lastReset);

// Once the batch is committed: moves the accounts whose score moved, in the order
// they were written, then tells each post its account's position.
void placeAndAnswer(Leaderboard& board, std::span<const Placed> placed,
                    const std::vector<QueuedPost*>& batch);

}  // namespace olvane::site
