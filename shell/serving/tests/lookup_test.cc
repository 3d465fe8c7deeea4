// What the web view gets for each request path: the built page's own cases, the
// lookup steps on a fixture table, and malformed paths that must get the page.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "shell/config.h"
#include "shell/serving/resources.h"
#include "shell/serving/serving.h"
#include "shell/serving/tests/test_files.h"

namespace olvane::serving {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

// One request with the key and content type it must get. The two are stated apart because they can
// disagree: "/fonds/logo.svg" falls back to "/index.html" but is answered as image/svg+xml.
struct Case {
  std::string request;
  std::string_view key;
  std::string_view type;
};

std::string plain(const Resource& resource) { return decompress(resource).valueOr("(damaged)"); }

// Checks the lookup first and the full response after it, so a failure shows whether the wrong
// resource was chosen or the right one was badly served. `body` is the uncompressed text.
void expectAnswer(const ResourceTable& table, const Case& expected, const std::string& body) {
  SCOPED_TRACE("request \"" + expected.request + "\"");
  const Resolution resolution = resolve(table, expected.request);
  ASSERT_NE(resolution.resource, nullptr);
  EXPECT_EQ(resolution.resource->key, expected.key);
  const Response response = serve(table, expected.request);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.contentType, expected.type);
  EXPECT_EQ(response.body, body);
  // The whole list is compared, so an extra header, a missing one or another order fails as well.
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"Content-Type", std::string(expected.type)},
      {"Access-Control-Allow-Origin", std::string(config::kPageOrigin)}};
  EXPECT_EQ(response.headers, headers);
}

TEST(PageServing, RequestPathsOfTheBuiltPage) {
  const std::string page = readFile(OLVANE_PAGE_DIR "/index.html");
  const std::string readme = readFile(OLVANE_PAGE_DIR "/fonds/LISEZMOI.txt");
  // readFile returns an empty string for a file it cannot open; without these two checks, a
  // missing file would pass for an empty expected body.
  ASSERT_FALSE(page.empty());
  ASSERT_FALSE(readme.empty());
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},  // the bare origin, as a path
      {"olvane://app", "/index.html", "text/html"},
      {"olvane://app/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"index.html?x", "/index.html", "text/html"},
      {"/index.html?x=1#haut", "/index.html", "text/html"},
      {"/#test", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},   // through the ".html" step
      {"/fonds/", "/index.html", "text/html"},  // through the last step
      {"/fonds/LISEZMOI.txt", "/fonds/LISEZMOI.txt", "text/plain"},
      {"/fonds/LISEZM%4FI.txt", "/fonds/LISEZMOI.txt", "text/plain"},
      {"/fonds/lisezmoi.txt", "/index.html", "text/html"},  // keys are exact
      {"/fonds/LISEZMOI.txt/", "/fonds/LISEZMOI.txt", "text/plain"},
      {"fonds/LISEZMOI.txt?v=2", "/fonds/LISEZMOI.txt", "text/plain"},
      {"olvane://app/fonds/LISEZMOI.txt#fin", "/fonds/LISEZMOI.txt", "text/plain"},
      {"OLVANE://App/fonds/LISEZMOI.txt", "/fonds/LISEZMOI.txt", "text/plain"},
      {"fonds/3.mp4", "/index.html", "text/html"},  // a rank's video: the page, never a video
      {"/fonds/12.mp4", "/index.html", "text/html"},
      {"/fonds/logo.svg", "/index.html", "image/svg+xml"},
      {"/icone.svg?v=1", "/index.html", "image/svg+xml"},
      // Other origins, or what only looks like this one, name no resource.
      {"olvane://autre/fonds/LISEZMOI.txt", "/index.html", "text/html"},
      {"olvane://appfonds/LISEZMOI.txt", "/index.html", "text/html"},
      {"http://app/fonds/LISEZMOI.txt", "/index.html", "text/html"},
  };
  // The cases lead to just two files, so the key is enough to choose the expected body.
  for (const Case& c : cases) {
    expectAnswer(resources::page(), c, c.key == "/index.html" ? page : readme);
  }
}

