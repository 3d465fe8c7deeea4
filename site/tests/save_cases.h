// The saved-game routes as the game meets them, on every store. A test binary
// instantiates them with the factory of its store (store_cases.h), which also says
// where a site on that store counts its limits:
//   LimitFactory limits(Store& store);
//   INSTANTIATE_TYPED_TEST_SUITE_P(Sqlite, SaveRoutes, SqliteFactory);
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "site/src/saves.h"
#include "site/src/secrets.h"
#include "site/src/site.h"
#include "site/src/store.h"

namespace olvane::site {

// Each test gets its own store, clock and site, and talks to the site through handle() without a
// socket. Time moves only when a test changes now_, so the tests decide which uploads share a
// minute, a day or a thirty-day span.
template <typename Factory>
class SaveRoutes : public testing::Test {
 protected:
  using Json = nlohmann::json;
  static constexpr int64_t kMinute = 60'000;
  static constexpr int64_t kHour = 60 * kMinute;
  // A UTC midnight: the days of the tests start with the clock's days.
  static constexpr int64_t kFirstDay = 20'834 * kDayMs;

  // Runs once for each store type, before the first fixture and its site are built.
  static void SetUpTestSuite() { initSecrets(); }

  Factory factory_;
  // Members are built in the order they are declared: the factory opens the store, and site_ comes
  // last because config() uses the factory, the store and the clock. They are destroyed in
  // reverse, so the site goes before the store it refers to.
  std::unique_ptr<Store> owned_ = factory_.open();
  Store& store_ = *owned_;
  int64_t now_ = kFirstDay + 8 * kHour;
  Site site_{store_, config()};

  SiteConfig config() {
    SiteConfig settings;
    // The clock reads now_ through this at each call, so a test can move time after the site is
    // built.
    settings.clock = [this] { return now_; };
    settings.makeLimit = factory_.limits(store_);
    return settings;
  }

  // A new account, signed in: its token.
  std::string player(const std::string& name) {
    // The account goes straight into the store, without a sign-up request. Only the token's hash
    // is handed to the store, while the plain token goes back to the test to be sent as a Bearer
    // header. Its moment, 1000 days ahead, lies well past the 35 days of the longest test.
    EXPECT_EQ(store_.createAccount({name, "", "", "", "hash"}, now_), CreateResult::kCreated);
    std::string token = newToken();
    store_.addToken(store_.findAccount(name)->id, tokenHash(token), now_ + 1000 * kDayMs);
    return token;
  }

  HttpResponse call(const std::string& method, const std::string& target, const std::string& token,
                    const std::string& body = "") {
    // Each request carries the same client address, so the accounts in a test differ only by their
    // tokens.
    HttpRequest request{method, target, {}, body, "127.0.0.1"};
    // An empty token means no Authorization header at all, which is not the same request as one
    // with a token nobody holds.
    if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    return site_.handle(request);
  }

  // basedOn and device are JSON values rather than an id and a string, so that a test can send
  // null or a wrong type. The clock does not move here: a caller making many uploads must space
  // them itself to stay within ten a minute.
  HttpResponse upload(const std::string& token, const Json& record, const Json& basedOn,
                      const Json& device = "PC du salon") {
    return call("PUT", "/api/app/save", token,
                Json{{"save", record}, {"basedOn", basedOn}, {"device", device}}.dump());
  }

  // Uploads a record carrying on from `basedOn` (0: the account's first) and
  // answers the new version's id.
  int64_t saveAfter(const std::string& token, int64_t basedOn,
                    const Json& record = Json::object()) {
    auto answer = upload(token, record, basedOn == 0 ? Json(nullptr) : Json(basedOn));
    EXPECT_EQ(answer.status, 200) << answer.body;
    // After a refusal the test goes on with 0, which a following saveAfter would send as null.
    return answer.status == 200 ? Json::parse(answer.body)["id"].template get<int64_t>() : 0;
  }

