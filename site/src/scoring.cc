#include "site/src/scoring.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace olvane::site {

double postCeiling(const CapRule& rule, double stored, int64_t sinceLastPostMs) {
  double steps =
      static_cast<double>(std::max<int64_t>(sinceLastPostMs, 0)) / static_cast<double>(rule.stepMs);
  steps = std::min(steps, rule.maxSteps);
  double ceiling = std::max(stored, rule.floor) * std::pow(rule.ratioPerStep, steps);
  return std::min(ceiling, std::numeric_limits<double>::max());
}

ScoreChange scorePost(const CapRule& rule, const Account& stored, double posted, double seenReset,
                      int64_t lastReset, int64_t nowMs) {
  // An account that never posted has been waiting since it was made: a game that
  // signs in late climbs from the floor at the same pace as everyone.
  int64_t since = nowMs - (stored.postedAt != 0 ? stored.postedAt : stored.createdAt);
  double total =
      std::max(stored.total, std::min(std::floor(posted), postCeiling(rule, stored.total, since)));
  bool seen = lastReset == 0 || seenReset >= static_cast<double>(lastReset);
  double score = seen ? stored.score + (total - stored.total) : stored.score;
  return {total, std::min(score, std::numeric_limits<double>::max())};
}

}  // namespace olvane::site
