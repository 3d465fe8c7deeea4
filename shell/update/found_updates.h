// The releases a check has found, kept in the program under a handle: the page
// only ever holds the handle and the description, so the address and signature
// the download uses are the ones the check read, never ones the page sends back.
#pragma once

#include <map>
#include <mutex>
#include <optional>

#include "manifest.h"

namespace olvane::update {

class FoundUpdates {
 public:
  // Keeps `update` and returns its handle; handles are never reused.
  int keep(FoundUpdate update);
  std::optional<FoundUpdate> find(int handle) const;
  // At exit: every release found is let go.
  void clear();

 private:
  mutable std::mutex mutex_;
  std::map<int, FoundUpdate> updates_;
  int lastHandle_ = 0;
};

}  // namespace olvane::update
