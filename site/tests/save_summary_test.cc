/*
 * Feeds records to summarizeRecord and compares the JSON form of the result with the seven figures
 * expected, so reading the record and naming the figures are checked together.
 */
#include "site/src/save_summary.h"

#include <gtest/gtest.h>

#include <limits>

namespace olvane::site {
namespace {

using nlohmann::json;

TEST(SaveSummary, EachFigureComesFromItsFieldAndAnythingButANumberOfZeroOrMoreCountsZero) {
  struct Case {
    json record;
    json summary;
  };
  const json nothing = {{"earned", 0},   {"thisLife", 0}, {"rep", 0},     {"rebirths", 0},
                        {"trophies", 0}, {"duelsWon", 0}, {"playedAt", 0}};
  // earned is ever plus total: 1e15 + 2.5e14 gives 1.25e15, and a sum past the largest double is
  // held at that value. trophies counts the entries of won that JavaScript takes as true: true, 1,
  // "x", {} and [] make 5. An object in place of the array counts zero.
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
    EXPECT_EQ(summaryJson(summarizeRecord(c.record)), c.summary) << c.record;
  }
}

}  // namespace
}  // namespace olvane::site
