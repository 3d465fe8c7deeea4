// Account names as people type them, on every store: a name that looks like a
// taken one is taken, every spelling of a name finds it, and a text no store
// could read alike (a NUL, broken UTF-8) names nobody. A test binary instantiates
// them with the factory of its store (store_cases.h), which also gives:
//   LimitFactory limits(Store& store);
//   // accounts as a program from before name keys left them, oldest first, in
//   // the database of the store the fixture opened
//   void olderAccounts(const std::vector<std::string>& names);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, NameCases, SqliteFactory);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "site/src/secrets.h"
#include "site/src/site.h"
#include "site/src/store.h"
#include "site/src/text.h"

namespace olvane::site {

template <typename Factory>
class NameCases : public testing::Test {
 protected:
  using Json = nlohmann::json;
  static constexpr const char* kPassword = "bonjour-olvane";

  static void SetUpTestSuite() { initSecrets(); }

  Factory factory_;
  std::unique_ptr<Store> owned_ = factory_.open();
  Store& store_ = *owned_;
  Site site_{store_, config()};

  SiteConfig config() {
    SiteConfig settings;
    settings.clock = [] { return int64_t{1'800'000'000'000}; };
    settings.makeLimit = factory_.limits(store_);
    settings.signUpsPerHour = 100;
    return settings;
  }

  HttpResponse call(const std::string& method, const std::string& target,
                    const std::string& body = "") {
    return site_.handle({method, target, {}, body, "127.0.0.1"});
  }

  HttpResponse signUp(const std::string& name) {
    return call("POST", "/inscription",
                "pseudo=" + percentEncode(name) + "&mdp=" + kPassword + "&mdp2=" + kPassword);
  }

  HttpResponse signIn(const std::string& name) {
    return call("POST", "/api/app/login", Json{{"username", name}, {"password", kPassword}}.dump());
  }