  // The ids the account keeps, newest first, as the list answers them.
  std::vector<int64_t> keptIds(const std::string& token) {
    auto answer = call("GET", "/api/app/saves", token);
    EXPECT_EQ(answer.status, 200) << answer.body;
    Json list = Json::parse(answer.body);
    std::vector<int64_t> ids;
    for (const auto& save : list["saves"]) ids.push_back(save["id"]);
    return ids;
  }
};

TYPED_TEST_SUITE_P(SaveRoutes);

TYPED_TEST_P(SaveRoutes, UploadsThatAreNotASavedGameAreRefusedAndStoreNothing) {
  using Json = nlohmann::json;
  std::string token = this->player("alice");
  // A record whose compact text is exactly `bytes` long.
  auto recordOf = [](size_t bytes) { return Json{{"x", std::string(bytes - 8, 'a')}}; };
  struct Case {
    std::string body;
    int status;
  };
  // recordOf takes off 8 for the characters of {"x":""}, so a record of kMaxSaveBytes + 1 is one
  // byte too long once compact. Malformed input answers 400, and a well-formed record over the
  // limit 413.
  const std::vector<Case> cases = {
      {"", 400},
      {"{", 400},
      {"[]", 400},
      {R"({"basedOn":null,"device":"PC"})", 400},
      {R"({"save":null})", 400},
      {R"({"save":[1,2]})", 400},
      {R"({"save":"{}"})", 400},
      {R"({"save":{},"basedOn":"1"})", 400},
      {R"({"save":{},"basedOn":0})", 400},
      {R"({"save":{},"basedOn":-3})", 400},
      {R"({"save":{},"basedOn":1.5})", 400},
      {R"({"save":{},"basedOn":true})", 400},
      {R"({"save":{},"basedOn":[1]})", 400},
      {R"({"save":{},"device":42})", 400},
      {R"({"save":{},"device":{"name":"PC"}})", 400},
      {Json{{"save", recordOf(kMaxSaveBytes + 1)}}.dump(), 413},
      {Json{{"save", recordOf(4 * kMaxSaveBytes / 3)}}.dump(), 413},
  };
  for (const Case& c : cases) {
    this->now_ += 10'000;  // within the upload limit
    auto answer = this->call("PUT", "/api/app/save", token, c.body);
    EXPECT_EQ(answer.status, c.status) << c.body.substr(0, 80);
    EXPECT_EQ(answer.contentType, "text/plain; charset=utf-8") << c.body.substr(0, 80);
    EXPECT_FALSE(answer.body.empty());
  }
  // 204 means the account has no version, so none of the refused bodies left anything behind.
  EXPECT_EQ(this->call("GET", "/api/app/save", token).status, 204);
  // Sent as the game writes it, with spaces and line breaks: only the compact
  // text counts.
  Json largest = recordOf(kMaxSaveBytes);
  this->now_ += 10'000;
  // This record is exactly kMaxSaveBytes long when compact, so the limit itself is allowed. The
  // indented text and the spaces around it make the body longer than that, and it must still pass.
  auto stored = this->call("PUT", "/api/app/save", token,
                           R"({ "save" : )" + largest.dump(4) + R"(, "basedOn" : null })");
  ASSERT_EQ(stored.status, 200) << stored.body;
  auto latest = Json::parse(this->call("GET", "/api/app/save", token).body);
  EXPECT_EQ(latest["save"], largest);
  EXPECT_EQ(latest["device"], "appareil inconnu");
}

TYPED_TEST_P(SaveRoutes, DeviceNamesAreCleanedTrimmedAndCut) {
  using Json = nlohmann::json;
  std::string token = this->player("alice");
  std::string sixty;
  for (int i = 0; i < 60; ++i) sixty += "é";
  struct Case {
    Json given;
    std::string kept;
  };
  // The cut counts characters, not bytes: sixty é take 120 bytes in UTF-8 and are kept whole.
  // Spaces are trimmed again after the cut, since 59 x and " yz" would otherwise end in a space at
  // the sixtieth place. A name with nothing left gets the default one.
  const std::vector<Case> cases = {
      {"Téléphone d’Alice", "Téléphone d’Alice"},
      {"  PC du salon \t", "PC du salon"},
      {"Télé\x07pho\nne\r", "Téléphone"},
      {"\xC2\x85Mac\x7F\xC2\x9F", "Mac"},
      {sixty + "é", sixty},
      {sixty + "\x01", sixty},
      {std::string(59, 'x') + " yz", std::string(59, 'x')},
      {"", "appareil inconnu"},
      {" \t\x01 ", "appareil inconnu"},
      {nullptr, "appareil inconnu"},
  };
  int64_t latest = 0;
  for (const Case& c : cases) {
    // Ten seconds between uploads makes about six a minute, under the limit of ten.
    this->now_ += 10'000;
    auto answer =
        this->upload(token, Json::object(), latest == 0 ? Json(nullptr) : Json(latest), c.given);
    ASSERT_EQ(answer.status, 200) << c.given << " " << answer.body;
    latest = Json::parse(answer.body)["id"];
    auto list = Json::parse(this->call("GET", "/api/app/saves", token).body)["saves"];
    EXPECT_EQ(list[0]["device"], c.kept) << c.given;
  }
  this->now_ += 10'000;
  // Here the device field is absent, where the last case above sent it as null.
  auto unnamed = this->call("PUT", "/api/app/save", token,
                            Json{{"save", Json::object()}, {"basedOn", latest}}.dump());
  ASSERT_EQ(unnamed.status, 200);
  EXPECT_EQ(Json::parse(this->call("GET", "/api/app/save", token).body)["device"],
            "appareil inconnu");
}

TYPED_TEST_P(SaveRoutes, OnlyAnUploadThatCarriesOnFromTheLatestIsStored) {
  using Json = nlohmann::json;
  std::string alice = this->player("alice");
  std::string bob = this->player("bob");
  int64_t first = this->saveAfter(alice, 0, {{"total", 10}});
  this->now_ += 10'000;
  // The figures expected below come from this record: earned is ever plus total, 5 + 20 = 25,
  // thisLife is total, playedAt is at, and fields the record lacks count 0.
  int64_t latest = this->saveAfter(alice, first, {{"total", 20}, {"ever", 5}, {"at", 1234}});
  int64_t latestAt = this->now_;
  int64_t bobs = this->saveAfter(bob, 0);
  Json expectedLatest = {{"id", latest},
                         {"savedAt", latestAt},
                         {"device", "PC du salon"},
                         {"summary",
                          {{"earned", 25},
                           {"thisLife", 20},
                           {"rep", 0},
                           {"rebirths", 0},
                           {"trophies", 0},
                           {"duelsWon", 0},
                           {"playedAt", 1234}}}};
  // A new game on another device, a device that missed an upload, another
  // account's version, a version that never was.
  for (Json basedOn : {Json(nullptr), Json(first), Json(bobs), Json(latest + 1000)}) {
    // The clock moves on before each refusal, so a savedAt that followed the refused upload, and
    // not the stored version, would show in the comparison.
    this->now_ += 10'000;
    auto refused = this->upload(alice, {{"total", 99}}, basedOn);
    ASSERT_EQ(refused.status, 409) << basedOn;
    EXPECT_EQ(refused.contentType, "application/json; charset=utf-8");
    auto answer = Json::parse(refused.body);
    EXPECT_EQ(answer["latest"], expectedLatest) << basedOn;
    EXPECT_FALSE(answer["error"].template get<std::string>().empty());
  }
  // Four refusals later the account holds the same two versions, and its latest record is still
  // the one with total 20.
  EXPECT_EQ(this->keptIds(alice), (std::vector<int64_t>{latest, first}));
  EXPECT_EQ(Json::parse(this->call("GET", "/api/app/save", alice).body)["save"]["total"], 20);
  this->now_ += 10'000;
  // Alice's latest is a real id, but the conflict is judged against Bob's own chain and answers
  // with his version.
  auto bobsConflict = this->upload(bob, Json::object(), latest);
  ASSERT_EQ(bobsConflict.status, 409);
  EXPECT_EQ(Json::parse(bobsConflict.body)["latest"]["id"], bobs);
  this->now_ += 10'000;
  // The refusals did not move the latest version, so the device that holds it can still carry on
  // from it.
  EXPECT_GT(this->saveAfter(alice, latest), latest);
}

TYPED_TEST_P(SaveRoutes, AnAccountWithoutAVersionTakesAnyUpload) {
  using Json = nlohmann::json;
  std::string alice = this->player("alice");
  int64_t alices = this->saveAfter(alice, 0);
  // A game that carried on from another account's version, from a version the
  // site no longer has, or a new one.
  const std::vector<Json> basedOns = {Json(alices), Json(alices + 1000), Json(nullptr)};
  for (size_t i = 0; i < basedOns.size(); ++i) {
    std::string token = this->player("player" + std::to_string(i));
    // With no version to lose there is nothing to conflict with, so an id that would be refused
    // elsewhere is accepted here.
    auto stored = this->upload(token, {{"total", 7}}, basedOns[i]);
    ASSERT_EQ(stored.status, 200) << basedOns[i] << " " << stored.body;
    auto latest = Json::parse(this->call("GET", "/api/app/save", token).body);
    EXPECT_EQ(latest["id"], Json::parse(stored.body)["id"]) << basedOns[i];
    EXPECT_EQ(latest["save"], (Json{{"total", 7}})) << basedOns[i];
    // Once it has one, the same upload again meets it.
    EXPECT_EQ(this->upload(token, {{"total", 8}}, basedOns[i]).status, 409) << basedOns[i];
  }
  EXPECT_EQ(this->keptIds(alice), (std::vector<int64_t>{alices}));
}

TYPED_TEST_P(SaveRoutes, TwoUploadsBasedOnTheSameVersionAtOnceStoreOnlyOne) {
  using Json = nlohmann::json;
  // The first upload and the eight below share one instant of the clock. That makes nine against
  // the limit of ten, so each of the eight ends as 200 or 409 and none as 429.
  std::string token = this->player("alice");
  int64_t first = this->saveAfter(token, 0);
  std::vector<HttpResponse> answers(8);
  std::vector<std::thread> devices;
  for (int i = 0; i < 8; ++i) {
    // i is captured by value because the loop changes it while threads run. Each thread writes
    // only its own element of answers, which is sized beforehand, so no lock is needed, and the
    // joins come before the first read.
    devices.emplace_back([&, i] { answers[i] = this->upload(token, {{"total", i}}, first); });
  }
  for (auto& device : devices) device.join();
  // The stored id has to be found first, as the conflicts may stand before it in answers and are
  // compared with it in a second pass.
  int64_t stored = 0;
  for (const HttpResponse& answer : answers) {
    if (answer.status == 200) stored = Json::parse(answer.body)["id"];
  }
  ASSERT_NE(stored, 0);
  int refused = 0;
  for (const HttpResponse& answer : answers) {
    if (answer.status != 409) continue;
    ++refused;
    EXPECT_EQ(Json::parse(answer.body)["latest"]["id"], stored) << "the one stored is the latest";
  }
  EXPECT_EQ(refused, 7);
  EXPECT_EQ(this->keptIds(token), (std::vector<int64_t>{stored, first}));
  // Those conflicts marked the one stored: it outlives the twenty newest.
  int64_t latest = stored;
  std::vector<int64_t> newest;
  for (int i = 0; i < 25; ++i) {
    // Twenty-five steps of ten minutes run from 8:10 to 12:10 on the same day. Of these versions
    // only the last ends its day, so neither the first version nor the marked one is kept for
    // being a day's last.
    this->now_ += 10 * this->kMinute;
    latest = this->saveAfter(token, latest);
    newest.insert(newest.begin(), latest);
  }
  // newest holds 25 ids, newest first. The five oldest are cut off, and the marked version, older
  // than all of them, goes at the end. The very first version is in neither group and must be
  // gone.
  newest.resize(20);
  newest.push_back(stored);
  EXPECT_EQ(this->keptIds(token), newest);
}

TYPED_TEST_P(SaveRoutes, UploadsOfManyAccountsAtOnceEachGetTheirOwnAnswer) {
  using Json = nlohmann::json;
  // Even accounts carry on from their version, odd ones start a new game over it.
  constexpr int kAccounts = 12;
  std::vector<std::string> tokens;
  std::vector<int64_t> firsts;
  for (int i = 0; i < kAccounts; ++i) {
    tokens.push_back(this->player("player" + std::to_string(i)));
    // Totals from 1000 up differ from the 0 to 11 sent by the threads, so a conflict's summary
    // shows both whose version it describes and that it is the earlier one.
    firsts.push_back(this->saveAfter(tokens.back(), 0, {{"total", 1000 + i}}));
  }
  std::vector<HttpResponse> answers(kAccounts);
  std::vector<std::thread> players;
  for (int i = 0; i < kAccounts; ++i) {
    players.emplace_back([&, i] {
      Json basedOn = i % 2 == 0 ? Json(firsts[i]) : Json(nullptr);
      // The device name carries the index too, so an answer or a record that landed on another
      // account would not match.
      answers[i] =
          this->upload(tokens[i], {{"total", i}}, basedOn, "appareil " + std::to_string(i));
    });
  }
  for (auto& player : players) player.join();
  for (int i = 0; i < kAccounts; ++i) {
    auto latest = Json::parse(this->call("GET", "/api/app/save", tokens[i]).body);
    if (i % 2 == 0) {
      ASSERT_EQ(answers[i].status, 200) << i << " " << answers[i].body;
      EXPECT_EQ(latest["id"], Json::parse(answers[i].body)["id"]) << i;
      EXPECT_EQ(latest["save"], (Json{{"total", i}})) << i;
      EXPECT_EQ(latest["device"], "appareil " + std::to_string(i)) << i;
    } else {
      ASSERT_EQ(answers[i].status, 409) << i << " " << answers[i].body;
      EXPECT_EQ(Json::parse(answers[i].body)["latest"]["id"], firsts[i]) << i;
      EXPECT_EQ(Json::parse(answers[i].body)["latest"]["summary"]["thisLife"], 1000 + i) << i;
      EXPECT_EQ(latest["id"], firsts[i]) << i;
    }
  }
}

TYPED_TEST_P(SaveRoutes, TwelveUploadsAtOnceCountTenAgainstTheLimit) {
  // The clock stands still and the account starts empty. Ten uploads are counted, one stored and
  // nine in conflict, and the two left over get 429 whatever order the threads run in.
  std::string token = this->player("alice");
  std::vector<int> statuses(12);
  std::vector<std::thread> devices;
  for (size_t i = 0; i < statuses.size(); ++i) {
    devices.emplace_back(
        [&, i] { statuses[i] = this->upload(token, nlohmann::json::object(), nullptr).status; });
  }
  for (auto& device : devices) device.join();
  // The first one counted is stored on the empty account; the others meet it.
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), 9);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), 2);
  EXPECT_EQ(this->keptIds(token).size(), 1U);
}

