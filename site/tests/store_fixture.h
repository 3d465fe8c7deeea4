// A store on a fresh database file, with a few accounts made as a test needs them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "site/src/sqlite_store.h"
#include "site/tests/opened.h"
#include "site/tests/temp_db.h"

namespace olvane::site {

class SqliteStoreTest : public testing::Test {
 protected:
  TempFolder folder_;
  std::unique_ptr<SqliteStore> owned_ = opened(SqliteStore::open(folder_.file("site.db")));
  SqliteStore& store_ = *owned_;

  int64_t create(const std::string& name, const std::string& email = "") {
    EXPECT_EQ(store_.createAccount({name, email, "", "", "hash"}, 1000), CreateResult::kCreated);
    return store_.findAccount(name)->id;
  }
  void setScore(int64_t id, double score, int64_t at) {
    store_.changeScore(id, at, [&](const Account&, int64_t) { return ScoreChange{score, score}; });
  }
};

}  // namespace olvane::site
