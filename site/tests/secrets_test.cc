/*
 * Checks the password and token helpers by their properties, since salts and random bytes leave no
 * exact password hash or token to compare with. The fixture runs initSecrets once before the first
 * test, and each test then works only on values it makes itself.
 */
#include "site/src/secrets.h"

#include <gtest/gtest.h>

#include <set>

namespace olvane::site {
namespace {

class Secrets : public testing::Test {
 protected:
  static void SetUpTestSuite() { initSecrets(); }
};

TEST_F(Secrets, APasswordMatchesOnlyItsOwnArgon2idHash) {
  std::string hash = hashPassword("motdepasse");
  EXPECT_TRUE(hash.starts_with("$argon2id$"));
  EXPECT_EQ(hash.find("motdepasse"), std::string::npos);
  EXPECT_TRUE(verifyPassword(hash, "motdepasse"));
  EXPECT_FALSE(verifyPassword(hash, "motdepass"));
  EXPECT_FALSE(verifyPassword(hash, "Motdepasse"));
  EXPECT_FALSE(verifyPassword("not a hash", "motdepasse"));
}

TEST_F(Secrets, TheSamePasswordHashesDifferentlyEachTime) {
  EXPECT_NE(hashPassword("motdepasse"), hashPassword("motdepasse"));
}

TEST_F(Secrets, TokensAre32RandomBytesInUrlSafeBase64) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    std::string token = newToken();
    // 32 bytes are 256 bits; at 6 bits a character they take 43 characters, the last one partly
    // used and without = padding.
    EXPECT_EQ(token.size(), 43U);
    EXPECT_EQ(
        token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 100U);
}

TEST_F(Secrets, ATokenIsKeptAsAHashThatDoesNotShowIt) {
  std::string token = newToken();
  std::string hash = tokenHash(token);
  EXPECT_EQ(hash.size(), 64U);
  EXPECT_EQ(hash, tokenHash(token));
  EXPECT_NE(hash, tokenHash(newToken()));
  EXPECT_EQ(hash.find(token), std::string::npos);
}

}  // namespace
}  // namespace olvane::site
