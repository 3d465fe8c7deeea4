/*
 * Checks that sixteen bytes become a twenty-character key, that made keys differ and can stand
 * inside a script literal, and that comparison accepts the exact key only.
 */
#include "shell/host/core/invoke_key.h"

#include <gtest/gtest.h>

#include <set>

namespace olvane::host {
namespace {

TEST(InvokeKey, SixteenBytesAreTwentyZ85Characters) {
  // The Z85 reference vector, twice.
  std::array<uint8_t, 16> bytes = {0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B,
                                   0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(encodeInvokeKey(bytes), "HelloWorldHelloWorld");
  std::array<uint8_t, 16> zeros{};
  EXPECT_EQ(encodeInvokeKey(zeros), "00000000000000000000");
  std::array<uint8_t, 16> ones;
  // Z85 writes each four bytes as one big-endian number in five base-85 digits. Here that number
  // is 4294967295, with digits 82, 23, 54, 12 and 0, which gives %nSc0 four times.
  ones.fill(0xFF);
  EXPECT_EQ(encodeInvokeKey(ones), "%nSc0%nSc0%nSc0%nSc0");
}

TEST(InvokeKey, EachStartMakesAnotherKeyThatFitsAScriptLiteral) {
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    Result<std::string> made = makeInvokeKey();
    ASSERT_TRUE(made);
    const std::string& key = *made;
    ASSERT_EQ(key.size(), kInvokeKeyChars);
    EXPECT_EQ(key.find_first_of("\"'\\`\n"), std::string::npos) << key;
    // A set keeps a repeated key once, so 64 entries at the end prove that no two were equal.
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(InvokeKey, OnlyTheExactKeyIsAccepted) {
  const std::string key = "HelloWorldHelloWorld";
  EXPECT_TRUE(sameInvokeKey(key, "HelloWorldHelloWorld"));
  for (const char* other : {"", "HelloWorldHelloWorl", "HelloWorldHelloWorld ",
                            "helloWorldHelloWorld", "HelloWorldHelloWorlD"}) {
    EXPECT_FALSE(sameInvokeKey(key, other)) << other;
  }
}

}  // namespace
}  // namespace olvane::host
