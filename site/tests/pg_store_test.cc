// The store and the limits on a real PostgreSQL, started once for this binary:
// the cases every store passes, then what only a shared server brings.
#include "site/src/pg_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "site/src/pg_board_sync.h"
#include "site/src/pg_limit.h"
#include "site/src/site.h"
#include "site/tests/limit_cases.h"
#include "site/tests/name_cases.h"
#include "site/tests/opened.h"
#include "site/tests/save_cases.h"
#include "site/tests/store_cases.h"
#include "site/tests/temp_db.h"
#include "site/tests/test_postgres.h"

namespace olvane::site {
namespace {

// Registered during static initialization because googletest wants its environments before the
// tests run. Googletest then owns the object and deletes it, so nothing here may. The pointer
// itself is not needed afterwards, hence maybe_unused.
[[maybe_unused]] testing::Environment* const kServer =
    testing::AddGlobalTestEnvironment(new TestPostgres);

// Asked again at each call: at static initialization the environment has not been set up yet, so a
// constant here would be read too early.
const std::string& conninfo() { return TestPostgres::instance().conninfo(); }

// An empty database; each store opened on it is one site process.
struct PgFactory {
  // The wipe happens at construction, so a test makes its factory before it opens a store. A
  // second factory made midway would empty the database under the stores already open.
  PgFactory() { TestPostgres::instance().wipe(); }
  std::unique_ptr<Store> open() { return opened(PgStore::open(conninfo())); }
  std::unique_ptr<Limit> limit(Store& store, size_t max, int64_t windowMs) {
    // The shared cases hold a plain Store, but the limit needs the pool of a PgStore. A cast to a
    // reference throws std::bad_cast on another kind of store instead of giving a null to check.
    auto& shared = dynamic_cast<PgStore&>(store);
    return std::make_unique<PgLimit>(shared.limitPool(), "posts", max, windowMs);
  }
  LimitFactory limits(Store& store) {
    auto& shared = dynamic_cast<PgStore&>(store);
    // The lambda refers to the store and does not keep it alive, so the store must outlive the
    // factory returned here. The kind is copied into a string because a string_view would not own
    // its text.
    return [&shared](std::string_view kind, size_t max, int64_t windowMs) {
      return std::make_unique<PgLimit>(shared.limitPool(), std::string(kind), max, windowMs);
    };
  }
  // Takes the schema back to version 2, without name_key, and adds accounts as a program of that
  // version would. The tables must already exist for the ALTER to work, and the store that should
  // migrate them is opened afterwards.
  void olderAccounts(const std::vector<std::string>& names) {
    PgConnection older(conninfo());
    older.exec(
        "DROP INDEX accounts_by_name_key; ALTER TABLE accounts DROP COLUMN name_key; "
        "UPDATE schema_version SET version = 2");
    for (const auto& name : names) {
      // The name travels as a parameter, so quotes or unusual letters in it reach the table
      // unchanged and need no escaping.
      older.run({"older_account",
                 "INSERT INTO accounts (name, password_hash, reached_at, created_at) "
                 "VALUES ($1, 'h', 0, 0)"},
                {name});
    }
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Postgres, StoreCases, PgFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Postgres, SaveRoutes, PgFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Postgres, NameCases, PgFactory);

struct PgLimits {
  // Members are built in the order they are declared: the wipe comes first, then the store opens
  // on the empty database, then the reference binds to it. Moving this line down would wipe a
  // store already open.
  PgFactory fresh;
  std::unique_ptr<PgStore> owned = opened(PgStore::open(conninfo()));
  PgStore& store = *owned;
  std::unique_ptr<Limit> make(std::string_view kind, size_t max, int64_t windowMs) {
    return std::make_unique<PgLimit>(store.limitPool(), std::string(kind), max, windowMs);
  }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Postgres, LimitCases, PgLimits);

// Two stores on one database stand for two site processes. As in PgLimits, fresh_ must stay the
// first member so that the wipe precedes both opens.
class SharedServer : public testing::Test {
 protected:
  PgFactory fresh_;
  std::unique_ptr<PgStore> firstOwned_ = opened(PgStore::open(conninfo()));
  PgStore& first_ = *firstOwned_;
  std::unique_ptr<PgStore> secondOwned_ = opened(PgStore::open(conninfo()));
  PgStore& second_ = *secondOwned_;
};

TEST_F(SharedServer, LimitsHoldAcrossProcessesEvenWhenTheyCountAtOnce) {
  PgLimit viaFirst(first_.limitPool(), "posts", 6, 60'000);
  PgLimit viaSecond(second_.limitPool(), "posts", 6, 60'000);
  std::atomic<int> taken = 0;
  std::vector<std::thread> posters;
  for (int i = 0; i < 8; ++i) {
    posters.emplace_back([&, i] {
      // Eight threads make 40 attempts on the same key at the same moment, half through each
      // store. Each success adds one, so two processes counting apart could reach 12 where the
      // shared limit allows 6.
      for (int j = 0; j < 5; ++j) taken += (i % 2 == 0 ? viaFirst : viaSecond).take("7", 1000);
    });
  }
  for (auto& poster : posters) poster.join();
  EXPECT_EQ(taken, 6);
  // An event at 1000 in a window of 60'000 still counts at 60'999 and no longer at 61'000, the
  // first moment with room again.
  EXPECT_FALSE(viaSecond.wouldAllow("7", 60'999));
  EXPECT_TRUE(viaFirst.wouldAllow("7", 61'000));
}

TEST_F(SharedServer, EveryProcessFollowsTheOthersScoresAndSeesTheirSignOuts) {
  ASSERT_EQ(first_.createAccount({"a", "", "", "", "h"}, 1000), CreateResult::kCreated);
  ASSERT_EQ(second_.createAccount({"b", "", "", "", "h"}, 1000), CreateResult::kCreated);
  int64_t a = first_.findAccount("a")->id, b = first_.findAccount("b")->id;
  // Positions are polled because a process learns of the other's changes a little later. Both
  // accounts stand at zero since the same moment, and the one created first is placed first.
  EXPECT_TRUE(eventually([&] { return first_.position(b) == 2 && second_.position(a) == 1; }));
  second_.changeScore(b, 2000, [](const Account&, int64_t) { return ScoreChange{50, 50}; });
  EXPECT_TRUE(eventually([&] { return first_.position(b) == 1 && first_.position(a) == 2; }));
  EXPECT_TRUE(eventually([&] { return (*first_.top(10))[0].name == "b"; }));
  first_.addToken(a, "hash", 10'000);
  // Tokens, unlike positions, are checked without waiting: a sign-in or a sign-out made through
  // one process must hold in the other on the very next call.
  EXPECT_EQ(second_.tokenOwner("hash", 5000), a);
  first_.revokeToken("hash");
  EXPECT_FALSE(second_.tokenOwner("hash", 5000));
}

TEST_F(SharedServer, PostsByTokenHoldTheLimitAcrossProcessesAndASignOutEndsThemEverywhere) {
  ASSERT_EQ(first_.createAccount({"a", "", "", "", "h"}, 1000), CreateResult::kCreated);
  first_.addToken(first_.findAccount("a")->id, "t", 100'000);
  PgLimit viaFirst(first_.limitPool(), "posts", 6, 60'000);
  PgLimit viaSecond(second_.limitPool(), "posts", 6, 60'000);
  // The rule builds on the stored total, so an update lost between two processes would leave the
  // total below the number of posts applied.
  ScoreRule addOne = [](const Account& stored, int64_t) {
    return ScoreChange{stored.total + 1, stored.score + 1};
  };
  std::atomic<int> applied = 0;
  std::vector<std::thread> posters;
  for (int i = 0; i < 8; ++i) {
    posters.emplace_back([&, i] {
      for (int j = 0; j < 3; ++j) {
        auto outcome = i % 2 == 0 ? first_.postScore("t", 2000, viaFirst, addOne)
                                  : second_.postScore("t", 2000, viaSecond, addOne);
        applied += std::holds_alternative<PostedScore>(outcome);
      }
    });
  }
  for (auto& poster : posters) poster.join();
  // Of 24 posts sent at moment 2000, six fit the limit. The total of 6 below shows that each of
  // them was applied once and that no refused post changed the account.
  EXPECT_EQ(applied, 6);
  EXPECT_EQ(second_.findAccount("a")->total, 6);
  // The window moved on: posts go through again until the sign-out, and the
  // next post through the other process is refused at once.
  EXPECT_TRUE(
      std::holds_alternative<PostedScore>(second_.postScore("t", 62'000, viaSecond, addOne)));
  first_.revokeToken("t");
  // Only the post at 62'000 is in the window now, so the limit has room for this one and the
  // refusal can come from the revoked token alone.
  auto afterSignOut = second_.postScore("t", 62'001, viaSecond, addOne);
  ASSERT_TRUE(std::holds_alternative<PostRefused>(afterSignOut));
  EXPECT_EQ(std::get<PostRefused>(afterSignOut), PostRefused::kUnknownToken);
}

TEST_F(SharedServer, TokenChecksMadeTogetherEachGetTheirOwnOwner) {
  // Ten accounts, each with a token that lasts until 1000 * its number; checks at
  // moment 5000 find the owners of the last five only, and never an unknown hash.
  std::vector<int64_t> ids;
  for (int i = 1; i <= 10; ++i) {
    std::string name = "j" + std::to_string(i);
    ASSERT_EQ(first_.createAccount({name, "", "", "", "h"}, 1000), CreateResult::kCreated);
    ids.push_back(first_.findAccount(name)->id);
    first_.addToken(ids.back(), "t" + std::to_string(i), 1000 * i);
  }
  std::atomic<int> wrong = 0;
  std::vector<std::thread> readers;
  for (int r = 0; r < 16; ++r) {
    // Many checks are under way at once through one store, so an answer handed to the wrong caller
    // shows up as another account's id.
    readers.emplace_back([&, r] {
      for (int j = 0; j < 40; ++j) {
        int i = 1 + (r + j) % 11;  // 11 is a hash no token has
        auto owner = second_.tokenOwner("t" + std::to_string(i), 5000);
        // Token 5 lasts until 5000 and is already over at 5000, so the first owner found is the
        // sixth. With r = 0 and j = 5, i is 6 and the owner expected is ids[5]; with i = 11 there
        // is none.
        auto expected = i <= 10 && i > 5 ? std::optional(ids[i - 1]) : std::nullopt;
        wrong += owner != expected;
      }
    });
  }
  for (auto& reader : readers) reader.join();
  EXPECT_EQ(wrong, 0);
}

TEST_F(SharedServer, AnUploadTheDatabaseRefusesFailsAloneInItsBatch) {
  PgConnection test(conninfo());
  // The database refuses one device's uploads, as it would a row it cannot keep.
  test.exec(
      "CREATE FUNCTION refuse_save() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN RAISE EXCEPTION 'refused'; END $$; "
      "CREATE TRIGGER refuse BEFORE INSERT ON saves FOR EACH ROW "
      "WHEN (NEW.device = 'refused') EXECUTE FUNCTION refuse_save()");
  constexpr int kAccounts = 9;
  for (int i = 0; i < kAccounts; ++i) {
    std::string name = "p" + std::to_string(i);
    ASSERT_EQ(first_.createAccount({name, "", "", "", "h"}, 1000), CreateResult::kCreated);
    first_.addToken(first_.findAccount(name)->id, "t" + std::to_string(i), 100'000);
  }
  PgLimit limit(first_.limitPool(), "saves", 10, 60'000);
  auto uploadOf = [](int i) {
    return SaveUpload{std::nullopt, i == 4 ? "refused" : "PC", "{}", {}};
  };
  // The first upload's batch waits for its account, locked here, while the others
  // queue behind it: they share the next batch.
  PgTransaction holding(test);
  // The row lock lasts until the transaction commits, which keeps the upload for p0 waiting for as
  // long as the test needs.
  test.exec("SELECT 1 FROM accounts WHERE name = 'p0' FOR UPDATE");
  // Each thread writes only its own element, which is allowed for int. A vector of bool packs
  // several elements into one byte, and the same writes would be a data race.
  std::vector<int> stored(kAccounts), failed(kAccounts);
  auto upload = [&](int i) {
    try {
      auto outcome = first_.uploadSave("t" + std::to_string(i), 2000, limit, uploadOf(i));
      stored[i] = std::holds_alternative<StoredSave>(outcome);
    } catch (const PgError&) {
      failed[i] = 1;
    }
  };
  std::vector<std::thread> uploads;
  uploads.emplace_back(upload, 0);
  // Asked outside the transaction, whose view of the server's activity stays as
  // it first read it.
  PgConnection watch(conninfo());
  bool waiting = false;
  // Polls until some session on the server waits for a lock, which is the first upload stopped at
  // p0. The count of tries is bounded so that an upload that never waits gives a failed
  // expectation below and not an endless loop.
  for (int tries = 0; tries < 100'000 && !waiting; ++tries) {
    waiting =
        watch.exec("SELECT 1 FROM pg_stat_activity WHERE wait_event_type = 'Lock'").rows() > 0;
  }
  // Started only once the first upload is seen waiting, so that these gather behind it. Started
  // earlier, they could have joined its batch.
  for (int i = 1; i < kAccounts; ++i) uploads.emplace_back(upload, i);
  // The commit releases p0 and has to come before the joins: the first upload cannot finish while
  // the lock is held, and the join would wait forever.
  holding.commit();
  for (auto& thread : uploads) thread.join();
  EXPECT_TRUE(waiting) << "the first batch never waited for the account";
  // Each counted once against the limit, the refused one too, whatever batch
  // they were written in.
  for (int i = 0; i < kAccounts; ++i) {
    EXPECT_EQ(stored[i], i != 4) << i;
    EXPECT_EQ(failed[i], i == 4) << i;
    int64_t id = second_.findAccount("p" + std::to_string(i))->id;
    EXPECT_EQ(second_.listSaves(id).size(), i == 4 ? 0U : 1U) << i;
    // The limit keeps one row for each kind and key, with its events in an array. The key is the
    // account's id as text, and a length of 1 shows that writing an upload again did not count it
    // again.
    auto events = test.run({"save_events",
                            "SELECT cardinality(events) FROM limit_events "
                            "WHERE kind = 'saves' AND key = $1"},
                           {std::to_string(id)});
    ASSERT_EQ(events.rows(), 1) << i;
    EXPECT_EQ(events.integer(0, 0), 1) << i;
  }
}

TEST(PgSchema, ProcessesStartingTogetherApplyEachMigrationOnce) {
  PgFactory fresh;
  std::vector<std::thread> starting;
  std::atomic<int> started = 0;
  for (int i = 0; i < 3; ++i) {
    starting.emplace_back([&] {
      // A failed open throws here and, being in a thread, would end the program, so reaching the
      // increment means that the migrations went through for this process too.
      opened(PgStore::open(conninfo()));
      ++started;
    });
  }
  for (auto& thread : starting) thread.join();
  EXPECT_EQ(started, 3);
  PgConnection connection(conninfo());
  // The value read is the row count: three processes started on an empty database, yet the version
  // was written once.
  EXPECT_EQ(connection.exec("SELECT count(*), max(version) FROM schema_version").integer(0, 0), 1);
}

TEST(BoardAnnouncements, ManyPlacesSplitIntoPayloadsTheServerTakesAndReadBackTheSame) {
  std::vector<Placed> placed;
  for (int64_t id = 1; id <= 1000; ++id)
    placed.push_back({id, id * 1e15 + 0.25, 1'700'000'000'000 + id});
  auto payloads = placedAnnouncements(placed);
  EXPECT_GT(payloads.size(), 1U);
  std::vector<Placed> heard;
  for (const std::string& payload : payloads) {
    // PostgreSQL takes a NOTIFY payload only if it is shorter than 8000 bytes in its default
    // configuration, which is why a long list must be split.
    EXPECT_LT(payload.size(), 8000U);
    auto announced = readAnnouncement(payload);
    EXPECT_FALSE(announced.reload || announced.topMayHaveChanged);
    heard.insert(heard.end(), announced.placed.begin(), announced.placed.end());
  }
  ASSERT_EQ(heard.size(), placed.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(heard[i].id, placed[i].id);
    EXPECT_EQ(heard[i].score, placed[i].score) << "scores go over exactly";
    EXPECT_EQ(heard[i].reachedAt, placed[i].reachedAt);
  }
  // Parts are separated by semicolons and may be mixed: t says that the top may have changed, p
  // carries one place with its score in the middle, and r asks for a reload.
  auto mixed = readAnnouncement("t;p 7 12.5 99;r");
  EXPECT_TRUE(mixed.topMayHaveChanged && mixed.reload);
  ASSERT_EQ(mixed.placed.size(), 1U);
  EXPECT_EQ(mixed.placed[0].score, 12.5);
}

TEST(PgSchema, ADatabaseFromANewerProgramIsNotTouched) {
  PgFactory fresh;
  opened(PgStore::open(conninfo()));
  PgConnection connection(conninfo());
  connection.exec("UPDATE schema_version SET version = 99");
  // Kept as a result and not passed through opened(), which would throw: here the refusal and its
  // text are what is checked. The version read afterwards is still 99, so the refused open did not
  // write its own.
  auto refused = PgStore::open(conninfo());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the database's schema (version 99) is newer than this program");
  EXPECT_EQ(connection.exec("SELECT max(version) FROM schema_version").integer(0, 0), 99);
}

TEST(PgSchema, ADatabaseFromBeforeSavesGainsThemAndKeepsItsAccounts) {
  PgFactory fresh;
  int64_t id = 0;
  {
    auto storeOpened = opened(PgStore::open(conninfo()));
    PgStore& store = *storeOpened;
    ASSERT_EQ(store.createAccount({"ancien", "", "", "", "h"}, 1000), CreateResult::kCreated);
    id = store.findAccount("ancien")->id;
    store.changeScore(id, 2000, [](const Account&, int64_t) { return ScoreChange{77, 77}; });
  }
  // As an older program left it.
  PgConnection(conninfo())
      .exec(
          "DROP TABLE saves; DROP INDEX accounts_by_name_key; "
          "ALTER TABLE accounts DROP COLUMN name_key; UPDATE schema_version SET version = 1");
  auto storeOpened = opened(PgStore::open(conninfo()));
  PgStore& store = *storeOpened;
  EXPECT_EQ(store.findAccount("ancien")->total, 77);
  auto stored = store.storeSave(id, {std::nullopt, "PC", "{}", {}}, 3000);
  ASSERT_TRUE(std::holds_alternative<StoredSave>(stored));
  EXPECT_EQ(store.latestSave(id)->id, std::get<StoredSave>(stored).id);
  PgConnection connection(conninfo());
  // The open above went from version 1 through each later migration up to 4. A new migration
  // raises this number.
  EXPECT_EQ(connection.exec("SELECT max(version) FROM schema_version").integer(0, 0), 4);
  // The catalog marks a column's compression with one letter: l is lz4, and p would be pglz.
  EXPECT_EQ(connection
                .exec("SELECT attcompression FROM pg_attribute "
                      "WHERE attrelid = 'saves'::regclass AND attname = 'record'")
                .text(0, 0),
            "l")
      << "records are stored with lz4";
}

TEST(PgBackup, ABackupRestoresAccountsAndSavesIntoAnEmptyDatabase) {
  PgFactory fresh;
  TempFolder folder;
  std::string dump = folder.file("site.dump");
  int64_t id = 0;
  int64_t latest = 0;
  {
    auto storeOpened = opened(PgStore::open(conninfo()));
    PgStore& store = *storeOpened;
    ASSERT_EQ(store.createAccount({"a", "", "", "", "h"}, 1000), CreateResult::kCreated);
    id = store.findAccount("a")->id;
    SaveUpload upload{std::nullopt, "PC", R"({"total":5})", {5, 5, 0, 0, 0, 0, 0}};
    // The second save is based on the first, so the history holds two versions, and the later id
    // is the one to continue from after the restore.
    upload.basedOn = std::get<StoredSave>(store.storeSave(id, upload, 3000)).id;
    latest = std::get<StoredSave>(store.storeSave(id, upload, 4000)).id;
    ASSERT_TRUE(store.backupTo(dump));
  }
  {
    PgConnection server(conninfo());
    // Dropped first in case an earlier run left it. The two commands are sent apart because
    // PostgreSQL refuses them inside a transaction, and several statements sent as one query form
    // one.
    server.exec("DROP DATABASE IF EXISTS restored");
    server.exec("CREATE DATABASE restored");
  }
  std::string restored = conninfo();
  // Relies on the connection text holding exactly dbname=postgres. Without it, find returns npos
  // and replace throws std::out_of_range.
  restored.replace(restored.find("dbname=postgres"), std::string("dbname=postgres").size(),
                   "dbname=restored");
  // The quotes keep the connection text, with its spaces, one shell argument. The restore stops at
  // the first error, and its status then fails the test here.
  ASSERT_EQ(std::system(("pg_restore --exit-on-error --dbname '" + restored + "' " + dump).c_str()),
            0);
  auto copyOpened = opened(PgStore::open(restored));
  PgStore& copy = *copyOpened;
  EXPECT_EQ(copy.findAccount("a")->id, id);
  EXPECT_EQ(copy.listSaves(id).size(), 2U);
  EXPECT_EQ(copy.latestSave(id)->record, R"({"total":5})");
  // New versions go on from the restored ids.
  SaveUpload next{latest, "PC", "{}", {}};
  auto stored = copy.storeSave(id, next, 5000);
  ASSERT_TRUE(std::holds_alternative<StoredSave>(stored));
  // Had the restored database begun its ids again from the start, this save would clash with a
  // restored one or get a lower id.
  EXPECT_GT(std::get<StoredSave>(stored).id, latest);
}

TEST(PgOutage, AStoppedDatabaseAnswers503AndTheSiteServesAgainOnceItIsBack) {
  PgFactory fresh;
  std::unique_ptr<PgStore> owned = opened(PgStore::open(conninfo()));
  PgStore& store = *owned;
  Site site(store, {});
  auto health = [&] { return site.handle({"GET", "/api/health", {}, "", "127.0.0.1"}).status; };
  ASSERT_EQ(store.createAccount({"a", "", "", "", "h"}, 1000), CreateResult::kCreated);
  int64_t a = store.findAccount("a")->id;
  EXPECT_EQ(health(), 200);

  TestPostgres::instance().stop();
  EXPECT_EQ(health(), 503);
  auto refused = site.handle(
      {"POST", "/api/app/login", {}, R"({"username":"a","password":"p"})", "127.0.0.1"});
  EXPECT_EQ(refused.status, 503);
  EXPECT_NE(refused.body.find("injoignable"), std::string::npos);
  // Leaves the total as stored and sets the score to 7, the figure looked for once the server is
  // back.
  auto keep = [](const Account& stored, int64_t) { return ScoreChange{stored.total, 7}; };
  // Called directly, the store reports the outage as an exception; through the site the same
  // outage is a 503 answer.
  EXPECT_THROW(store.changeScore(a, 2000, keep), StoreUnavailable);

  TestPostgres::instance().start();
  EXPECT_TRUE(eventually([&] { return health() == 200; }));
  EXPECT_EQ(store.changeScore(a, 3000, keep)->position, 1);
  EXPECT_EQ(store.findAccount("a")->score, 7);
  // A change made elsewhere still reaches this process: it listens again.
  auto otherOpened = opened(PgStore::open(conninfo()));
  PgStore& other = *otherOpened;
  other.createAccount({"b", "", "", "", "h"}, 4000);
  // A score of 9 passes the 7 of the first account, which falls to second place in this process
  // only if the change made through the other store is heard.
  other.changeScore(other.findAccount("b")->id, 5000, [](const Account&, int64_t) {
    return ScoreChange{9, 9};
  });
  EXPECT_TRUE(eventually([&] { return store.position(a) == 2; }));
}

TEST(PgOutage, OnceTheDatabaseIsBackTheVeryFirstRequestsAreServed) {
  PgFactory fresh;
  std::unique_ptr<PgStore> owned = opened(PgStore::open(conninfo()));
  PgStore& store = *owned;
  ASSERT_EQ(store.createAccount({"a", "", "", "", "h"}, 1000), CreateResult::kCreated);
  int64_t a = store.findAccount("a")->id;
  auto keep = [](const Account& stored, int64_t) { return ScoreChange{stored.total, 7}; };
  ASSERT_TRUE(store.changeScore(a, 2000, keep));
  PgPool pool(conninfo(), 3);
  {
    // Three connections made and left idle, as a busy moment leaves them.
    auto first = pool.lease(), second = pool.lease(), third = pool.lease();
  }

  TestPostgres::instance().stop();
  TestPostgres::instance().start();
  // No polling here, unlike the test above: the restart broke the idle connections, and still each
  // lease must give a working one at the first attempt.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.lease()->exec("SELECT 1").integer(0, 0), 1) << i;
  EXPECT_EQ(store.findAccount("a")->id, a);
  EXPECT_EQ(store.changeScore(a, 3000, keep)->account.score, 7);
}

}  // namespace
}  // namespace olvane::site
