// One game per data folder. Two programs on the same saves would each play, and
// one player's progress would never reach the disk; so the first start holds a
// lock in the data folder for its whole run and listens on a socket beside it,
// and a later start asks it to bring its window to the front, then leaves.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace olvane::host::gtk {

struct App;

// The data folder's lock, held until the object goes: a relaunch lets it go
// before its successor starts.
class InstanceLock {
 public:
  InstanceLock(int file, std::string socketPath);
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  ~InstanceLock();

  const std::string& socketPath() const { return socketPath_; }

 private:
  int file_;
  std::string socketPath_;
};

// What a start finds in the data folder: the lock (this start plays), or nothing
// when a running game showed its window, or a failure saying in one line why
// neither could be had.
Result<std::optional<InstanceLock>> claimInstance(const std::string& dataFolder);

// From now until the run ends, each later start brings the window to the front.
void answerLaterStarts(App& app, const InstanceLock& lock);

}  // namespace olvane::host::gtk