TYPED_TEST_P(SaveRoutes, TheLatestTheListAndEachVersionAreTheAccountsOwn) {
  using Json = nlohmann::json;
  std::string alice = this->player("alice");
  std::string bob = this->player("bob");
  EXPECT_EQ(this->call("GET", "/api/app/save", alice).status, 204);
  EXPECT_EQ(Json::parse(this->call("GET", "/api/app/saves", alice).body),
            (Json{{"saves", Json::array()}}));
  std::vector<Json> records = {{{"total", 1}, {"owned", {{"ferme", 3}}}},
                               {{"total", 2}, {"won", {true, nullptr, true}}},
                               {{"total", 3}, {"skin", "nuit"}, {"lives", 2}}};
  std::vector<int64_t> ids;
  std::vector<int64_t> moments;
  for (const Json& record : records) {
    this->now_ += 10'000;
    // The ids and moments are gathered oldest first, while the routes list the newest first; hence
    // the 2 - i below.
    ids.push_back(this->saveAfter(alice, ids.empty() ? 0 : ids.back(), record));
    moments.push_back(this->now_);
  }
  auto latest = this->call("GET", "/api/app/save", alice);
  ASSERT_EQ(latest.status, 200);
  auto answer = Json::parse(latest.body);
  EXPECT_EQ(answer["id"], ids[2]);
  EXPECT_EQ(answer["savedAt"], moments[2]);
  EXPECT_EQ(answer["save"], records[2]);
  EXPECT_EQ(answer["summary"]["rebirths"], 2);
  EXPECT_EQ(this->call("HEAD", "/api/app/save", alice).status, 200);

  auto list = Json::parse(this->call("GET", "/api/app/saves", alice).body)["saves"];
  ASSERT_EQ(list.size(), 3U);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(list[i]["id"], ids[2 - i]);
    EXPECT_EQ(list[i]["savedAt"], moments[2 - i]);
    EXPECT_FALSE(list[i].contains("save")) << "a list holds summaries only";
  }
  // list[1] is the middle record, whose won holds two true values and a null, so two trophies.
  EXPECT_EQ(list[1]["summary"]["trophies"], 2);

  auto one = this->call("GET", "/api/app/saves/" + std::to_string(ids[0]), alice);
  ASSERT_EQ(one.status, 200);
  EXPECT_EQ(Json::parse(one.body)["save"], records[0]);
  EXPECT_EQ(this->call("HEAD", "/api/app/saves/" + std::to_string(ids[0]), alice).status, 200);
  // A version of another account, asked for by Bob, answers 404 just like an id that does not
  // exist or is not a number. The one with twenty digits is past the range of a 64-bit integer and
  // must be refused as well, not wrapped or cut to some other id.
  for (std::string id : {std::to_string(ids[0]), std::string("abc"), std::string("0"),
                         std::string("-1"), std::to_string(ids[0]) + "x", std::string(""),
                         std::string("99999999999999999999"), std::to_string(ids[2] + 1000)}) {
    std::string asker = id == std::to_string(ids[0]) ? bob : alice;
    auto missing = this->call("GET", "/api/app/saves/" + id, asker);
    EXPECT_EQ(missing.status, 404) << id;
    EXPECT_EQ(missing.contentType, "text/plain; charset=utf-8") << id;
  }
  EXPECT_EQ(this->call("GET", "/api/app/save", bob).status, 204);
}

