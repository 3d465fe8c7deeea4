/*
 * Follows an update on Linux through its steps: taking the program out of the package, putting it
 * in place of the running one, and starting it for its self-check. Packages and programs are real
 * files in a scratch folder, with small shell scripts as programs, so that contents, permissions
 * and names can be read back from the disk. The replacement tests pass in their own self-check,
 * and runSelfCheck is tested apart with scripts that end in different ways.
 */
#include "shell/update/linux_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "scratch.h"
#include "shell/update/https.h"
#include "shell/update/installed_check.h"
#include "zip_writer.h"

namespace olvane::update {
namespace {

using namespace std::chrono_literals;
using testing::bytesOf;
using testing::readFile;
using testing::Scratch;
using testing::writeFile;
using testing::writeZip;

// The two differ in their contents, so reading a file back tells which release is there.
const std::string kOldProgram = "#!/bin/sh\necho 0.4.1\n";
const std::string kNewProgram = "#!/bin/sh\necho 0.5.0\n";

// Goes through a file because the writer needs a path. A second call with the same folder writes
// to the same name.
std::vector<std::uint8_t> zipOf(const Scratch& scratch,
                                const std::vector<std::pair<std::string, std::string>>& files) {
  writeZip(scratch / "package.zip", files);
  return bytesOf(readFile(scratch / "package.zip"));
}

TEST(PackageContents, GivesTheProgramAtTheArchivesTopLevel) {
  Scratch scratch;
  auto program = programFromPackage(
      zipOf(scratch, {{"LISEZMOI.txt", "notes"}, {"olvane", kNewProgram}, {"x/olvane", "other"}}),
      kMaxPackageBytes);
  ASSERT_TRUE(program) << program.error();
  EXPECT_EQ(std::string(program->begin(), program->end()), kNewProgram);
}

TEST(PackageContents, RefusesAnArchiveWithoutTheProgram) {
  Scratch scratch;
  // The entry's whole name must be exactly "olvane": a folder before it, a step upwards, an
  // extension or a capital letter each make it another file.
  for (const auto& files : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"bin/olvane", kNewProgram}},
           {{"../olvane", kNewProgram}},
           {{"olvane.exe", kNewProgram}},
           {{"Olvane", kNewProgram}},
       }) {
    auto program = programFromPackage(zipOf(scratch, files), kMaxPackageBytes);
    ASSERT_FALSE(program) << files[0].first;
    EXPECT_EQ(program.error(), kProgramNotInPackage);
  }
  // An archive that cannot be read must fail as well; its text is left open.
  EXPECT_FALSE(programFromPackage(bytesOf("PK\x03\x04 truncated"), kMaxPackageBytes));
}

// One size claimed for the same program, and the text it must fail with.
struct SizeClaimCase {
  const char* what;
  std::uint64_t claim;
  const char* failure;  // none: the program comes out whole
};

// The signature vouches for the archive, not for what its headers claim: a
// claim past the package limit is refused before anything is set aside for it,
// and a claim that does not match the entry's bytes fails the reading.
TEST(PackageContents, HoldsTheProgramsSizeClaimToTheLimitAndToItsBytes) {
  // Longer than one read, so the claim is checked across reads.
  const std::string program = kNewProgram + std::string(150000, '#');
  const std::string larger = "the package's program is larger than the updater accepts (" +
                             std::to_string(kMaxPackageBytes) + " bytes)";
  // The program is 150021 bytes long, so the last two claims are 150022 and 150020. Both are far
  // below the limit and can be refused only by comparing them with what is really read.
  const SizeClaimCase cases[] = {
      {"the truth", program.size(), nullptr},
      {"2^62 bytes", std::uint64_t{1} << 62, larger.c_str()},
      {"4 GiB", 0xfffffffe, larger.c_str()},
      {"one byte past the limit", kMaxPackageBytes + 1, larger.c_str()},
      {"more than it holds", program.size() + 1, kProgramUnreadable},
      {"less than it holds", program.size() - 1, kProgramUnreadable},
  };
  for (const auto& [what, claim, failure] : cases) {
    auto read = programFromPackage(bytesOf(testing::zipClaiming("olvane", program, claim)),
                                   kMaxPackageBytes);
    if (!failure) {
      ASSERT_TRUE(read) << what << ": " << read.error();
      EXPECT_EQ(std::string(read->begin(), read->end()), program) << what;
    } else {
      // The exact text tells a claim refused for its size from one that the reading proved wrong.
      ASSERT_FALSE(read) << what;
      EXPECT_EQ(read.error(), failure) << what;
    }
  }
}

