// What one score post changes. The game sends its lifetime total; the site keeps
// the higher of that and what it holds, but one post may raise the total only so
// far: by a fixed ratio per step of time since the account's last post (since it
// was made, for its first), so that the ceilings of any run of posts, at any rhythm,
// multiply to no more than that ratio per step of the time since the post before
// the run. A forged jump is clipped while a fair game (measured with the simulator)
// never meets the ceiling. The leaderboard ranks the olvane counted since its last
// reset.
#pragma once

#include <cstdint>

#include "site/src/store.h"

namespace olvane::site {

struct CapRule {
  // Any total up to this is accepted whatever the account held: a new game makes
  // far less than this in its first minutes.
  double floor = 1e6;
  // How many times over the stored total one step of time allows.
  double ratioPerStep = 1000;
  // One step: the game's interval between posts.
  int64_t stepMs = 120'000;
  // A long absence counts as this many steps at most.
  double maxSteps = 30;
};

// The highest total a post may bring the account to. Time only ever widens the
// ceiling in proportion, so splitting a wait into several posts gains nothing.
double postCeiling(const CapRule& rule, double stored, int64_t sinceLastPostMs);

// The change one post makes to `stored`. `posted` is the game's lifetime total,
// `seenReset` the reset moment the game last heard of, `lastReset` the site's.
// A post made before the game heard of the last reset moves the total but adds
// nothing to the new leaderboard: that progress was made before the reset.
ScoreChange scorePost(const CapRule& rule, const Account& stored, double posted, double seenReset,
                      int64_t lastReset, int64_t nowMs);

}  // namespace olvane::site