TYPED_TEST_P(SaveRoutes, WithoutAValidTokenEveryRouteAnswersAsTheScoreRoutesDo) {
  std::string token = this->player("alice");
  int64_t id = this->saveAfter(token, 0);
  std::string one = "/api/app/saves/" + std::to_string(id);
  for (std::string sent : {std::string(), std::string("made-up")}) {
    // The score route's own answer is the reference, so the text of the 401 can change without
    // touching this test as long as the routes change together.
    auto expected = this->call("GET", "/api/app/clicker", sent);
    ASSERT_EQ(expected.status, 401);
    // The first pair sets the element type to two C strings, which is why one is passed through
    // c_str(); it has to outlive the loop.
    for (auto [method, target] : {std::pair{"PUT", "/api/app/save"},
                                  {"GET", "/api/app/save"},
                                  {"GET", "/api/app/saves"},
                                  {"GET", one.c_str()}}) {
      auto answer = this->call(method, target, sent, R"({"save":{},"basedOn":null})");
      EXPECT_EQ(answer.status, 401) << method << " " << target;
      EXPECT_EQ(answer.body, expected.body) << method << " " << target;
    }
  }
  struct Case {
    std::string method, target, allow;
  };
  // With a valid token, a known path and a wrong method answer 405 with the methods it takes.
  // Allow does not name HEAD, though the reading routes answer it.
  for (const Case& c :
       {Case{"POST", "/api/app/save", "GET, PUT"}, Case{"DELETE", "/api/app/save", "GET, PUT"},
        Case{"PUT", "/api/app/saves", "GET"}, Case{"DELETE", one, "GET"}}) {
    auto answer = this->call(c.method, c.target, token);
    EXPECT_EQ(answer.status, 405) << c.method << " " << c.target;
    auto allow = std::find_if(answer.headers.begin(), answer.headers.end(),
                              [](const auto& header) { return header.first == "Allow"; });
    ASSERT_NE(allow, answer.headers.end());
    EXPECT_EQ(allow->second, c.allow);
  }
  // One segment too many is an unknown path, so 404 and not 405.
  EXPECT_EQ(this->call("GET", "/api/app/saves/1/2", token).status, 404);
}

