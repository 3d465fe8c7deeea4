// Signatures made by the real minisign tool at test time, with keys made for the
// test only.
#include "shell/update/minisign.h"

#include <gtest/gtest.h>

#include "scratch.h"

namespace olvane::update {
namespace {

using testing::base64;
using testing::bytesOf;
using testing::readFile;
using testing::run;
using testing::Scratch;
using testing::writeFile;

// The tests share one scratch folder that holds both key pairs and the package. Each test signs at
// run time and hands the signature to verify(), which checks it against the release key. Signing
// writes to the same package.sig every time, so a test that reads that file directly gets the
// latest signature.
class Signatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new Scratch();
    // The -W option makes keys without a password, so signing needs no prompt. Only "release" is
    // the key verify() checks against; "stranger" exists to make signatures that are sound under
    // the wrong key.
    for (const char* name : {"release", "stranger"})
      run("minisign -G -W -p " + path(name + std::string(".pub")) + " -s " +
          path(name + std::string(".key")));
    writeFile(*scratch_ / "package.zip", kPackage);
  }
  static void TearDownTestSuite() { delete scratch_; }

  static std::string path(const std::string& name) { return (*scratch_ / name).string(); }

  // The base64 of a signature file over `package.zip`; `options` go to minisign -S.
  static std::string sign(const std::string& key, const std::string& options) {
    // run() throws when minisign fails, so a failed signing cannot pass off the package.sig of an
    // earlier call as its own.
    run("minisign -S -s " + path(key + ".key") + " -m " + path("package.zip") + " -x " +
        path("package.sig") + " " + options);
    return base64(readFile(path("package.sig")));
  }

  static std::string releaseKey() { return base64(readFile(path("release.pub"))); }

  static Result<Done> verify(const std::string& package, const std::string& signature,
                             const std::string& announced = "0.5.0") {
    return verifyPackage(bytesOf(package), releaseKey(), signature, announced);
  }

  static constexpr const char* kPackage = "PK\x03\x04 the new release of the game";
  static Scratch* scratch_;
};

Scratch* Signatures::scratch_ = nullptr;

// With -l minisign signs the file itself instead of its hash. Both kinds must be accepted.
TEST_F(Signatures, AcceptsAPackageSignedWithTheReleaseKey) {
  auto prehashed = verify(kPackage, sign("release", "-t 'version:0.5.0'"));
  EXPECT_TRUE(prehashed) << prehashed.error();
  auto legacy = verify(kPackage, sign("release", "-l -t 'version:0.5.0'"));
  EXPECT_TRUE(legacy) << legacy.error();
}

TEST_F(Signatures, RefusesAPackageWithOneByteChanged) {
  std::string tampered = kPackage;
  // Turns the "e" of "new" into "d" and keeps the length, so only the content differs from what
  // was signed.
  tampered[10] ^= 1;
  for (const char* options : {"", "-l"}) {
    auto result = verify(tampered, sign("release", options));
    ASSERT_FALSE(result) << options;
    // These signatures carry no version either, yet the expected error is the failed verification:
    // the signature is judged before the version.
    EXPECT_EQ(result.error(), kVerificationFailed) << options;
  }
}

TEST_F(Signatures, RefusesASignatureFromAnotherKey) {
  // The package is intact and the signature is valid under its own key, so this failure has an
  // error of its own, apart from kVerificationFailed.
  auto result = verify(kPackage, sign("stranger", ""));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kOtherKey);
}

TEST_F(Signatures, RefusesAnEditedTrustedComment) {
  sign("release", "-t 'version:0.5.0'");
  std::string file = readFile(path("package.sig"));
  auto at = file.find("version:0.5.0");
  // Both texts are 13 characters long, and 0.5.1 is also what the call below announces. The
  // versions therefore agree, and only the signature over the trusted comment can expose the edit.
  file.replace(at, 13, "version:0.5.1");
  auto result = verify(kPackage, base64(file), "0.5.1");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kVerificationFailed);
}

struct TrustedCommentCase {
  const char* options;  // for minisign -S
  const char* announced;
  // A view, so the text behind it, such as otherVersion below, must outlive the table.
  std::string_view failure;  // empty: accepted
};

// The trusted comment must name the version it was signed for, and that must
// be the announced one: otherwise a package the release key once signed could
// be offered again as any newer release.
TEST_F(Signatures, HoldsTheSignedVersionToTheAnnouncedOne) {
  const std::string otherVersion =
      "The update was signed for version 0.5.1 but the update endpoint announced version 0.5.0. "
      "The endpoint response may have been tampered with to force installing a different "
      "release.";
  // Fields are separated by tabs and may come in any order. A "v" before the version is ignored,
  // while the field name must match whole: "versions" does not count as "version".
  const TrustedCommentCase cases[] = {
      {"-t 'version:0.5.0\tfile:p.zip'", "0.5.0", ""},
      {"-t 'file:p.zip\tversion:v0.5.0'", "0.5.0", ""},
      {"-t 'timestamp:1\tversion:0.5.1'", "0.5.0", otherVersion},
      {"-t 'timestamp:1765000000\tfile:p.zip'", "0.5.0", kNoSignedVersion},
      {"", "0.5.0", kNoSignedVersion},  // minisign's own comment: timestamp and file name
      {"-t 'versions:0.5.0'", "0.5.0", kNoSignedVersion},
  };
  for (const auto& [options, announced, failure] : cases) {
    auto result = verify(kPackage, sign("release", options), announced);
    if (failure.empty()) {
      EXPECT_TRUE(result) << options << ": " << result.error();
    } else {
      ASSERT_FALSE(result) << options;
      EXPECT_EQ(result.error(), failure) << options;
    }
  }
}

TEST_F(Signatures, RefusesASignatureThatIsNotBase64) {
  // The last entry is proper base64, but what it decodes to stops after one line; it gets the same
  // error as text that cannot be decoded.
  for (const std::string& signature :
       {std::string("untrusted comment: not encoded"), std::string("@@@@"), std::string(""),
        base64("untrusted comment: only one line\n")}) {
    auto result = verify(kPackage, signature);
    ASSERT_FALSE(result) << signature;
    EXPECT_EQ(result.error(), kSignatureNotBase64) << signature;
  }
}

}  // namespace
}  // namespace olvane::update
