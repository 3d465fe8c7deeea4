// How often the page is loaded again after its web process died: a few times
// within a while, so a page that keeps dying does not loop for ever, then the
// player is told.
#pragma once

#include <chrono>
#include <vector>

namespace olvane::host {

using SteadyTime = std::chrono::steady_clock::time_point;

inline constexpr int kReloadsAllowed = 3;
inline constexpr std::chrono::seconds kReloadWindow{120};

struct PageDeaths {
  std::vector<SteadyTime> recent;  // within the window, oldest first
};

// Counts a death at `now`: true while the page may be loaded again, false once
// more than kReloadsAllowed deaths fell within kReloadWindow.
bool mayReload(PageDeaths& deaths, SteadyTime now);

}  // namespace olvane::host