TYPED_TEST_P(SaveRoutes, ASaveNeverChangesTheScore) {
  std::string token = this->player("alice");
  this->player("bob");
  int64_t bob = this->store_.findAccount("bob")->id;
  // Bob gets a modest 500 and 400 directly in the store. If Alice's uploaded 1e12 and 1e15 reached
  // her score, she would stand above him in top(1).
  this->store_.changeScore(bob, this->now_, [](const Account&, int64_t) {
    return ScoreChange{500, 400};
  });
  this->saveAfter(token, 0, {{"total", 1e12}, {"ever", 1e15}});
  auto alice = this->store_.findAccount("alice");
  EXPECT_EQ(alice->total, 0);
  EXPECT_EQ(alice->score, 0);
  // A save does not count as a post either: postedAt stays 0.
  EXPECT_EQ(alice->postedAt, 0);
  EXPECT_EQ((*this->store_.top(1))[0].name, "bob");
}

TYPED_TEST_P(SaveRoutes, TenUploadsAMinuteWhateverTheirAnswer) {
  using Json = nlohmann::json;
  std::string alice = this->player("alice");
  std::string bob = this->player("bob");
  int64_t first = this->saveAfter(alice, 0);
  // A stored one, refused bodies and conflicts all count.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(this->call("PUT", "/api/app/save", alice, "{").status, 400);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(this->upload(alice, Json::object(), nullptr).status, 409);
  this->now_ += 59'000;
  // This one carries on from the latest version and would be stored, so only the count can refuse
  // it, 59 seconds after the ten.
  auto refused = this->upload(alice, Json::object(), first);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, "Trop de sauvegardes envoyées : 10 par minute au plus.");
  auto retry = std::find_if(refused.headers.begin(), refused.headers.end(),
                            [](const auto& header) { return header.first == "Retry-After"; });
  EXPECT_NE(retry, refused.headers.end());
  EXPECT_EQ(this->keptIds(alice).size(), 1U);
  EXPECT_EQ(this->upload(bob, Json::object(), nullptr).status, 200) << "each account has its own";
  // Reads do not count.
  EXPECT_EQ(this->call("GET", "/api/app/save", alice).status, 200);
  // Now 60 seconds have passed since the ten, and the same upload goes through.
  this->now_ += 1'000;
  EXPECT_EQ(this->upload(alice, Json::object(), first).status, 200);
}

