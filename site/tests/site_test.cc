// The routes as the game and people meet them, on a real store with a clock the
// tests move; the transport itself is covered by the end-to-end tests.
#include "site/src/site.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "site/src/secrets.h"
#include "site/src/sqlite_store.h"
#include "site/tests/headers.h"
#include "site/tests/opened.h"
#include "site/tests/temp_db.h"

namespace olvane::site {
namespace {

using nlohmann::json;

constexpr int64_t kStart = 1'800'000'000'000;
// In milliseconds, like the clock. The 64-bit type matters: 30 * kDay is 2,592,000,000, more than
// a 32-bit int holds.
constexpr int64_t kDay = 24LL * 3600 * 1000;

class Routes : public testing::Test {
 protected:
  // Argon2id is slow by design, so one hash is made for the whole suite and shared. Every account
  // the Routes tests insert with it has the password bonjour-olvane, which is why signIn needs
  // only a name.
  static void SetUpTestSuite() {
    initSecrets();
    passwordHash_ = new std::string(hashPassword("bonjour-olvane"));
  }
  static void TearDownTestSuite() { delete passwordHash_; }
  static inline std::string* passwordHash_ = nullptr;

  // The order of these members matters: each is built from the ones above it and destroyed before
  // them. config() runs while site_ is being built, so folder_ must already exist, and the store
  // has to outlive the site that refers to it.
  TempFolder folder_;
  std::unique_ptr<SqliteStore> owned_ = opened(SqliteStore::open(folder_.file("site.db")));
  SqliteStore& store_ = *owned_;
  int64_t now_ = kStart;
  Site site_{store_, config()};

  SiteConfig config() {
    SiteConfig settings;
    settings.origins = {"olvane://app"};
    settings.releasesDir = folder_.file("releases");
    settings.filesDir = folder_.file("files");
    // The lambda reads now_ through this at each call, so a test moves the site's time simply by
    // adding to now_, without building another Site.
    settings.clock = [this] { return now_; };
    std::filesystem::create_directories(settings.releasesDir);
    std::filesystem::create_directories(settings.filesDir);
    return settings;
  }

  void SetUp() override {
    store_.createAccount({"alice", "alice@example.fr", "", "/api/files/alice.png", *passwordHash_},
                         now_);
  }

  // An empty token or origin leaves its header out altogether, which is how a call without
  // credentials or from outside a browser is made. The peer address is the same for all calls made
  // here.
  HttpResponse call(const std::string& method, const std::string& target,
                    const std::string& body = "", const std::string& token = "",
                    const std::string& origin = "") {
    HttpRequest request{method, target, {}, body, "127.0.0.1"};
    if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
    if (!origin.empty()) request.headers.emplace_back("Origin", origin);
    return site_.handle(request);
  }

  // Uses EXPECT because ASSERT can't return from a function that has a result. After a failed
  // sign-in the code goes on, and json::parse throws if the body is not JSON.
  std::string signIn(const std::string& name = "alice") {
    auto response = call("POST", "/api/app/login",
                         json{{"username", name}, {"password", "bonjour-olvane"}}.dump());
    EXPECT_EQ(response.status, 200) << response.body;
    return json::parse(response.body)["token"];
  }

