/*
 * Checks the readers that turn uploaded JSON into a compact record and a summary of its figures.
 * readRecord takes one record, while readUploadBody takes the request body around it and hands
 * back the last save with the small fields beside it. Odd values inside a record count as zero,
 * but text that is not one whole object is refused.
 */
#include "site/src/record_reader.h"

#include <gtest/gtest.h>

#include <limits>

#include "site/src/json_body.h"
#include "site/src/save_summary.h"
#include "site/src/upload_body.h"

namespace olvane::site {
namespace {

using nlohmann::json;

TEST(RecordReader, EachFigureComesFromItsFieldAndAnythingButANumberOfZeroOrMoreCountsZero) {
  struct Case {
    json record;
    json summary;
  };
  const json nothing = {{"earned", 0},   {"thisLife", 0}, {"rep", 0},     {"rebirths", 0},
                        {"trophies", 0}, {"duelsWon", 0}, {"playedAt", 0}};
  // Earned is ever plus total: 1e15 + 2.5e14 gives 1.25e15, and a sum beyond the range of a double
  // stops at its largest value. Trophies count the entries of won that JavaScript holds true: of
  // the nine in the second case, true, 1, "x", {} and [] make 5. An object in place of the array
  // counts none.
  const Case cases[] = {
      {json::object(), nothing},
      {{{"ever", 1e15},
        {"total", 2.5e14},
        {"rep", 42},
        {"lives", 3},
        {"wins", 17},
        {"at", 1.8e12},
        {"won", {true, nullptr, 1, 0, "x", "", false, json::object(), json::array()}},
        {"olvane", 99}},
       {{"earned", 1.25e15},
        {"thisLife", 2.5e14},
        {"rep", 42},
        {"rebirths", 3},
        {"trophies", 5},
        {"duelsWon", 17},
        {"playedAt", 1.8e12}}},
      {{{"ever", -5},
        {"total", "9"},
        {"rep", nullptr},
        {"lives", true},
        {"wins", {1}},
        {"at", -1},
        {"won", {{"a", true}}}},
       nothing},
      {{{"ever", 1.5e308}, {"total", 1e308}},
       {{"earned", std::numeric_limits<double>::max()},
        {"thisLife", 1e308},
        {"rep", 0},
        {"rebirths", 0},
        {"trophies", 0},
        {"duelsWon", 0},
        {"playedAt", 0}}},
      {{{"ever", 10}, {"won", {false, false, true}}},
       {{"earned", 10},
        {"thisLife", 0},
        {"rep", 0},
        {"rebirths", 0},
        {"trophies", 1},
        {"duelsWon", 0},
        {"playedAt", 0}}},
  };
  for (const Case& c : cases) {
    auto read = readRecord(c.record.dump());
    ASSERT_TRUE(read) << c.record;
    // The JSON library compares integers and floating-point numbers by value, so an expected 0
    // also matches 0.0.
    EXPECT_EQ(summaryJson(read->summary), c.summary) << c.record;
  }
}

TEST(RecordReader, AFieldWrittenTwiceCountsAsItsLastAsTheGameReadsIt) {
  // A later value replaces the earlier one even when it is unusable: rep ends at 0, not 5, and won
  // counts 1, not 3.
  auto read = readRecord(
      R"({"rep": 5, "won": [true, true], "rep": "x", "wins": 1, "won": [1], "wins": 2})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->summary.rep, 0);
  EXPECT_EQ(read->summary.trophies, 1);
  EXPECT_EQ(read->summary.duelsWon, 2);
  auto emptied = readRecord(R"({"won": [true, true], "won": {"a": true}})");
  ASSERT_TRUE(emptied);
  EXPECT_EQ(emptied->summary.trophies, 0);
}

TEST(RecordReader, WritesTheRecordBackCompactWithEveryValueAsSent) {
  const std::string sent =
      "{ \"olvane\" : 1.5e300 ,\n \"name\": \"Zo\u00e9 \\\"\\\\ \\n\\u0001\",\t"
      "\"owned\": {\"a\": 10, \"b\": [ ]}, \"won\": [true, null, -0.5, {}],"
      " \"at\": 18446744073709551615, \"n\": -12 }";
  auto read = readRecord(sent);
  ASSERT_TRUE(read);
  // The keys stay in the order sent, where dumping a parsed nlohmann::json would sort them. The
  // large integer is the highest of 64 bits, which a trip through a double would change.
  EXPECT_EQ(read->compact,
            "{\"olvane\":1.5e300,\"name\":\"Zo\u00e9 \\\"\\\\ \\n\\u0001\","
            "\"owned\":{\"a\":10,\"b\":[]},\"won\":[true,null,-0.5,{}],"
            "\"at\":18446744073709551615,\"n\":-12}");
  EXPECT_EQ(nlohmann::json::parse(read->compact), nlohmann::json::parse(sent));
  EXPECT_EQ(read->summary.trophies, 3);
}

TEST(RecordReader, TakesOnlyAWholeObject) {
  for (const char* text : {"[1, 2]", "\"x\"", "5", "null", "{\"a\": 1", "{\"a\": 1} x", ""}) {
    EXPECT_FALSE(readRecord(text)) << text;
  }
}

TEST(UploadBody, KeepsTheLastSaveAndTheSmallFieldsBesideIt) {
  auto body = readUploadBody(
      R"({"save": {"rep": 1}, "x": {"save": {"rep": 9}}, "save": {"rep": 2, "s": {"save": 3}},)"
      R"( "basedOn": 7, "device": [1, {"a": 2}], "other": "y"})");
  ASSERT_TRUE(body);
  ASSERT_TRUE(body->save);
  // Only a save at the top level counts: the one inside x is passed over, and the one inside the
  // kept record is plain data.
  EXPECT_EQ(body->save->compact, R"({"rep":2,"s":{"save":3}})");
  EXPECT_EQ(body->save->summary.rep, 2);
  EXPECT_EQ(body->basedOn, nlohmann::json(7));
  // A field that holds an array or object keeps its kind but not its contents, enough to tell that
  // it is not text.
  EXPECT_EQ(body->device, nlohmann::json::array());

  auto replaced = readUploadBody(R"({"save": {"rep": 1}, "device": null, "save": [1]})");
  ASSERT_TRUE(replaced);
  // The last save is not an object, so there is none, and the earlier one does not come back. The
  // body itself is still valid.
  EXPECT_FALSE(replaced->save);
  // A field sent as null stays distinct from a field not sent, which basedOn shows below.
  EXPECT_EQ(replaced->device, nlohmann::json(nullptr));
  EXPECT_FALSE(replaced->basedOn);
}

TEST(UploadBody, RefusesWhatIsNotAJsonObjectWithTheBodysOwnTexts) {
  EXPECT_EQ(readUploadBody(R"({"save": {})").error(), kInvalidBody);
  EXPECT_EQ(readUploadBody(R"({"save": {}} {})").error(), kInvalidBody);
  // The byte ff cannot occur in UTF-8, so the body is refused even though its brackets match.
  EXPECT_EQ(readUploadBody("{\"save\": {\"a\": \"\xff\"}}").error(), kInvalidBody);
  EXPECT_EQ(readUploadBody(R"([{"save": {}}])").error(), kBodyNotObject);
}

}  // namespace
}  // namespace olvane::site