TEST(PageServing, LookupStepsOnAFixtureTable) {
  const ResourceTable& table = resources::fixture();
  // Takes the expected body from the table itself, so the cases test which resource is chosen. The
  // result of `find` is used without a null check: each key listed must exist in the fixture.
  // Pages that are repaired when served, such as "/casse.html", cannot be listed, as their body
  // differs from the stored one.
  const auto body = [&](std::string_view key) { return plain(*find(table, key)); };
  const Case cases[] = {
      {"/apropos", "/apropos.html", "text/html"},
      {"/apropos.html", "/apropos.html", "text/html"},
      {"/notes", "/notes", "application/octet-stream"},  // the path itself first
      {"/notes.html", "/notes.html", "text/html"},
      {"/aide", "/aide.html", "text/html"},  // ".html" before "/index.html"
      {"/aide/", "/aide.html", "text/html"},
      {"/aide/index", "/aide/index.html", "text/html"},
      {"/guide", "/guide/index.html", "text/html"},  // through the "/index.html" step
      {"/guide/", "/guide/index.html", "text/html"},
      {"/guide/index", "/guide/index.html", "text/html"},
      {"/%C3%A9t%C3%A9.txt", "/été.txt", "text/plain"},
      {"/%c3%a9t%c3%a9.txt", "/été.txt", "text/plain"},
      {"/été.txt", "/été.txt", "text/plain"},
      {"/%E9t%E9.txt", "/index.html", "text/html"},  // Latin-1 bytes become U+FFFD
      {"/logo.png", "/logo.png", "image/png"},
      {"/icone.svg", "/icone.svg", "image/svg+xml"},
      {"/vide.txt", "/vide.txt", "text/plain"},
      {"/brut.txt", "/brut.txt", "text/plain"},  // not a page: served byte for byte
      {"/inconnu.png", "/index.html", "text/html"},
  };
  for (const Case& c : cases) expectAnswer(table, c, body(c.key));
}

TEST(PageServing, RepairsAPageThatIsNotUtf8) {
  // A lone lead byte, a cut four-byte sequence and a surrogate: one U+FFFD per
  // ill-formed part, as a browser decodes them.
  const std::string repaired = "<p>cass\uFFFD \uFFFD fin \uFFFD\uFFFD\uFFFD.</p>\n";
  // The request also goes through the ".html" step, so the repair must apply to a page found under
  // its short name.
  EXPECT_EQ(serve(resources::fixture(), "/casse").body, repaired);
  EXPECT_EQ(serve(resources::fixture(), "/casse.html").contentType, "text/html");
  // Neither byte can occur in well-formed UTF-8, so finding the pair proves that plain text was
  // left unrepaired.
  EXPECT_NE(serve(resources::fixture(), "/brut.txt").body.find("\xFF\xFE"), std::string::npos);
}

