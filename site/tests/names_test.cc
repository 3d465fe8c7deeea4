#include "site/src/names.h"

#include <gtest/gtest.h>

namespace olvane::site {
namespace {

TEST(Names, WhatAnAccountNameMayBe) {
  struct Case {
    std::string name;
    bool accepted;
  };
  const Case cases[] = {
      {"alice", true},
      {"Zoé la reine", true},
      {"a/b", true},
      {"<img src=x onerror=alert(1)>", true},
      {"Robert'); DROP TABLE accounts;--", true},
      {"", false},
      {" alice", false},
      {"alice ", false},
      {"a@b.fr", false},
      {"inscription", false},
      {"API", false},
      {"..", false},
      {"tab\there", false},
      {std::string("nul\0l", 5), false},
      {"\xC3\x28", false},
      {std::string(33, 'a'), false},
      {"ééééééééééééééééééééééééééééééé", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(!checkName(c.name).has_value(), c.accepted) << c.name;
  }
}

TEST(Names, EmailsDisplayNamesAndPasswords) {
  EXPECT_FALSE(checkEmail("zoe@example.fr").has_value());
  for (std::string bad : {"zoe", "@example.fr", "zoe@", "zoe@example", "a@b@c.fr", "z o@e.fr"}) {
    EXPECT_TRUE(checkEmail(bad).has_value()) << bad;
  }
  EXPECT_FALSE(checkDisplayName("").has_value());
  EXPECT_TRUE(checkDisplayName(std::string(41, 'x')).has_value());
  EXPECT_TRUE(checkPassword("court").has_value());
  EXPECT_FALSE(checkPassword("assez long").has_value());
  EXPECT_TRUE(checkPassword(std::string(801, 'x')).has_value());
}

}  // namespace
}  // namespace olvane::site