// Starts each test with the old program, executable, alone in a folder of its own.
class Replacing : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(program_, kOldProgram);
    chmod(program_.c_str(), 0755);
  }

  // Appended to the whole name, so that "olvane" gives "olvane.previous" beside it in the same
  // folder.
  std::filesystem::path previous() const { return program_.string() + ".previous"; }
  // Lists the whole folder, so a temporary file left behind by a replacement fails the test.
  // Sorted, because the directory gives its entries in no set order.
  std::vector<std::string> folderNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_.path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Declared before `program_`, whose path is made from it: members are initialised in the order
  // of their declaration.
  Scratch scratch_;
  std::filesystem::path program_ = scratch_ / "olvane";
};

TEST_F(Replacing, PutsTheNewProgramInPlaceAndKeepsThePreviousOne) {
  // Records the paths given to the self-check. It must run once, on the final path and not on a
  // temporary one, at a time when the new contents are already there.
  std::vector<std::filesystem::path> checked;
  auto result =
      replaceProgram(program_, bytesOf(kNewProgram), [&](const auto& path) -> Result<Done> {
        checked.push_back(path);
        if (readFile(path) != kNewProgram) return Failure{"not the new program"};
        return Done{};
      });
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(checked, std::vector{program_});
  EXPECT_EQ(readFile(program_), kNewProgram);
  EXPECT_EQ(readFile(previous()), kOldProgram);
  // The new program was given as plain bytes, so its right to run has to be set by the
  // replacement.
  EXPECT_EQ(access(program_.c_str(), X_OK), 0);
  EXPECT_EQ(access(previous().c_str(), X_OK), 0);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"olvane", "olvane.previous"}));
}

// A self-check that throws (memory running out) has not vouched for the new
// program either.
TEST_F(Replacing, PutsThePreviousProgramBackWhenTheNewOneFailsItsSelfCheck) {
  const std::vector<std::pair<const char*, SelfCheck>> failing = {
      {"refuses", [](const auto&) -> Result<Done> { return Failure{"exited with code 1"}; }},
      {"throws", [](const auto&) -> Result<Done> { throw std::bad_alloc(); }},
  };
  for (const auto& [what, selfCheck] : failing) {
    // Something older is already set aside, and must give way to the program being replaced. After
    // the failure both names hold the old program, which is also where the second case starts
    // from.
    writeFile(previous(), "an older release");
    auto result = replaceProgram(program_, bytesOf(kNewProgram), selfCheck);
    ASSERT_FALSE(result) << what;
    EXPECT_EQ(result.error(), kRolledBack) << what;
    EXPECT_EQ(readFile(program_), kOldProgram) << what;
    EXPECT_EQ(access(program_.c_str(), X_OK), 0) << what;
    EXPECT_EQ(readFile(previous()), kOldProgram) << what;
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"olvane", "olvane.previous"})) << what;
  }
}

// Where the previous program is set aside stands a folder: the failure names the
// step and the system's reason, and leaves the running program as it was.
TEST_F(Replacing, NamesTheStepAndTheSystemsReasonWhenTheNewProgramCannotBePutInPlace) {
  // A file cannot be renamed over a folder, and this one is not empty, so it cannot be removed as
  // an empty one could.
  std::filesystem::create_directories(previous() / "inside");
  auto result = replaceProgram(program_, bytesOf(kNewProgram),
                               [](const auto&) -> Result<Done> { return Done{}; });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), std::string(kNotWritten) + " (mise de côté de la version en place : " +
                                std::strerror(EISDIR) + ").");
  EXPECT_EQ(readFile(program_), kOldProgram);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"olvane", "olvane.previous"}));
}

