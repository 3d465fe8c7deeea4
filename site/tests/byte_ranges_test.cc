#include "site/src/byte_ranges.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::site {
namespace {

TEST(ByteRanges, AFileGivesThePartAskedForOrSaysNoneOfItIsThere) {
  using Kind = ByteRange::Kind;
  struct Case {
    std::string range;
    size_t size;
    ByteRange expected;
  };
  const Case cases[] = {
      {"", 10, {}},
      {"bytes=0-3", 10, {Kind::kPart, 0, 4}},
      {"Bytes = 2-2", 10, {Kind::kPart, 2, 1}},
      {"bytes=4-", 10, {Kind::kPart, 4, 6}},
      {"bytes=5-99999999999999999999999", 10, {Kind::kPart, 5, 5}},
      {"bytes=-3", 10, {Kind::kPart, 7, 3}},
      {"bytes=-30", 10, {Kind::kPart, 0, 10}},
      {"bytes=, 0-3,", 10, {Kind::kPart, 0, 4}},
      // Of several, the one that the file holds; two or more: the whole file.
      {"bytes=20-30, 0-1", 10, {Kind::kPart, 0, 2}},
      {"bytes=0-1,4-5", 10, {}},
      // Another unit, or no unit: no range at all.
      {"items=0-1", 10, {}},
      {"0-1", 10, {}},
      // Past the end, empty, or malformed: 416.
      {"bytes=10-", 10, {Kind::kUnsatisfiable}},
      {"bytes=99999999999999999999999-", 10, {Kind::kUnsatisfiable}},
      {"bytes=-0", 10, {Kind::kUnsatisfiable}},
      {"bytes=0-0", 0, {Kind::kUnsatisfiable}},
      {"bytes=5-1", 10, {Kind::kUnsatisfiable}},
      {"bytes=a-1", 10, {Kind::kUnsatisfiable}},
      {"bytes=1-a", 10, {Kind::kUnsatisfiable}},
      {"bytes=-", 10, {Kind::kUnsatisfiable}},
      {"bytes=3", 10, {Kind::kUnsatisfiable}},
      {"bytes=", 10, {Kind::kUnsatisfiable}},
  };
  for (const auto& c : cases) {
    auto got = chooseRange(c.range, c.size);
    EXPECT_EQ(got.kind, c.expected.kind) << c.range;
    EXPECT_EQ(got.first, c.expected.first) << c.range;
    EXPECT_EQ(got.length, c.expected.length) << c.range;
  }
}

}  // namespace
}  // namespace olvane::site