TEST(PageServing, MalformedRequestsGetThePage) {
  const std::string page = readFile(OLVANE_PAGE_DIR "/index.html");
  // Strings with a NUL inside are given an explicit length, since construction from a C string
  // would stop at the first NUL. The entries of millions of bytes would show a lookup whose cost
  // grows with the square of the length, or one that recurses per character.
  std::vector<std::string> requests = {
      "%",
      "%%",
      "%zz",
      "%4",
      "/fonds/LISEZMOI.txt%",
      "/fonds/LISEZMOI.txt%0",
      "..",
      "../fonds/LISEZMOI.txt",
      "/fonds/../index",
      "/./fonds/LISEZMOI.txt",
      "//",
      "///",
      "//fonds/LISEZMOI.txt",
      "?",
      "#",
      "?#/fonds/LISEZMOI.txt",
      "/fonds/LISEZMOI.txt%00",
      "%00",
      "/%2Ffonds/LISEZMOI.txt",
      "/fonds%2FLISEZMOI.txt%3F",
      "/\xFF\xFE",
      "%ff%c0%80",
      "/etc/passwd",
      "file:///etc/passwd",
      "/proc/self/environ",
      "olvane://app/../../etc/passwd",
      "\\fonds\\LISEZMOI.txt",
      std::string("/fonds/LISEZMOI.txt\0.png", 25),
      std::string(1, '\0'),
      std::string(5'000'000, 'a'),
      std::string(3'000'000, '%'),
      "/" + std::string(1'000'000, '/'),
      std::string(2'000'000, '%') + "2",
  };
  std::string escapes;
  // Each round adds the seven bytes of an encoded "../", in both cases of the hex digit, for
  // 1,400,000 bytes in all.
  for (int i = 0; i < 200'000; ++i) escapes += "%2e%2E/";
  requests.push_back(escapes);
  for (const std::string& request : requests) {
    // Only the first 40 bytes are shown, as some requests run to millions.
    SCOPED_TRACE("request of " + std::to_string(request.size()) +
                 " bytes: " + request.substr(0, 40));
    const Resolution resolution = resolve(resources::page(), request);
    ASSERT_NE(resolution.resource, nullptr);
    EXPECT_EQ(resolution.resource->key, "/index.html");
    // This form of `serve` takes no table and must answer from the built page, hence the
    // comparison with the page's own file.
    const Response response = serve(request);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_EQ(response.body, page);
  }
}

// Files of the machine are never served, not even one where the page looks for a
// rank's video, beside the program or in its working folder.
TEST(PageServing, NeverServesAFileBesideTheProgram) {
  // The length is explicit because the data starts with NUL bytes: 4 + 8 + 4 + 8 = 24. The literal
  // is split after \x18 because the "f" that follows would otherwise be read as a further hex
  // digit.
  const std::string video(
      "\0\0\0\x18"
      "ftypmp42\0\0\0\0mp42isom",
      24);
  // On Linux this link leads to the running program, whatever the working folder is.
  const fs::path beside = fs::canonical("/proc/self/exe").parent_path();
  std::vector<fs::path> planted;  // files, then folders made for them
  for (const fs::path& folder : {beside, fs::current_path()}) {
    // create_directories returns true only when it made the folder, so one that was there before
    // is not put on the list for removal.
    if (fs::create_directories(folder / "fonds")) planted.push_back(folder / "fonds");
    // Files go to the front because fs::remove deletes a folder only once it is empty. If both
    // folders are the same, the file is listed twice; the second removal finds nothing and returns
    // false without throwing.
    planted.insert(planted.begin(), folder / "fonds" / "3.mp4");
    std::ofstream(planted.front(), std::ios::binary) << video;
  }
  const Response response = serve("fonds/3.mp4");
  // The planted files go before the checks, so a failed expectation leaves nothing behind.
  for (const fs::path& path : planted) fs::remove(path);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.contentType, "text/html");
  EXPECT_EQ(response.body, readFile(OLVANE_PAGE_DIR "/index.html"));
}

TEST(PageServing, AnswersFromManyThreadsAtOnce) {
  const std::string page = readFile(OLVANE_PAGE_DIR "/index.html");
  const std::string readme = readFile(OLVANE_PAGE_DIR "/fonds/LISEZMOI.txt");
  std::vector<std::jthread> threads;
  // Each thread counts in its own element, so no lock is needed, and the expectation is made once
  // on the main thread.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Adding the thread number makes neighbouring threads ask for different files at the same
        // step: at i = 0, threads 0 and 2 take the page, 1 and 3 the text.
        const bool odd = (i + t) % 2 == 1;
        const Response response = serve(odd ? "/fonds/LISEZMOI.txt" : "/index.html");
        if (response.body != (odd ? readme : page)) ++wrong[t];
      }
    });
  }
  // Destroying a jthread joins it. This must come before `wrong` is read, and before it goes out
  // of scope, since it is declared after `threads` and would be destroyed first.
  threads.clear();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace
}  // namespace olvane::serving
