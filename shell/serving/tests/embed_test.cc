// The embedding tool: folders in, tables out, and what it refuses to embed.
#include "shell/serving/embed/embed.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "shell/serving/resources.h"
#include "shell/serving/tests/test_files.h"

namespace olvane::serving {
namespace {

namespace fs = std::filesystem;
using testing::readFile;

// Every file of `folder` by key, as the table must hold it.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      // The key is "/" plus the path relative to the folder, with forward slashes:
      // guide/index.html becomes "/guide/index.html", the form the table uses.
      files["/" + entry.path().lexically_relative(folder).generic_string()] =
          readFile(entry.path());
    }
  }
  return files;
}

void expectTableHolds(const ResourceTable& table, const fs::path& folder) {
  const std::map<std::string, std::string> files = filesOf(folder);
  // This must stop the check on a mismatch: the loop below moves `file` once per resource and
  // would run past the end of the map if the table held more entries.
  ASSERT_EQ(table.resources.size(), files.size());
  auto file = files.begin();
  for (const Resource& resource : table.resources) {  // sorted by key, like the map
    SCOPED_TRACE(file->first);
    EXPECT_EQ(resource.key, file->first);
    // Comparing addresses shows that the lookup lands on this very entry, not merely on one with
    // equal contents.
    EXPECT_EQ(find(table, file->first), &resource);
    EXPECT_EQ(decompress(resource).valueOr("(damaged)"), file->second);
    ++file;
  }
}

TEST(EmbeddingTool, TablesHoldEveryFileOfTheirFolder) {
  expectTableHolds(resources::fixture(), OLVANE_FIXTURE_DIR);
  expectTableHolds(resources::page(), OLVANE_PAGE_DIR);
}

TEST(EmbeddingTool, CompressesWithBrotliAtItsBest) {
  const std::string page = readFile(OLVANE_PAGE_DIR "/index.html");
  const Resource* resource = find(resources::page(), "/index.html");
  ASSERT_NE(resource, nullptr);
  // The page is compressed again here and compared byte for byte, so the table must hold exactly
  // what embed::compress gives for the same input.
  EXPECT_EQ(resource->compressed, embed::compress(page).valueOr("(not compressed)"));
  EXPECT_LT(resource->compressed.size(), page.size() / 2);
}

// `status` is the exit code, or -1 when the tool could not be started or did not exit normally.
// `output` mixes its standard output and its error messages.
struct ToolRun {
  int status;
  std::string output;
};