TYPED_TEST_P(SaveRoutes, TwentyFiveUploadsInADayKeepTheTwentyNewest) {
  std::string token = this->player("alice");
  std::vector<int64_t> ids;
  for (int i = 0; i < 25; ++i) {
    // All the uploads fall between 8:10 and 12:10 of one day, so keeping the last of each day adds
    // nothing to the twenty.
    this->now_ += 10 * this->kMinute;
    ids.push_back(this->saveAfter(token, ids.empty() ? 0 : ids.back()));
  }
  std::vector<int64_t> newest(ids.rbegin(), ids.rbegin() + 20);
  EXPECT_EQ(this->keptIds(token), newest);
  // ids[5] to ids[24] are kept; ids[4] is the newest of those dropped, and can no longer be
  // fetched by its id.
  EXPECT_EQ(this->call("GET", "/api/app/saves/" + std::to_string(ids[4]), token).status, 404);
}

TYPED_TEST_P(SaveRoutes, TheLastVersionOfEachOfTheLastThirtyDaysStays) {
  // Three uploads a day for 35 days, at 8:00, 13:00 and 21:00.
  std::string token = this->player("alice");
  struct Version {
    int day;
    int64_t id;
  };
  std::vector<Version> versions;
  for (int day = 1; day <= 35; ++day) {
    for (int hour : {8, 13, 21}) {
      // The clock is set from the start of the first day rather than advanced, with day 1 being
      // kFirstDay itself.
      this->now_ = this->kFirstDay + (day - 1) * kDayMs + hour * this->kHour;
      versions.push_back({day, this->saveAfter(token, versions.empty() ? 0 : versions.back().id)});
    }
  }
  // Now is day 35 at 21:00: thirty days back is day 5 at 21:00, which is out. The
  // twenty newest reach back to day 29 at 13:00.
  std::set<int64_t> expected;
  for (size_t i = 0; i < versions.size(); ++i) {
    // Three uploads a day in order, so every third one, at 21:00, is the last of its day.
    bool lastOfItsDay = i % 3 == 2;
    // Of 105 versions, the twenty newest start at index 85, the 13:00 upload of day 29.
    bool newest = i + 20 >= versions.size();
    if (newest || (lastOfItsDay && versions[i].day >= 6)) expected.insert(versions[i].id);
  }
  auto kept = this->keptIds(token);
  EXPECT_EQ(std::set<int64_t>(kept.begin(), kept.end()), expected);
  // Days 6 to 35 have thirty last versions, but those of days 29 to 35 are already among the
  // twenty newest. That leaves 23 from days 6 to 28, and the twenty.
  EXPECT_EQ(kept.size(), 23U + 20U);
  EXPECT_TRUE(std::is_sorted(kept.rbegin(), kept.rend())) << "newest first";
}

