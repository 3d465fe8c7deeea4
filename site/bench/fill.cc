// Fills a new database for the load benchmark: N accounts with scores spread over
// many orders of magnitude, and one sign-in token each, written one per line to
// the tokens file. Every account shares one password hash, computed once.
//   olvane-site-fill DATABASE TOKENS_FILE [N]
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "site/src/secrets.h"
#include "site/src/sqlite_store.h"

int main(int argc, char** argv) {
  using namespace olvane::site;
  if (argc < 3) {
    std::cerr << "usage: olvane-site-fill DATABASE TOKENS_FILE [ACCOUNTS]\n";
    return 2;
  }
  int count = argc > 3 ? std::stoi(argv[3]) : 100'000;
  initSecrets();
  SqliteStore store(argv[1]);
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
    double score = std::floor(std::pow(10.0, magnitude(random)));
    store.changeScore(id, kStart + i, [&](const Account&, int64_t) {
      return ScoreChange{score, score};
    });
    std::string token = newToken();
    store.addToken(id, tokenHash(token), kStart + 100 * kYear);
    tokens << token << '\n';
  }
  std::cout << count << " accounts in " << argv[1] << "\n";
  return 0;
}
