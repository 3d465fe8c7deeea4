#include "site/src/checkpoints.h"

#include <cstdint>
#include <string>

namespace olvane::site {

namespace {

// SQLite's own threshold for its automatic checkpoints: the thread starts there.
constexpr int kBackgroundPages = 1000;
// Where the writer finishes a checkpoint itself, so that the log cannot grow
// without end under a steady stream of commits.
constexpr int kWriterPages = 4 * kBackgroundPages;
// What the log file is cut back to when it starts over after a burst of commits
// outran the checkpoints: the writer's threshold, in bytes of SQLite's default page.
constexpr int64_t kLogSizeLimit = kWriterPages * 4096;

}  // namespace

BackgroundCheckpoints::BackgroundCheckpoints(SqliteDatabase& writerDb, const std::string& path)
    : writer_(writerDb), db_(path, false) {
  writer_.exec(("PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimit)).c_str());
  // The hook replaces SQLite's automatic checkpoints.
  sqlite3_wal_hook(writer_.raw(), &BackgroundCheckpoints::afterCommit, this);
  thread_ = std::thread([this] { run(); });
}

BackgroundCheckpoints::~BackgroundCheckpoints() {
  sqlite3_wal_hook(writer_.raw(), nullptr, nullptr);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wanted_.notify_one();
  thread_.join();
}

int BackgroundCheckpoints::afterCommit(void* self, sqlite3* db, const char* name, int logPages) {
  if (logPages >= kWriterPages) {
    // As SQLite's own hook does; a failure here only leaves the log longer.
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  } else if (logPages >= kBackgroundPages) {
    auto* checkpoints = static_cast<BackgroundCheckpoints*>(self);
    {
      std::lock_guard lock(checkpoints->mutex_);
      checkpoints->due_ = true;
    }
    checkpoints->wanted_.notify_one();
  }
  return SQLITE_OK;
}

void BackgroundCheckpoints::run() {
  while (true) {
    {
      std::unique_lock lock(mutex_);
      wanted_.wait(lock, [&] { return stopping_ || due_; });
      if (stopping_) return;
      due_ = false;
    }
    // A passive checkpoint waits for no reader or writer; what it cannot copy yet
    // waits for the next round, or for the writer's own.
    sqlite3_wal_checkpoint_v2(db_.raw(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}

}  // namespace olvane::site