// A program the player may not replace: the folder belongs to the system. Root
// may write anywhere, so as root the attempt is made by an unprivileged child.
TEST_F(Replacing, SaysInFrenchThatASystemInstallationIsNotItsToReplace) {
  // Shared by both branches below, so that root's child and an ordinary user make the same
  // attempt.
  auto attempt = [&] {
    return replaceProgram(program_, bytesOf(kNewProgram),
                          [](const auto&) -> Result<Done> { return Done{}; });
  };
  // The right to write is taken from the folder, not from the program, because adding and renaming
  // files depends on the folder.
  chmod(scratch_.path().c_str(), 0555);
  if (geteuid() == 0) {
    pid_t child = fork();
    if (child == 0) {
      // The group is dropped before the user: once the process is no longer root, it may not
      // change its group. Code 2 means that the rights could not be dropped, code 1 that the
      // attempt gave another result.
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
      auto result = attempt();
      // _exit leaves without running destructors, so the child does not clean up the scratch
      // folder that the parent still uses.
      _exit(!result && result.error() == std::string(kSystemInstallation) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code means something only if the child exited by itself, so that is checked first.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  } else {
    auto result = attempt();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), kSystemInstallation);
  }
  // Without the right to write, an ordinary user could not empty the scratch folder afterwards.
  chmod(scratch_.path().c_str(), 0755);
  EXPECT_EQ(readFile(program_), kOldProgram);
  EXPECT_EQ(folderNames(), std::vector<std::string>{"olvane"});
}

// Root may write into /usr, but what is there belongs to the package manager.
TEST(SystemInstallation, IsAProgramUnderUsrOrOneThePlayerCannotWrite) {
  Scratch scratch;
  writeFile(scratch / "olvane", kOldProgram);
  // The second path reaches /usr/bin by way of "..". The last has no folder to write into, and so
  // counts as one the player cannot replace.
  for (const auto& [program, system] : std::vector<std::pair<std::filesystem::path, bool>>{
           {"/usr/bin/env", true},
           {"/usr/lib/../bin/env", true},
           {scratch / "olvane", false},
           {scratch / "missing" / "olvane", true},
       }) {
    EXPECT_EQ(isSystemInstallation(program), system) << program;
  }
}

// A script to run as the program, and the text its self-check must give.
struct SelfCheckCase {
  const char* script;
  // Empty for a program that passes.
  std::string failure;
};

TEST(SelfCheckRun, PassesOnlyAProgramThatExitsCleanlyOnItsFlagInTimeAndSaysWhyOthersFail) {
  Scratch scratch;
  const auto program = scratch / "olvane";
  // The first script exits with 3 unless its first argument is the flag, so passing proves that
  // the flag was given. With exec, the sleep takes the shell's place, so it is the very process
  // that has to be stopped at the limit. The last has no "#!" line and is refused by the system
  // when it is started.
  const SelfCheckCase cases[] = {
      {"#!/bin/sh\n[ \"$1\" = --self-check ] && exit 0\nexit 3\n", ""},
      {"#!/bin/sh\nexit 1\n", "the self-check exited with code 1"},
      {"#!/bin/sh\nkill -9 $$\n", "the self-check was ended by signal 9"},
      {"#!/bin/sh\nexec sleep 30\n", "the self-check did not end within 1000 ms"},
      {"not a program", "cannot start " + program.string() + ": Exec format error"},
  };
  for (const auto& [script, failure] : cases) {
    writeFile(program, script);
    chmod(program.c_str(), 0755);
    auto start = std::chrono::steady_clock::now();
    auto checked = runSelfCheck(program, 1s);
    EXPECT_EQ(checked ? "" : checked.error(), failure) << script;
    // Below the 30 seconds of the sleeping script, so waiting for it to end by itself would fail
    // the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s) << script;
  }
  // A missing program is a failed check with the system's reason, just like one that cannot be
  // run.
  auto absent = runSelfCheck(scratch / "absent", 1s);
  ASSERT_FALSE(absent);
  EXPECT_EQ(absent.error(),
            "cannot start " + (scratch / "absent").string() + ": No such file or directory");
}

}  // namespace
}  // namespace olvane::update
