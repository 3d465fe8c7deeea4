/*
 * Runs the shared store, save-route and name suites against SQLite, then checks ranking order,
 * backups and how files of other schema versions are opened. SqliteFactory gives the shared suites
 * stores on one file. The schema tests first let SqliteStore::open build a current file, then edit
 * it through a plain SqliteDatabase and open it again, so what they check is what that second open
 * does.
 */
#include <gtest/gtest.h>

#include "site/src/leaderboard.h"
#include "site/src/sqlite_store.h"
#include "site/tests/name_cases.h"
#include "site/tests/opened.h"
#include "site/tests/save_cases.h"
#include "site/tests/store_cases.h"
#include "site/tests/store_fixture.h"
#include "site/tests/temp_db.h"

namespace olvane::site {
namespace {

// A fresh file in a folder of its own; each store opened on it is one process.
struct SqliteFactory {
  // One folder for the factory's whole life, so a second open() reaches the same file and sees
  // what the first store wrote.
  TempFolder folder;
  std::unique_ptr<Store> open() { return opened(SqliteStore::open(folder.file("site.db"))); }
  // The store argument goes unused: this limit does not depend on the database file.
  std::unique_ptr<Limit> limit(Store&, size_t max, int64_t windowMs) {
    return inMemoryLimit("posts", max, windowMs);
  }
  LimitFactory limits(Store&) { return inMemoryLimit; }
  // Takes the file back to version 2, then adds accounts without a name_key, which the next open
  // has to cope with. The tables must already exist, so a store has to be opened on this file
  // first.
  void olderAccounts(const std::vector<std::string>& names) {
    SqliteDatabase older(folder.file("site.db"), false);
    // The index goes first because SQLite refuses to drop a column that is still indexed.
    older.exec(
        "DROP INDEX accounts_by_name_key; ALTER TABLE accounts DROP COLUMN name_key; "
        "PRAGMA user_version = 2");
    auto insert = older.prepare(
        "INSERT INTO accounts (name, password_hash, reached_at, created_at) "
        "VALUES (?1, 'h', 0, 0)");
    for (const auto& name : names) {
      // SQLite rejects a bind on a statement that has run and not been reset.
      insert.reset();
      insert.bind(1, name).run();
    }
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, StoreCases, SqliteFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, SaveRoutes, SqliteFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, NameCases, SqliteFactory);

// Arguments are id, score and time reached. Among the three accounts at 500, ids 3 and 4 reached
// it at 20, so the lower id leads, and id 1 follows because it came at 30.
TEST(Ranking, HigherScoresFirstThenWhoReachedItFirstThenTheOlderAccount) {
  Ranking ranking;
  ranking.put(1, 500, 30);
  ranking.put(2, 900, 40);
  ranking.put(3, 500, 20);
  ranking.put(4, 500, 20);
  EXPECT_EQ(ranking.position(2), 1);
  EXPECT_EQ(ranking.position(3), 2);
  EXPECT_EQ(ranking.position(4), 3);
  EXPECT_EQ(ranking.position(1), 4);
  // Positions count from 1, which leaves 0 to mean an unknown id.
  EXPECT_EQ(ranking.position(99), 0);
  // A second put for an id replaces its entry: id 1 moves from fourth to first and the size stays
  // 4.
  ranking.put(1, 1000, 50);
  EXPECT_EQ(ranking.position(1), 1);
  EXPECT_EQ(ranking.position(2), 2);
  EXPECT_EQ(ranking.size(), 4U);
}

TEST_F(SqliteStoreTest, ABackupHoldsEverythingAndOpensOnItsOwn) {
  int64_t a = create("a", "a@example.fr");
  setScore(a, 1234, 2000);
  SaveUpload upload{std::nullopt, "PC", R"({"total":5})", {5, 5, 0, 0, 0, 0, 0}};
  auto first = std::get<StoredSave>(store_.storeSave(a, upload, 3000));
  // Each new save names the one it builds on. std::get throws if the store answers with anything
  // but a StoredSave, so a refusal here ends the test.
  upload.basedOn = first.id;
  auto second = std::get<StoredSave>(store_.storeSave(a, upload, 4000));
  ASSERT_TRUE(store_.backupTo(folder_.file("copy.db")));
  auto opening = opened(SqliteStore::open(folder_.file("copy.db")));
  SqliteStore& copy = *opening;
  // 1234 comes from setScore; the uploads, whose record says 5, leave the account's total alone.
  EXPECT_EQ(copy.findAccount("a@example.fr")->total, 1234);
  EXPECT_EQ(copy.position(a), 1);
  EXPECT_EQ(copy.listSaves(a).size(), 2U);
  EXPECT_EQ(copy.latestSave(a)->id, second.id);
  EXPECT_EQ(copy.saveById(a, first.id)->record, R"({"total":5})");
  // The copy goes on from where the site was.
  upload.basedOn = second.id;
  EXPECT_TRUE(std::holds_alternative<StoredSave>(copy.storeSave(a, upload, 5000)));
}

TEST(SqliteSchema, AFileFromBeforeSavesGainsThemAndKeepsItsAccounts) {
  TempFolder folder;
  std::string file = folder.file("site.db");
  int64_t id = 0;
  {
    // The inner scope closes this store before the file is altered by hand.
    auto opening = opened(SqliteStore::open(file));
    SqliteStore& store = *opening;
    ASSERT_EQ(store.createAccount({"ancien", "", "", "", "h"}, 1000), CreateResult::kCreated);
    id = store.findAccount("ancien")->id;
    store.changeScore(id, 2000, [](const Account&, int64_t) { return ScoreChange{77, 77}; });
  }
  {
    // As an older program left it: no saves table, and no version counted.
    SqliteDatabase older(file, false);
    // SQLite also reports user_version 0 for a brand new file, so the next open meets existing
    // accounts under a version that counts nothing.
    older.exec(
        "DROP TABLE saves; DROP INDEX accounts_by_name_key; "
        "ALTER TABLE accounts DROP COLUMN name_key; PRAGMA user_version = 0");
  }
  auto opening = opened(SqliteStore::open(file));
  SqliteStore& store = *opening;
  EXPECT_EQ(store.findAccount("ancien")->total, 77);
  SaveUpload upload{std::nullopt, "PC", "{}", {}};
  auto stored = store.storeSave(id, upload, 3000);
  ASSERT_TRUE(std::holds_alternative<StoredSave>(stored));
  EXPECT_EQ(store.latestSave(id)->id, std::get<StoredSave>(stored).id);
  SqliteDatabase reopened(file, false);
  auto version = reopened.prepare("PRAGMA user_version");
  version.step();
  EXPECT_EQ(version.integer(0), 3);
}

TEST(SqliteSchema, AFileFromANewerProgramIsNotTouched) {
  TempFolder folder;
  std::string file = folder.file("site.db");
  opened(SqliteStore::open(file));
  SqliteDatabase(file, false).exec("PRAGMA user_version = 99");
  // The refusal must come before any write, so the version is read again below and must still be
  // 99.
  auto refused = SqliteStore::open(file);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the database's schema (version 99) is newer than this program");
  auto version = SqliteDatabase(file, false).prepare("PRAGMA user_version");
  version.step();
  EXPECT_EQ(version.integer(0), 99);
}

TEST(SqliteSchema, AFileThatCannotBeOpenedOrABackupThatCannotBeWrittenSaysWhy) {
  TempFolder folder;
  // SQLite can create a missing file but not a missing folder, which makes this path fail.
  auto missing = SqliteStore::open(folder.file("no-such-folder/site.db"));
  ASSERT_FALSE(missing);
  // rfind from position 0 tests only the start of the message, leaving the reason after it free.
  EXPECT_EQ(missing.error().rfind("cannot open " + folder.file("no-such-folder/site.db"), 0), 0U)
      << missing.error();
  auto store = opened(SqliteStore::open(folder.file("site.db")));
  auto backup = store->backupTo(folder.file("no-such-folder/copy.db"));
  ASSERT_FALSE(backup);
  EXPECT_EQ(backup.error().rfind("backup: cannot open ", 0), 0U) << backup.error();
}

}  // namespace
}  // namespace olvane::site
