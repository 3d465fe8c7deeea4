/*
 * Stores releases in a map under rising handles, all behind one mutex; lookups return copies,
 * which outlive a later clear.
 */
#include "found_updates.h"

namespace olvane::update {

int FoundUpdates::keep(FoundUpdate update) {
  std::lock_guard lock(mutex_);
  updates_.emplace(++lastHandle_, std::move(update));
  return lastHandle_;
}

std::optional<FoundUpdate> FoundUpdates::find(int handle) const {
  std::lock_guard lock(mutex_);
  auto found = updates_.find(handle);
  if (found == updates_.end()) return std::nullopt;
  return found->second;
}

void FoundUpdates::clear() {
  std::lock_guard lock(mutex_);
  // `lastHandle_` stays, so old handles match nothing kept later.
  updates_.clear();
}

}  // namespace olvane::update