  // The name of the account a sign-in found; empty when it found none.
  std::string signedInAs(const std::string& name) {
    auto answer = signIn(name);
    return answer.status == 200 ? Json::parse(answer.body)["username"].template get<std::string>()
                                : "";
  }
};

TYPED_TEST_SUITE_P(NameCases);

// "Zoé" as one composed letter, and as "e" followed by a combining acute accent.
inline const std::string kZoeComposed = "Zo\u00e9";
inline const std::string kZoeDecomposed = "Zoe\u0301";

TYPED_TEST_P(NameCases, ANameThatLooksLikeATakenOneIsTakenAndFindsIt) {
  for (std::string taken :
       {kZoeComposed, std::string("alice"), std::string("kelvin"), std::string("filou")}) {
    ASSERT_EQ(this->signUp(taken).status, 201) << taken;
  }
  struct Case {
    std::string typed;
    std::string owner;
  };
  const std::vector<Case> lookAlikes = {
      {kZoeDecomposed, kZoeComposed},
      {"ZO\u00c9", kZoeComposed},
      {"\u0430lice", "alice"},                      // a Cyrillic а
      {"\uff41\uff4c\uff49\uff43\uff45", "alice"},  // fullwidth letters
      {"a1ice", "alice"},                           // the digit one for an l
      {"\u212aelvin", "kelvin"},                    // the Kelvin sign
      {"\ufb01lou", "filou"},                       // the "fi" ligature
  };
  for (const auto& [typed, owner] : lookAlikes) {
    auto refused = this->signUp(typed);
    EXPECT_EQ(refused.status, 409) << typed;
    EXPECT_NE(refused.body.find("ressemble"), std::string::npos) << typed;
    EXPECT_EQ(this->signedInAs(typed), owner) << typed;
    auto page = this->call("GET", "/" + percentEncode(typed));
    EXPECT_EQ(page.status, 200) << typed;
    EXPECT_NE(page.body.find(owner), std::string::npos) << typed;
  }
  EXPECT_EQ(this->store_.accountCount(), 4);
  EXPECT_EQ(this->store_.findAccount(kZoeDecomposed)->name, kZoeComposed)
      << "a name is kept composed";
  // Names that merely share letters stay apart.
  for (std::string other : {"Zoe", "alicia", "\u00c9lodie"}) {
    EXPECT_EQ(this->signUp(other).status, 201) << other;
  }
}

TYPED_TEST_P(NameCases, InvisibleAndReorderingCharactersAreRefusedAtSignUp) {
  for (std::string hidden : {
           "zo\u200be",        // zero-width space
           "zo\u00ade",        // soft hyphen
           "zo\u2060e",        // word joiner
           "zoe\u202e",        // right-to-left override
           "\u2067zoe\u2069",  // right-to-left isolate
           "zo\u3164e",        // Hangul filler, a letter that shows nothing
           "zo\u034fe",        // combining grapheme joiner
           "zoe\U000E0041",    // a tag character
       }) {
    auto refused = this->signUp(hidden);
    EXPECT_EQ(refused.status, 400) << percentEncode(hidden);
    EXPECT_NE(refused.body.find("invisible"), std::string::npos) << percentEncode(hidden);
  }
  EXPECT_EQ(this->store_.accountCount(), 0);
}

TYPED_TEST_P(NameCases, ANulOrBrokenUtf8NamesNobodyOnEveryStore) {
  ASSERT_EQ(this->signUp("pl1").status, 201);
  for (std::string typed : {std::string("pl1\0xyz", 7), std::string("pl1\0", 4)}) {
    EXPECT_EQ(this->signIn(typed).status, 401) << "a NUL does not cut the name";
  }
  for (std::string target : {"/pl1%00x", "/pl1%00", "/p%FF1", "/%C3", "/pl1%ED%A0%80"}) {
    EXPECT_EQ(this->call("GET", target).status, 404) << target;
  }
  for (std::string body :
       {"pseudo=pl1%00x&mdp=bonjour-olvane&mdp2=bonjour-olvane",
        "pseudo=p%FF1&mdp=bonjour-olvane&mdp2=bonjour-olvane",
        "pseudo=zoe&email=z%00@example.fr&mdp=bonjour-olvane&mdp2=bonjour-olvane",
        "pseudo=zoe&nom=Z%FFe&mdp=bonjour-olvane&mdp2=bonjour-olvane"}) {
    EXPECT_EQ(this->call("POST", "/inscription", body).status, 400) << body;
  }
  EXPECT_EQ(this->store_.accountCount(), 1);
  EXPECT_EQ(this->signedInAs("pl1"), "pl1");
}

TYPED_TEST_P(NameCases, OlderAccountsThatNowLookAlikeBothKeepTheirNames) {
  // Made before names had keys: the two Zoés were two accounts, and stay so.
  this->factory_.olderAccounts({kZoeComposed, "ancien", kZoeDecomposed});
  auto store = this->factory_.open();
  auto older = store->findAccount(kZoeComposed);
  auto newer = store->findAccount(kZoeDecomposed);
  ASSERT_TRUE(older && newer);
  EXPECT_NE(older->id, newer->id);
  EXPECT_EQ(newer->name, kZoeDecomposed);
  // Any other spelling finds the older one, which holds the key.
  EXPECT_EQ(store->findAccount("zo\u00e9")->id, older->id);
  EXPECT_EQ(store->findAccount("ANCIEN")->name, "ancien");
  for (const std::string& lookAlike : {std::string("ZOE\u0301"), kZoeDecomposed,
                                       std::string("\uff21\uff2e\uff23\uff29\uff25\uff2e")}) {
    EXPECT_EQ(store->createAccount({lookAlike, "", "", "", "h"}, 1), CreateResult::kNameTaken)
        << lookAlike;
  }
}

REGISTER_TYPED_TEST_SUITE_P(NameCases, ANameThatLooksLikeATakenOneIsTakenAndFindsIt,
                            InvisibleAndReorderingCharactersAreRefusedAtSignUp,
                            ANulOrBrokenUtf8NamesNobodyOnEveryStore,
                            OlderAccountsThatNowLookAlikeBothKeepTheirNames);

}  // namespace olvane::site