TYPED_TEST_P(SaveRoutes, AVersionKeptThroughAConflictStaysThirtyDays) {
  std::string token = this->player("alice");
  int64_t kept = this->saveAfter(token, 0);
  // Another device starts a new game over it: refused, and the version is marked.
  this->now_ += this->kHour;
  int64_t markedAt = this->now_;
  EXPECT_EQ(this->upload(token, nlohmann::json::object(), nullptr).status, 409);
  int64_t latest = kept;
  // These uploads end at 13:10 on the first day, so the version from 8:00 is neither among the
  // twenty newest nor the last of its day. Only its mark can keep it.
  for (int i = 0; i < 25; ++i) {
    this->now_ += 10 * this->kMinute;
    latest = this->saveAfter(token, latest);
  }
  auto ids = this->keptIds(token);
  EXPECT_EQ(ids.size(), 21U);
  EXPECT_EQ(ids.back(), kept);
  // The thirty days run from the mark at 9:00, not from the upload at 8:00: at 8:59 on the last
  // day the version is over thirty days old and still kept. At exactly thirty days after the mark
  // it is gone.
  this->now_ = markedAt + 30 * kDayMs - this->kMinute;
  latest = this->saveAfter(token, latest);
  EXPECT_EQ(this->keptIds(token).back(), kept);
  this->now_ = markedAt + 30 * kDayMs;
  this->saveAfter(token, latest);
  ids = this->keptIds(token);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), kept), 0) << "thirty days after its mark";
}

// GoogleTest needs each test above named in this list; a new one has to be added here as well as
// written.
REGISTER_TYPED_TEST_SUITE_P(
    SaveRoutes, UploadsThatAreNotASavedGameAreRefusedAndStoreNothing,
    DeviceNamesAreCleanedTrimmedAndCut, OnlyAnUploadThatCarriesOnFromTheLatestIsStored,
    AnAccountWithoutAVersionTakesAnyUpload, TwoUploadsBasedOnTheSameVersionAtOnceStoreOnlyOne,
    UploadsOfManyAccountsAtOnceEachGetTheirOwnAnswer, TwelveUploadsAtOnceCountTenAgainstTheLimit,
    TheLatestTheListAndEachVersionAreTheAccountsOwn,
    WithoutAValidTokenEveryRouteAnswersAsTheScoreRoutesDo, ASaveNeverChangesTheScore,
    TenUploadsAMinuteWhateverTheirAnswer, TwentyFiveUploadsInADayKeepTheTwentyNewest,
    TheLastVersionOfEachOfTheLastThirtyDaysStays, AVersionKeptThroughAConflictStaysThirtyDays);

}  // namespace olvane::site
