// The game's files at /jouer/, as a browser asks for them: the compressed form it
// accepts, how long it may keep each, and the headers every answer carries.
#include "site/src/game_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "site/src/site.h"
#include "site/src/sqlite_store.h"
#include "site/tests/headers.h"
#include "site/tests/opened.h"
#include "site/tests/temp_db.h"

namespace olvane::site {
namespace {

// Equal weights go to br whatever the order, and a form without a weight counts as 1, so gzip
// beats "BR;Q=0.5". A star covers the forms not named: in "*;q=0.2, gzip;q=0.5", br weighs 0.2 and
// gzip wins with 0.5. A weight of 0 rules a form out, and the empty choice means the plain file.
TEST(GameFiles, TheFormChosenFollowsTheWeightsTheBrowserGives) {
  struct Case {
    std::string_view acceptEncoding;
    std::string_view chosen;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"gzip, deflate, br", "br"},
           {"gzip, deflate, br, zstd", "br"},
           {"gzip", "gzip"},
           {"x-gzip", "gzip"},
           {"BR;Q=0.5, gzip", "gzip"},
           {"br;q=0, gzip;q=0.1", "gzip"},
           {"br;q=0, gzip;q=0", ""},
           {"*", "br"},
           {"*;q=0.2, gzip;q=0.5", "gzip"},
           {"identity", ""},
           {"", ""},
           {"deflate", ""},
       }) {
    EXPECT_EQ(chooseEncoding(c.acceptEncoding), c.chosen) << c.acceptEncoding;
  }
}

class GameRoutes : public testing::Test {
 protected:
  // The order of these members matters: config() runs while site_ is being built and writes into
  // folder_, which must exist by then. Destruction goes the other way, so the site and the store
  // are gone before the folder.
  TempFolder folder_;
  std::unique_ptr<SqliteStore> store_ = opened(SqliteStore::open(folder_.file("site.db")));
  Site site_{*store_, config()};

  // Fills the game folder and returns settings that point at it. Each file's content names its
  // form and its file, so a test can tell from the bytes which one was picked.
  SiteConfig config() {
    SiteConfig settings;
    settings.gameDir = folder_.file("jouer");
    std::filesystem::create_directories(settings.gameDir);
    for (std::string name : {"index.html", "olvane.0123456789.js", "sw.js"}) {
      write(name, "plain " + name);
      write(name + ".br", "brotli " + name);
      write(name + ".gz", "gzip " + name);
    }
    // The icon has no .br or .gz beside it, which makes it the case of a file that goes out plain
    // even to a browser that accepts br.
    write("icone-192.abcdef0123.png", "png");
    // This lands beside the jouer folder, not in it, so that the traversal test aims at a file
    // that really exists.
    write("../secret.txt", "secret");
    return settings;
  }
  void write(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the next request. Writing a name again replaces the old content.
    std::ofstream(folder_.file("jouer/" + name)) << content;
  }
  // A file answer carries a path and not the bytes, so the content is read from there.
  std::string contentOf(const HttpResponse& response) {
    std::ifstream file(response.filePath);
    return {std::istreambuf_iterator<char>(file), {}};
  }
  HttpResponse get(const std::string& target, const std::string& acceptEncoding = "",
                   const std::string& ifNoneMatch = "") {
    HttpRequest request{"GET", target, {}, "", "127.0.0.1"};
    // An empty argument leaves the header out altogether, which is not the same request as one
    // with an empty header.
    if (!acceptEncoding.empty()) request.headers.emplace_back("Accept-Encoding", acceptEncoding);
    if (!ifNoneMatch.empty()) request.headers.emplace_back("If-None-Match", ifNoneMatch);
    return site_.handle(request);
  }
};

