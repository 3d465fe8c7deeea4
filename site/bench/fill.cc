// Fills a new database for the load benchmark: N accounts with scores spread over
// many orders of magnitude, and one sign-in token each, written one per line to
// the tokens file. Every account shares one password hash, computed once. The
// first SAVED accounts get VERSIONS saved games each, an hour apart up to an hour
// ago, numbered so that account i's latest is (i + 1) * VERSIONS (save.lua relies
// on it); they hold a small record, since an older version's size only changes
// what dropping it frees.
//   olvane-site-fill DATABASE TOKENS_FILE [N] [SAVED] [VERSIONS]
#include <algorithm>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "site/src/secrets.h"
#include "site/src/site_config.h"
#include "site/src/sqlite.h"
#include "site/src/sqlite_store.h"

int main(int argc, char** argv) {
  using namespace olvane::site;
  if (argc < 3) {
    std::cerr << "usage: olvane-site-fill DATABASE TOKENS_FILE [ACCOUNTS] [SAVED] [VERSIONS]\n";
    return 2;
  }
  int count = argc > 3 ? std::stoi(argv[3]) : 100'000;
  int saved = std::min(count, argc > 4 ? std::stoi(argv[4]) : 0);
  int versions = argc > 5 ? std::stoi(argv[5]) : 20;
  std::vector<int64_t> ids;
  initSecrets();
  auto opened = SqliteStore::open(argv[1]);
  if (!opened) {
    std::cerr << opened.error() << "\n";
    return 1;
  }
  SqliteStore& store = *opened.value();
  std::ofstream tokens(argv[2]);
  std::string hash = hashPassword("bench-password");
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> magnitude(0, 12);
  constexpr int64_t kStart = 1'700'000'000'000;
  constexpr int64_t kYear = 365LL * 24 * 3600 * 1000;
  for (int i = 0; i < count; ++i) {
    std::string name = "joueur" + std::to_string(i);
    store.createAccount({name, "", "Joueur " + std::to_string(i), "", hash}, kStart + i);
    int64_t id = store.findAccount(name)->id;
    ids.push_back(id);
    double score = std::floor(std::pow(10.0, magnitude(random)));
    store.changeScore(id, kStart + i, [&](const Account&, int64_t) {
      return ScoreChange{score, score};
    });
    std::string token = newToken();
    store.addToken(id, tokenHash(token), kStart + 100 * kYear);
    tokens << token << '\n';
  }
  SqliteDatabase db(argv[1], false);
  SqliteTransaction transaction(db);
  auto insert = db.prepare(
      "INSERT INTO saves (id, account_id, saved_at, device, earned, this_life, rep, rebirths, "
      "trophies, duels_won, played_at, record) VALUES (?1, ?2, ?3, 'PC du salon', 1, 1, 0, 0, 0, "
      "0, ?3, '{\"total\":1}')");
  int64_t now = wallClockMs();
  for (int i = 0; i < saved; ++i) {
    for (int v = 1; v <= versions; ++v) {
      insert.reset();
      insert.bind(1, static_cast<int64_t>(i) * versions + v).bind(2, ids[i]);
      insert.bind(3, now - static_cast<int64_t>(versions + 1 - v) * 3'600'000).run();
    }
  }
  transaction.commit();
  std::cout << count << " accounts in " << argv[1] << ", " << saved << " with saved games\n";
  return 0;
}