  HttpResponse post(const std::string& token, double total, double seenReset = 0) {
    return call("POST", "/api/app/clicker", json{{"total", total}, {"seenReset", seenReset}}.dump(),
                token);
  }
};

TEST_F(Routes, SignInByNameOrEmailGivesATokenTheCanonicalNameAndTheTotal) {
  // Surrounding spaces, letter case and the e-mail form all lead to one account, and the answer
  // gives the stored name, not what was typed.
  for (std::string identifier : {"alice", "  ALICE ", "alice@example.fr"}) {
    auto response = call("POST", "/api/app/login",
                         json{{"username", identifier}, {"password", "bonjour-olvane"}}.dump());
    ASSERT_EQ(response.status, 200) << identifier;
    auto answer = json::parse(response.body);
    EXPECT_EQ(answer["username"], "alice");
    EXPECT_EQ(answer["total"], 0);
    EXPECT_EQ(answer["token"].get<std::string>().size(), 43U);
  }
}

TEST_F(Routes, WrongCredentialsAnswer401WithTheWordTheGameLooksFor) {
  // A wrong password, an unknown name and an empty name must get the same status and the same
  // word, so neither tells a caller which names exist.
  for (auto [name, password] :
       {std::pair{"alice", "wrong"}, {"nobody", "bonjour-olvane"}, {"", "bonjour-olvane"}}) {
    auto response =
        call("POST", "/api/app/login", json{{"username", name}, {"password", password}}.dump());
    EXPECT_EQ(response.status, 401) << name;
    EXPECT_NE(response.body.find("Identifiant"), std::string::npos);
  }
}

TEST_F(Routes, MalformedSignInsAnswer400) {
  // In turn: no body, cut-off JSON, valid JSON that is not an object, a missing password, and
  // fields that are not strings. Each gets 400 with a plain-text reason, not the 401 of
  // well-formed but wrong credentials.
  for (std::string body : {"", "{", "[]", "\"x\"", R"({"username":"alice"})",
                           R"({"username":1,"password":"bonjour-olvane"})",
                           R"({"username":"alice","password":null})"}) {
    auto response = call("POST", "/api/app/login", body);
    EXPECT_EQ(response.status, 400) << body;
    EXPECT_EQ(response.contentType, "text/plain; charset=utf-8");
    EXPECT_FALSE(response.body.empty());
  }
}

TEST_F(Routes, RepeatedFailuresThrottleTheAccount) {
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(call("POST", "/api/app/login", R"({"username":"alice","password":"nope"})").status,
              401);
  }
  // Ten wrong guesses have each had their 401. This eleventh attempt has the right password and is
  // still refused, so a throttled caller can't learn from the answer that a guess was right.
  auto locked =
      call("POST", "/api/app/login", R"({"username":"alice","password":"bonjour-olvane"})");
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(headerOf(locked.headers, "Retry-After"), "60");
  now_ += 16 * 60 * 1000;
  EXPECT_EQ(
      call("POST", "/api/app/login", R"({"username":"alice","password":"bonjour-olvane"})").status,
      200);
}

TEST_F(Routes, TokensLastThirtyDaysAndTheDeleteEndsOne) {
  std::string token = signIn();
  EXPECT_EQ(call("GET", "/api/app/clicker", "", token).status, 200);
  // The end is exclusive: the token works 2,591,999,999 ms after sign-in and fails one millisecond
  // later. It also shows that using a token does not extend it, as the calls in between would have
  // moved the end.
  now_ += 30 * kDay - 1;
  EXPECT_EQ(call("GET", "/api/app/clicker", "", token).status, 200);
  now_ += 1;
  EXPECT_EQ(call("GET", "/api/app/clicker", "", token).status, 401);

  // Two tokens of the same account: ending one leaves the other working, and a second DELETE with
  // the ended token is a 401, not another 204.
  std::string other = signIn();
  std::string kept = signIn();
  EXPECT_EQ(call("DELETE", "/api/app/clicker", "", other).status, 204);
  EXPECT_EQ(call("GET", "/api/app/clicker", "", other).status, 401);
  EXPECT_EQ(call("DELETE", "/api/app/clicker", "", other).status, 401);
  EXPECT_EQ(call("GET", "/api/app/clicker", "", kept).status, 200);
}

TEST_F(Routes, CallsWithoutAValidTokenAnswer401) {
  // The body is a valid post, so the 401 can only come from the token, absent in the first call
  // and unknown in the second.
  for (std::string method : {"GET", "POST", "DELETE"}) {
    EXPECT_EQ(call(method, "/api/app/clicker", R"({"total":1})").status, 401) << method;
    EXPECT_EQ(call(method, "/api/app/clicker", R"({"total":1})", "made-up").status, 401) << method;
  }
}

TEST_F(Routes, APostKeepsTheHigherTotalAndAnswersThePosition) {
  std::string token = signIn();
  // The fraction is dropped, so 5000.7 is kept as 5000. The later post of 10 leaves that total
  // alone, and a new sign-in reads it back from the store.
  auto first = json::parse(post(token, 5000.7).body);
  EXPECT_EQ(first["total"], 5000);
  EXPECT_EQ(first["rang"], 1);
  EXPECT_FALSE(first.contains("resetAt"));
  now_ += 120'000;
  auto lower = json::parse(post(token, 10).body);
  EXPECT_EQ(lower["total"], 5000);
  auto signInAgain = json::parse(
      call("POST", "/api/app/login", R"({"username":"alice","password":"bonjour-olvane"})").body);
  EXPECT_EQ(signInAgain["total"], 5000);
}

TEST_F(Routes, AForgedJumpIsClippedAndSaysSo) {
  now_ += kDay;  // an account made long ago: its first post may bring it up to 1e96
  std::string token = signIn();
  EXPECT_EQ(json::parse(post(token, 1e12).body)["total"], 1e12);
  // Two minutes allow a factor of 1000 at most, so from the stored 1e12 the request for 1e300 is
  // cut to 1e15, and clipped tells the game so.
  now_ += 120'000;
  auto answer = json::parse(post(token, 1e300).body);
  EXPECT_EQ(answer["total"], 1e15);
  EXPECT_EQ(answer["clipped"], true);
}

TEST_F(Routes, NoRhythmOfPostsClimbsFasterThanAThousandfoldPerTwoMinutes) {
  // Gaps between posts (each rhythm within six posts a minute), repeated for twenty
  // minutes, every post asking for far more than the pace allows.
  const std::vector<std::vector<int64_t>> rhythms = {
      {10'000}, {61'000}, {1'000, 7'000, 50'000, 3'000, 119'000, 20'000, 240'000}};
  for (size_t i = 0; i < rhythms.size(); ++i) {
    // Each rhythm gets its own account, because the pace is measured from the moment of creation
    // and now_ has already moved on with the previous rhythms.
    std::string name = "rythme" + std::to_string(i);
    int64_t made = now_;
    store_.createAccount({name, "", "", "", *passwordHash_}, made);
    std::string token = signIn(name);
    double total = 0;
    // The test comes before the step, so the last post may fall after twenty minutes: with
    // 61-second gaps the twentieth post is made at 1,220,000 ms.
    for (size_t k = 0; now_ - made < 20 * 60'000; ++k) {
      now_ += rhythms[i][k % rhythms[i].size()];
      auto answer = post(token, 1e300);
      ASSERT_EQ(answer.status, 200) << answer.body;
      total = json::parse(answer.body)["total"];
      // The ceiling starts at 1e6 when the account is made and grows a thousandfold every 120,000
      // ms. After 10 seconds it is 1e6 * 1000^(1/12), about 1.78e6; after twenty minutes it is
      // 1e36, still far below the 1e300 asked for. The small factor in the check below absorbs
      // rounding in the powers.
      double allowed = 1e6 * std::pow(1000.0, static_cast<double>(now_ - made) / 120'000);
      ASSERT_LE(total, allowed * (1 + 1e-9)) << name << " after " << now_ - made << " ms";
    }
    // Every post was clipped, so the climb kept exactly to the pace.
    double allowed = 1e6 * std::pow(1000.0, static_cast<double>(now_ - made) / 120'000);
    // The upper bound alone would also pass if the total hardly grew. A ratio close to 1 shows
    // that short and long gaps are both credited in full, however they are mixed.
    EXPECT_NEAR(total / allowed, 1.0, 1e-6) << name;
  }
}

TEST_F(Routes, SixPostsAMinuteThen429) {
  std::string token = signIn();
  // The clock stands still during the loop, so the six posts and the seventh share one window.
  // Moving it by 60,000 ms makes room again.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(post(token, 100 + i).status, 200) << i;
  auto refused = post(token, 200);
  EXPECT_EQ(refused.status, 429);
  EXPECT_FALSE(headerOf(refused.headers, "Retry-After").empty());
  now_ += 60'000;
  EXPECT_EQ(post(token, 200).status, 200);
}

TEST_F(Routes, ThePostLimitSaysTheFigureInForce) {
  SiteConfig settings = config();
  settings.postsPerMinute = 2;
  // A second Site on the same store: the token comes from site_ but is accepted here, because
  // tokens live in the store. The posts go through a local helper since call() is bound to site_.
  Site strict(store_, settings);
  std::string token = signIn();
  auto postThrough = [&](double total) {
    HttpRequest request{"POST",
                        "/api/app/clicker",
                        {{"Authorization", "Bearer " + token}},
                        json{{"total", total}, {"seenReset", 0}}.dump(),
                        "127.0.0.1"};
    return strict.handle(request);
  };
  postThrough(1);
  postThrough(2);
  auto refused = postThrough(3);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.contentType, "text/plain; charset=utf-8");
  // The text must carry the configured 2, which differs from the six a minute that the unchanged
  // settings allow, so a figure written into the message would fail here.
  EXPECT_EQ(refused.body, "Trop d’envois de score : 2 par minute au plus.");
}

TEST_F(Routes, BadScorePostsAnswer400AndChangeNothing) {
  std::string token = signIn();
  post(token, 42);
  // Nine bad bodies follow a good post with the clock still, more than the six posts a minute
  // allowed. Each must get 400 rather than 429, so a malformed body is refused for what it is,
  // whatever the count.
  for (std::string body :
       {"", "{", "[1]", R"({"seenReset":0})", R"({"total":"1e9"})", R"({"total":-5})",
        R"({"total":null})", R"({"total":1,"seenReset":"x"})", R"({"total":true})"}) {
    EXPECT_EQ(call("POST", "/api/app/clicker", body, token).status, 400) << body;
  }
  EXPECT_EQ(store_.findAccount("alice")->total, 42);
}

TEST_F(Routes, AResetIsEchoedUntilTheGameSendsItBack) {
  std::string token = signIn();
  post(token, 1000);
  int64_t reset = store_.resetLeaderboard(now_ + 1);
  // After the reset the stored total is 1000 and the score 0. Posting 3000 with seenReset 0 raises
  // the total only, since the game has not yet acknowledged the reset. Once it sends the reset
  // back, 3500 adds its growth over 3000, which gives a score of 500.
  now_ += 120'000;
  auto unseen = json::parse(post(token, 3000, 0).body);
  EXPECT_EQ(unseen["resetAt"], reset);
  EXPECT_EQ(unseen["total"], 3000);
  EXPECT_EQ(unseen["score"], 0);
  now_ += 120'000;
  // A reset is a time in milliseconds, about 1.8e12, well below 2^53, so the trip through a double
  // keeps it exact.
  auto seen = json::parse(post(token, 3500, static_cast<double>(reset)).body);
  EXPECT_FALSE(seen.contains("resetAt"));
  EXPECT_EQ(seen["score"], 500);
}

TEST_F(Routes, TheLeaderboardListsTheBestWithTheCallersPosition) {
  store_.createAccount({"bob", "", "<b>Bob</b>", "https://img.example/b.png", *passwordHash_},
                       now_);
  std::string alice = signIn();
  std::string bob = signIn("bob");
  post(alice, 100);
  post(bob, 900);
  auto board = json::parse(call("GET", "/api/app/clicker", "", alice).body);
  ASSERT_EQ(board["top"].size(), 2U);
  // Comparing the whole object means that any added field, such as an e-mail address or an id,
  // fails the test. The display name stays as typed in JSON; escaping belongs to the HTML pages.
  // The extra parentheses keep the commas from splitting the macro's arguments.
  EXPECT_EQ(board["top"][0], (json{{"username", "bob"},
                                   {"displayName", "<b>Bob</b>"},
                                   {"avatarUrl", "https://img.example/b.png"},
                                   {"total", 900}}));
  EXPECT_EQ(board["top"][1]["avatarUrl"], "/api/files/alice.png");
  EXPECT_EQ(board["rang"], 2);
}

TEST_F(Routes, ApiAnswersCarryCorsOnlyForAllowedOrigins) {
  // The body is malformed on purpose: the CORS header has to be on refusals too, or a browser
  // would hide the error from the game.
  auto allowed = call("POST", "/api/app/login", "{", "", "olvane://app");
  EXPECT_EQ(headerOf(allowed.headers, "Access-Control-Allow-Origin"), "olvane://app");
  auto other = call("POST", "/api/app/login", "{", "", "https://evil.example");
  EXPECT_EQ(headerOf(other.headers, "Access-Control-Allow-Origin"), "");
  HttpRequest preflight{"OPTIONS",
                        "/api/app/clicker",
                        {{"Origin", "olvane://app"},
                         {"Access-Control-Request-Method", "GET"},
                         {"Access-Control-Request-Headers", "authorization,content-type"}},
                        "",
                        ""};
  auto answer = site_.handle(preflight);
  EXPECT_EQ(answer.status, 204);
  EXPECT_EQ(headerOf(answer.headers, "Access-Control-Allow-Headers"),
            "Authorization, Content-Type");
  // This edits the Origin in place, so Origin must stay the first header in the request above, and
  // likewise in upload.
  preflight.headers[0].second = "https://evil.example";
  EXPECT_EQ(site_.handle(preflight).status, 403);
  HttpRequest upload{"OPTIONS",
                     "/api/app/save",
                     {{"Origin", "olvane://app"},
                      {"Access-Control-Request-Method", "PUT"},
                      {"Access-Control-Request-Headers", "authorization,content-type"}},
                     "",
                     ""};
  EXPECT_EQ(site_.handle(upload).status, 204);
  upload.headers[0].second = "http://127.0.0.1:8080";
  EXPECT_EQ(site_.handle(upload).status, 403) << "not among this site's origins";
}

TEST_F(Routes, ProfilesAreFoundByTheirEncodedNameAndEscapeEverything) {
  store_.createAccount({"Zoé/la reine", "", "<img src=x onerror=alert(1)>", "", *passwordHash_},
                       now_);
  // %2F is part of the name and must be decoded only after the path is split. Written as a plain
  // slash, the same name makes two segments and gets 404. An e-mail address opens no profile
  // although it can sign in, and the last call shows that the account itself is reachable.
  auto page = call("GET", "/Zo%C3%A9%2Fla%20reine");
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_EQ(page.body.find("<img src=x"), std::string::npos);
  EXPECT_EQ(page.body.find("<script"), std::string::npos);
  EXPECT_NE(headerOf(page.headers, "Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
  EXPECT_EQ(call("GET", "/Zo%C3%A9/la%20reine").status, 404);
  EXPECT_EQ(call("GET", "/nobody").status, 404);
  EXPECT_EQ(call("GET", "/alice@example.fr").status, 404);
  EXPECT_EQ(call("GET", "/%zz").status, 404);
  EXPECT_EQ(call("GET", "/alice").status, 200);
}

TEST_F(Routes, FilesComeOnlyFromTheirFolder) {
  std::ofstream(folder_.file("files/alice.png")) << "png";
  // The secret really exists one level above the served folder, so a path that climbed out would
  // find it and the 404 proves a refusal. The targets try plain and encoded dots, an encoded slash
  // and backslash, and a NUL byte.
  std::ofstream(folder_.file("secret.txt")) << "secret";
  auto picture = call("GET", "/api/files/alice.png");
  EXPECT_EQ(picture.status, 200);
  EXPECT_EQ(picture.contentType, "image/png");
  for (std::string target :
       {"/api/files/..%2Fsecret.txt", "/api/files/../secret.txt", "/api/files/%2E%2E%2Fsecret.txt",
        "/api/files/.hidden", "/api/files/", "/telechargements/..%2Fsecret.txt",
        "/telechargements/..%5Csecret.txt", "/telechargements/%00", "/api/files/nothing.png"}) {
    auto response = call("GET", target);
    EXPECT_EQ(response.status, 404) << target;
    EXPECT_TRUE(response.filePath.empty()) << target;
  }
}

TEST_F(Routes, LinksServeOnlyRegularFilesInsideTheirFolder) {
  namespace fs = std::filesystem;
  std::ofstream(folder_.file("files/alice.png")) << "png";
  std::ofstream(folder_.file("secret.txt")) << "secret";
  fs::create_directory(folder_.file("files/sub"));
  // Relative link targets are resolved from the link's own folder. same.png stays inside and is
  // served; out.png and passwd.png lead outside, folder.png leads to a directory and dangling.png
  // to nothing. The zip leaves its folder in two hops, through out.png, so checking the first hop
  // alone would not do.
  fs::create_symlink("alice.png", folder_.file("files/same.png"));
  fs::create_symlink("../secret.txt", folder_.file("files/out.png"));
  fs::create_symlink("/etc/passwd", folder_.file("files/passwd.png"));
  fs::create_symlink("sub", folder_.file("files/folder.png"));
  fs::create_symlink("nowhere.png", folder_.file("files/dangling.png"));
  fs::create_symlink("../files/out.png", folder_.file("releases/olvane.zip"));
  fs::create_symlink(folder_.file("secret.txt"), folder_.file("releases/maj.json"));

  auto same = call("GET", "/api/files/same.png");
  EXPECT_EQ(same.status, 200);
  // The answer names the file the link leads to, not the link.
  EXPECT_EQ(same.filePath, fs::canonical(folder_.file("files/alice.png")).string());
  for (std::string target : {"/api/files/out.png", "/api/files/passwd.png", "/api/files/folder.png",
                             "/api/files/dangling.png", "/telechargements/olvane.zip"}) {
    auto response = call("GET", target);
    EXPECT_EQ(response.status, 404) << target;
    EXPECT_TRUE(response.filePath.empty()) << target;
  }
  // A manifest link that leads outside counts as no manifest, hence 204 where other files give
  // 404.
  EXPECT_EQ(call("GET", "/telechargements/maj.json").status, 204);

  // The folder itself may be reached through a link.
  fs::create_directory_symlink(folder_.file("files"), folder_.file("pictures"));
  SiteConfig linked = config();
  linked.filesDir = folder_.file("pictures");
  Site site(store_, linked);
  EXPECT_EQ(site.handle({"GET", "/api/files/same.png", {}, "", ""}).status, 200);
  EXPECT_EQ(site.handle({"GET", "/api/files/out.png", {}, "", ""}).status, 404);
}

TEST_F(Routes, TheManifestIs204UntilOneIsPublished) {
  EXPECT_EQ(call("GET", "/telechargements/maj.json").status, 204);
  // The files are written while the site is already running, so a release is published by placing
  // it in the folder, without a restart.
  std::ofstream(folder_.file("releases/maj.json")) << R"({"version":"0.5.0"})";
  std::ofstream(folder_.file("releases/olvane-0.5.0.zip")) << "PK";
  auto manifest = call("GET", "/telechargements/maj.json");
  EXPECT_EQ(manifest.status, 200);
  EXPECT_EQ(manifest.filePath, folder_.file("releases/maj.json"));
  EXPECT_EQ(call("GET", "/telechargements/olvane-0.5.0.zip").contentType, "application/zip");
}

TEST_F(Routes, TheHomePageCountsTheAccountsInFrench) {
  // SetUp made alice, so the count starts at one and the noun is singular. The > in front keeps 11
  // or 21 from matching.
  EXPECT_NE(call("GET", "/").body.find(">1 compte ·"), std::string::npos);
  store_.createAccount({"bob", "", "", "", *passwordHash_}, now_);
  EXPECT_NE(call("GET", "/").body.find(">2 comptes ·"), std::string::npos);
}

TEST_F(Routes, UnknownRoutesAndMethodsGetTheirStatus) {
  EXPECT_EQ(call("GET", "/api/nothing").status, 404);
  EXPECT_EQ(call("GET", "/a/b/c").status, 404);
  EXPECT_EQ(call("PUT", "/api/app/clicker").status, 405);
  EXPECT_EQ(call("GET", "/api/app/login").status, 405);
  // A known route with the wrong method is a 405, here naming the accepted one in Allow, while an
  // unknown route stays a 404.
  EXPECT_EQ(headerOf(call("GET", "/api/app/login").headers, "Allow"), "POST");
  EXPECT_EQ(call("POST", "/alice").status, 405);
}

TEST_F(Routes, SignUpCreatesAnAccountOrSaysWhy) {
  auto created =
      call("POST", "/inscription",
           "pseudo=%3Cb%3EZo%C3%A9&email=zoe%40example.fr&nom=&mdp=12345678&mdp2=12345678");
  EXPECT_EQ(created.status, 201);
  EXPECT_NE(created.body.find("&lt;b&gt;Zoé"), std::string::npos);
  // The account keeps the decoded name with its markup; only the page escapes it. ALICE then
  // collides with alice because names ignore letter case. The last two posts fail on a password of
  // three characters and on a repetition that differs.
  EXPECT_EQ(store_.findAccount("<b>Zoé")->email, "zoe@example.fr");
  auto taken = call("POST", "/inscription", "pseudo=ALICE&mdp=12345678&mdp2=12345678");
  EXPECT_EQ(taken.status, 409);
  EXPECT_NE(taken.body.find("déjà pris"), std::string::npos);
  EXPECT_EQ(call("POST", "/inscription", "pseudo=x&mdp=123&mdp2=123").status, 400);
  EXPECT_EQ(call("POST", "/inscription", "pseudo=x&mdp=12345678&mdp2=12345679").status, 400);
  EXPECT_EQ(call("GET", "/inscription").status, 200);
}

TEST_F(Routes, TheHealthCheckAnswers200WhileTheDatabaseAnswers) {
  auto health = call("GET", "/api/health");
  EXPECT_EQ(health.status, 200);
  EXPECT_EQ(call("POST", "/api/health").status, 405);
}

TEST(BehindProxy, PerAddressLimitsCountTheAddressTheLocalProxyNames) {
  TempFolder folder;
  auto opening = opened(SqliteStore::open(folder.file("site.db")));
  SqliteStore& store = *opening;
  for (bool behindProxy : {false, true}) {
    SiteConfig settings;
    // With one sign-up an hour, a second one is refused exactly when the site counts both under
    // the same address.
    settings.signUpsPerHour = 1;
    settings.behindProxy = behindProxy;
    Site site(store, settings);
    auto signUp = [&](const std::string& name, const std::string& from, const std::string& via) {
      HttpRequest request{"POST",
                          "/inscription",
                          {{"X-Real-IP", from}},
                          "pseudo=" + name + "&mdp=bonjour-olvane&mdp2=bonjour-olvane",
                          via};
      return site.handle(request).status;
    };
    // Both rounds share the store, so without a suffix the second would fail on taken names. The
    // counts belong to each Site and start again with it.
    std::string suffix = behindProxy ? "b" : "a";
    EXPECT_EQ(signUp("un" + suffix, "203.0.113.1", "127.0.0.1"), 201);
    // Two players behind the proxy are two addresses only when the proxy is trusted.
    EXPECT_EQ(signUp("deux" + suffix, "203.0.113.2", "127.0.0.1"), behindProxy ? 201 : 429);
    // A header from a remote peer names nothing.
    EXPECT_EQ(signUp("trois" + suffix, "203.0.113.3", "198.51.100.7"), 201);
    EXPECT_EQ(signUp("quatre" + suffix, "203.0.113.4", "198.51.100.7"), 429);
  }
}

}  // namespace
}  // namespace olvane::site