TEST_F(GameRoutes, EachFileGoesInTheFormAskedWithItsTypeAndItsCaching) {
  struct Case {
    std::string target, acceptEncoding;
    std::string content, type, encoding, caching;
  };
  // A year in seconds, 365 times 86,400. It is expected for the names with a ten-character tag in
  // them, while index.html and sw.js keep the same name between releases and must be checked again
  // each time.
  const std::string kForGood = "public, max-age=31536000, immutable";
  for (const Case& c : std::initializer_list<Case>{
           {"/jouer/", "gzip, br", "brotli index.html", "text/html; charset=utf-8", "br",
            "no-cache"},
           {"/jouer/?installed=1", "gzip", "gzip index.html", "text/html; charset=utf-8", "gzip",
            "no-cache"},
           {"/jouer/index.html", "", "plain index.html", "text/html; charset=utf-8", "",
            "no-cache"},
           {"/jouer/olvane.0123456789.js", "br", "brotli olvane.0123456789.js",
            "text/javascript; charset=utf-8", "br", kForGood},
           {"/jouer/sw.js", "br", "brotli sw.js", "text/javascript; charset=utf-8", "br",
            "no-cache"},
           {"/jouer/icone-192.abcdef0123.png", "br", "png", "image/png", "", kForGood},
       }) {
    auto response = get(c.target, c.acceptEncoding);
    ASSERT_EQ(response.status, 200) << c.target;
    EXPECT_EQ(contentOf(response), c.content) << c.target;
    EXPECT_EQ(response.contentType, c.type) << c.target;
    EXPECT_EQ(headerOf(response.headers, "Content-Encoding"), c.encoding) << c.target;
    EXPECT_EQ(headerOf(response.headers, "Cache-Control"), c.caching) << c.target;
    // The icon exists in one form, so its answer does not depend on Accept-Encoding and must not
    // say that it does.
    EXPECT_EQ(headerOf(response.headers, "Vary"),
              c.target.ends_with(".png") ? "" : "Accept-Encoding");
    EXPECT_EQ(headerOf(response.headers, "X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(headerOf(response.headers, "Referrer-Policy"), "same-origin");
    EXPECT_EQ(headerOf(response.headers, "Content-Security-Policy"), kGamePolicy);
  }
}

TEST_F(GameRoutes, TheEntryPageStillGoodIsAnswered304AndEachFormHasItsOwnTag) {
  auto brotli = get("/jouer/", "br");
  auto plain = get("/jouer/");
  std::string tag = headerOf(brotli.headers, "ETag");
  ASSERT_FALSE(tag.empty());
  EXPECT_NE(tag, headerOf(plain.headers, "ETag"));
  // If-None-Match may list several tags, and the one that matches is put second to show that the
  // whole list is read.
  auto again = get("/jouer/", "br", "\"other\", " + tag);
  EXPECT_EQ(again.status, 304);
  EXPECT_TRUE(again.filePath.empty());
  EXPECT_EQ(headerOf(again.headers, "ETag"), tag);
  EXPECT_EQ(get("/jouer/", "gzip", tag).status, 200) << "another form, another tag";
  // The new content is longer than the old, and the tag taken earlier must stop matching while the
  // same Site keeps running.
  write("index.html.br", "brotli index.html, a new release");
  EXPECT_EQ(get("/jouer/", "br", tag).status, 200) << "a new release is sent whole";
}

TEST_F(GameRoutes, TheSlashIsAddedAndNothingOutsideTheFolderIsReached) {
  auto bare = get("/jouer");
  EXPECT_EQ(bare.status, 301);
  EXPECT_EQ(headerOf(bare.headers, "Location"), "/jouer/");
  // Once decoded, the first two targets name ../secret.txt, a file that is there, so their 404
  // comes from the refusal to leave the folder and not from a missing file.
  for (std::string target : {"/jouer/..%2fsecret.txt", "/jouer/%2e%2e%2fsecret.txt",
                             "/jouer/missing.js", "/jouer/a/b", "/jouer/.hidden"}) {
    EXPECT_EQ(get(target).status, 404) << target;
  }
  HttpRequest post{"POST", "/jouer/", {}, "", "127.0.0.1"};
  EXPECT_EQ(site_.handle(post).status, 405);
}

}  // namespace
}  // namespace olvane::site