ToolRun runTool(const std::string& arguments) {
  ToolRun run{-1, ""};
  // popen captures standard output only, so "2>&1" is needed to see error messages. The shell
  // splits `arguments` at spaces, which is how one string carries several arguments.
  FILE* pipe = popen((std::string(OLVANE_EMBED_TOOL) + " " + arguments + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) run.output += buffer;
  // pclose waits for the process and returns a wait status, not an exit code; WEXITSTATUS has a
  // meaning only when WIFEXITED holds.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Gives each test a new, empty folder. The process id in its name keeps test programs running at
// the same time apart, and the removal in SetUp clears what an earlier process with the same id
// may have left.
class EmbeddingToolRun : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("olvane-embed-test-" + std::to_string(getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(EmbeddingToolRun, StopsTheBuildOnAFolderItCannotEmbed) {
  const std::string missing = (folder_ / "absent").string();
  const std::string empty = (folder_ / "vide").string();
  const std::string pageless = (folder_ / "sans-page").string();
  fs::create_directories(empty);
  // This folder does hold a file, so it gets past the check for emptiness and is refused only for
  // its missing index.html.
  fs::create_directories(fs::path(pageless) / "fonds");
  std::ofstream(fs::path(pageless) / "fonds" / "LISEZMOI.txt") << "texte";
  fs::create_directories(fs::path(empty) / "dossier");  // folders alone are no files
  const std::string out = (folder_ / "table.cc").string();
  // Each case pairs a command line with the whole expected output. The last one uses a good
  // folder, so only the function name, which starts with a digit, can be at fault.
  const std::pair<std::string, std::string> cases[] = {
      {missing + " " + out + " page", "olvane-embed: the page folder " + missing +
                                          " does not exist: build the page first (target page)\n"},
      {empty + " " + out + " page", "olvane-embed: the page folder " + empty +
                                        " is empty: build the page first (target page)\n"},
      {pageless + " " + out + " page",
       "olvane-embed: the page folder " + pageless +
           " has no index.html, which answers every path that names nothing\n"},
      {std::string(OLVANE_FIXTURE_DIR) + " " + out + " 2page",
       "olvane-embed: the table's function name 2page is not a C++ name\n"},
  };
  for (const auto& [arguments, message] : cases) {
    const ToolRun run = runTool(arguments);
    EXPECT_EQ(run.status, 1) << arguments;
    EXPECT_EQ(run.output, message);
  }
  // The cases share one output path, so a single check after the loop shows that no refused run
  // left a table behind.
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(EmbeddingToolRun, WritesTheTableAndItsDependencies) {
  const fs::path out = folder_ / "table.cc";
  const ToolRun run = runTool(std::string(OLVANE_FIXTURE_DIR) + " " + out.string() + " fixture " +
                              (folder_ / "table.d").string());
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string source = readFile(out);
  EXPECT_NE(source.find("const serving::ResourceTable& fixture()"), std::string::npos);
  EXPECT_NE(source.find("\"/fonds/LISEZMOI.txt\""), std::string::npos);
  // "<table>: <file> ... <folder> ...", every file and folder of the page.
  std::istringstream depfile(readFile(folder_ / "table.d"));
  std::string target;
  depfile >> target;
  EXPECT_EQ(target, out.string() + ":");
  // The target was read above, so the set receives only the words after it, split at white space.
  std::set<std::string> inputs{std::istream_iterator<std::string>(depfile), {}};
  const std::string fixture = OLVANE_FIXTURE_DIR;
  // Counting starts at 1 for the fixture folder itself, which the recursive iterator does not
  // yield.
  std::size_t folders = 1;
  for (const auto& entry : fs::recursive_directory_iterator(fixture)) {
    folders += entry.is_directory() ? 1 : 0;
  }
  // Folders are inputs too: adding a file changes its folder's time stamp, which a build can
  // notice although no file already listed has changed.
  EXPECT_EQ(inputs.size(), filesOf(fixture).size() + folders);
  EXPECT_TRUE(inputs.contains(fixture + "/guide/index.html"));
  EXPECT_TRUE(inputs.contains(fixture + "/guide"));
  EXPECT_TRUE(inputs.contains(fixture));
}

TEST(PerfectHash, FindsEveryKeyAndNothingElse) {
  std::vector<std::string> keys;
  for (int i = 0; i < 3000; ++i) keys.push_back("/fonds/" + std::to_string(i) + ".mp4");
  const Result<embed::PerfectHash> hash = embed::findPerfectHash(keys);
  ASSERT_TRUE(hash) << hash.error();
  EXPECT_EQ(hash->slots.size(), keys.size());  // one slot per key
  std::vector<Resource> resources;
  // Only the keys matter to the lookup here, so the bodies stay empty.
  for (const std::string& key : keys) resources.push_back({key, "", 0});
  const ResourceTable table{resources, hash->bucketSeeds, hash->slots, 16};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    ASSERT_EQ(find(table, keys[i]), &resources[i]) << keys[i];
    // A hash can send an unknown name to an occupied slot, so the lookup must still compare keys
    // to return null here.
    ASSERT_EQ(find(table, "/fonds/" + std::to_string(i) + ".webm"), nullptr);
  }
  // A stored key followed by 100 more characters must not match by its beginning.
  EXPECT_EQ(find(table, "/fonds/0.mp4" + std::string(100, 'x')), nullptr);
}

// Two equal keys hash alike under every seed, so no search could separate them; the error names
// the repeated key instead.
TEST(PerfectHash, RefusesDuplicateKeys) {
  const std::vector<std::string> keys = {"/index.html", "/a", "/index.html"};
  EXPECT_EQ(embed::findPerfectHash(keys).error(), "the key /index.html comes twice");
}

}  // namespace
}  // namespace olvane::serving
