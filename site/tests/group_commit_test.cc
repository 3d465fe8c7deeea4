/*
 * Checks that score posts arriving during a commit are written together, yet each caller gets its
 * own answer or its own failure. The first tests drive GroupCommit with a fake commit function,
 * and the BatchedScores ones go through the real store and its SQLite file. To make a batch form,
 * a test holds the first commit open with a pair of promises, lets other threads queue behind it,
 * then releases it. The last test watches the size of the write-ahead log.
 */
#include "site/src/group_commit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <stdexcept>
#include <thread>

#include "site/tests/store_fixture.h"

namespace olvane::site {
namespace {

// Leaves the score as it is, for tests where the value posted does not matter.
const ScoreRule kKeep = [](const Account& stored, int64_t) {
  return ScoreChange{stored.total, stored.score};
};

TEST(GroupCommit, PostsThatWaitWhileACommitRunsShareTheNextOneAndEachGetsItsOwnAnswer) {
  std::promise<void> firstStarted;
  std::promise<void> releaseFirst;
  std::shared_future<void> released = releaseFirst.get_future().share();
  std::vector<size_t> batchSizes;
  // The first call signals that it is running, then blocks until the test releases it. An empty
  // batchSizes marks that first call, so the size is recorded after the wait, and set_value, which
  // throws when called twice, runs once. Nothing locks batchSizes: the test counts on batches
  // running one at a time and reads it after all the answers are in.
  GroupCommit commits([&](const std::vector<QueuedPost*>& batch) {
    if (batchSizes.empty()) {
      firstStarted.set_value();
      released.wait();
    }
    batchSizes.push_back(batch.size());
    for (QueuedPost* post : batch) {
      Account account;
      account.id = post->accountId;
      // The position is made from the account id, 3 giving 30, so an answer handed to the wrong
      // caller would show.
      post->result = PostedScore{account, 0, post->accountId * 10};
    }
  });
  auto first = std::async(std::launch::async, [&] { return commits.submit(1, 0, kKeep); });
  // Without this wait the later posts could join the first batch, and its size would not be 1.
  firstStarted.get_future().wait();
  std::vector<std::future<std::optional<PostedScore>>> waiting;
  for (int64_t id = 2; id <= 6; ++id) {
    waiting.push_back(
        std::async(std::launch::async, [&, id] { return commits.submit(id, 0, kKeep); }));
  }
  // Long enough for the five to queue on a busy machine; if they did not, they
  // still get their answers and only the batch count below differs.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  releaseFirst.set_value();
  EXPECT_EQ(first.get()->position, 10);
  for (int64_t id = 2; id <= 6; ++id) {
    auto answer = waiting[id - 2].get();
    EXPECT_EQ(answer->account.id, id);
    EXPECT_EQ(answer->position, id * 10);
  }
  ASSERT_GE(batchSizes.size(), 2U);
  EXPECT_EQ(batchSizes[0], 1U);
  // Six posts committed one by one would make six batches, so fewer than six proves that at least
  // two shared one. The best case is two batches, of one and five.
  EXPECT_LT(batchSizes.size(), 6U) << "no post shared a commit";
}

TEST(GroupCommit, ABatchThatFailsAsAWholeFailsEveryPostInIt) {
  GroupCommit commits(
      [](const std::vector<QueuedPost*>&) { throw std::runtime_error("disk I/O error"); });
  EXPECT_THROW(commits.submit(1, 0, kKeep), std::runtime_error);
  // The second post shows that a failed batch does not block the queue: it gets an exception of
  // its own instead of waiting forever.
  EXPECT_THROW(commits.submit(2, 0, kKeep), std::runtime_error);
}

class BatchedScores : public SqliteStoreTest {};

TEST_F(BatchedScores, ConcurrentPostsFromManyAccountsAreAllCountedEachWithItsOwnAnswer) {
  constexpr int kAccounts = 8;
  constexpr int kThreads = 16;
  constexpr int kPostsEach = 25;
  std::vector<int64_t> ids;
  for (int i = 0; i < kAccounts; ++i) ids.push_back(create("joueur" + std::to_string(i)));
  // The new total depends on the stored one, so two posts working from the same stored value would
  // both answer the same total.
  const ScoreRule addOne = [](const Account& stored, int64_t) {
    return ScoreChange{stored.total + 1, stored.score + 1};
  };
  // Every answer: the account it names and the total it saw committed.
  std::vector<std::future<std::vector<std::pair<int64_t, double>>>> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.push_back(std::async(std::launch::async, [&, t] {
      std::vector<std::pair<int64_t, double>> answers;
      for (int i = 0; i < kPostsEach; ++i) {
        // Neighbouring threads start on different accounts, while threads 0 and 8 meet on the same
        // one. The 400 posts come to 50 for each of the 8 accounts.
        int64_t id = ids[(t + i) % kAccounts];
        auto posted = store_.changeScore(id, 2000 + i, addOne);
        EXPECT_EQ(posted->account.id, id);
        answers.emplace_back(posted->account.id, posted->account.total);
      }
      return answers;
    }));
  }
  std::map<int64_t, std::set<double>> seen;
  int answered = 0;
  for (auto& poster : posters) {
    for (auto [id, total] : poster.get()) {
      EXPECT_TRUE(seen[id].insert(total).second) << "two posts saw the same total " << total;
      ++answered;
    }
  }
  EXPECT_EQ(answered, kThreads * kPostsEach);
  // As many distinct whole totals as posts, the highest equal to their number, means that they run
  // from 1 up without a gap.
  for (int64_t id : ids) {
    double total = store_.accountById(id)->total;
    EXPECT_EQ(total, static_cast<double>(seen[id].size())) << "a post was lost";
    EXPECT_EQ(*seen[id].rbegin(), total);
  }
}

TEST_F(BatchedScores, APostWhoseWriteFailsFailsAloneAndTheOthersAreKept) {
  std::vector<int64_t> ids;
  for (int i = 0; i < 6; ++i) ids.push_back(create("joueur" + std::to_string(i)));
  int64_t broken = ids[3];
  std::promise<void> firstStarted;
  std::promise<void> releaseFirst;
  std::shared_future<void> released = releaseFirst.get_future().share();
  auto first = std::async(std::launch::async, [&] {
    // The rule itself holds the commit open, since it is called while the post is being written.
    // It must run once here, because a second set_value would throw.
    return store_.changeScore(ids[0], 2000, [&](const Account&, int64_t) {
      firstStarted.set_value();
      released.wait();
      return ScoreChange{100, 100};
    });
  });
  firstStarted.get_future().wait();
  // While the first commit is held, the others queue up for one batch; the broken
  // one breaks the table's NOT NULL rule inside it.
  std::vector<std::future<std::optional<PostedScore>>> others;
  for (size_t i = 1; i < ids.size(); ++i) {
    others.push_back(std::async(std::launch::async, [&, i] {
      return store_.changeScore(ids[i], 3000, [&](const Account&, int64_t) {
        // SQLite stores a NaN as NULL, which is how a plain double gets to break the NOT NULL
        // rule. The other accounts get 501, 502, 504 and 505.
        double total = ids[i] == broken ? std::nan("") : 500.0 + static_cast<double>(i);
        return ScoreChange{total, total};
      });
    }));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  releaseFirst.set_value();
  EXPECT_EQ(first.get()->account.total, 100);
  // ids[0] went with the first post, so the answer for ids[i] is at others[i - 1].
  for (size_t i = 1; i < ids.size(); ++i) {
    if (ids[i] == broken) {
      EXPECT_THROW(others[i - 1].get(), SqliteError);
      EXPECT_EQ(store_.accountById(broken)->total, 0) << "the failed post left nothing";
    } else {
      EXPECT_EQ(others[i - 1].get()->account.total, 500.0 + static_cast<double>(i));
      EXPECT_EQ(store_.accountById(ids[i])->total, 500.0 + static_cast<double>(i));
    }
  }
  // The five other accounts stand at 100 or more and this one is still at 0, hence sixth.
  EXPECT_EQ(store_.position(broken), 6) << "memory did not count the failed post";
}

TEST_F(BatchedScores, AnUnknownAccountGetsNothingAndTheLogStartsOverAfterABurst) {
  EXPECT_FALSE(store_.changeScore(9999, 2000, kKeep).has_value());
  std::vector<int64_t> ids;
  for (int i = 0; i < 50; ++i) ids.push_back(create("joueur" + std::to_string(i)));
  int64_t now = 2000;
  // Waits for its answer before returning, so posts made in a row never share a commit and each
  // adds to the log.
  auto post = [&](int64_t id) {
    store_.changeScore(id, ++now, [&](const Account& stored, int64_t) {
      return ScoreChange{stored.total + 1, stored.score + 1};
    });
  };
  // A burst of one-post commits, over 40 MB of log when no checkpoint runs.
  for (int i = 0; i < 6000; ++i) post(ids[i % ids.size()]);
  // Checkpoints catch up as posts go on, then the log starts over, cut back.
  auto wal = std::filesystem::path(folder_.file("site.db-wal"));
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The loop keeps posting because the log starts over at a write that follows a finished
  // checkpoint, so idle waiting might change nothing. The deadline turns a log that never shrinks
  // into a failed check instead of a hang.
  while (std::filesystem::file_size(wal) > 20'000'000 &&
         std::chrono::steady_clock::now() < giveUp) {
    post(ids[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(std::filesystem::file_size(wal), 20'000'000U) << "the log never started over";
}

}  // namespace
}  // namespace olvane::site
