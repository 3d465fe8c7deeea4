/*
 * Keeps a sliding list of death times; the current death counts too, so a fourth within 120
 * seconds returns false.
 */
#include "page_restarts.h"

#include <algorithm>

namespace olvane::host {

bool mayReload(PageDeaths& deaths, SteadyTime now) {
  std::erase_if(deaths.recent, [&](SteadyTime when) { return now - when >= kReloadWindow; });
  deaths.recent.push_back(now);
  return int(deaths.recent.size()) <= kReloadsAllowed;
}

}  // namespace olvane::host
