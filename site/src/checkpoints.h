// Copies the write-ahead log back into the database file mostly on a thread of its
// own. Left to itself, SQLite does the whole copy and its syncs inside whichever
// commit crosses its threshold, and every post and read waiting on the writer waits
// for them. A checkpoint beside a busy writer never catches up with the last
// frames, though, and only a complete one lets SQLite start the log over: so the
// writer itself still finishes one when the log has grown well past the threshold,
// with most of its pages already copied.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "site/src/sqlite.h"

namespace olvane::site {

class BackgroundCheckpoints {
 public:
  // Takes over the checkpoints of `writer`, a connection to the file at `path`.
  BackgroundCheckpoints(SqliteDatabase& writer, const std::string& path);
  ~BackgroundCheckpoints();
  BackgroundCheckpoints(const BackgroundCheckpoints&) = delete;
  BackgroundCheckpoints& operator=(const BackgroundCheckpoints&) = delete;

 private:
  static int afterCommit(void* self, sqlite3* db, const char* name, int logPages);
  void run();

  SqliteDatabase& writer_;
  // The thread's own connection.
  SqliteDatabase db_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  bool due_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace olvane::site
