/*
 * Checks which account names, emails, display names and passwords are accepted, through tables of
 * good and bad values.
 */
#include "site/src/names.h"

#include <gtest/gtest.h>

namespace olvane::site {
namespace {

TEST(Names, WhatAnAccountNameMayBe) {
  struct Case {
    std::string name;
    bool accepted;
  };
  // Markup, quotes and slashes are accepted in a name, so code that prints or stores one has to
  // escape it. The accented name at the end takes more bytes than the refused 33 letters, so
  // length is not counted in bytes.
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
    EXPECT_EQ(checkName(c.name).ok(), c.accepted) << c.name;
  }
}

TEST(Names, EmailsDisplayNamesAndPasswords) {
  EXPECT_TRUE(checkEmail("zoe@example.fr").ok());
  for (std::string bad : {"zoe", "@example.fr", "zoe@", "zoe@example", "a@b@c.fr", "z o@e.fr"}) {
    EXPECT_FALSE(checkEmail(bad).ok()) << bad;
  }
  // A display name may be empty, unlike an account name.
  EXPECT_TRUE(checkDisplayName("").ok());
  EXPECT_FALSE(checkDisplayName(std::string(41, 'x')).ok());
  EXPECT_FALSE(checkPassword("court").ok());
  EXPECT_TRUE(checkPassword("assez long").ok());
  EXPECT_FALSE(checkPassword(std::string(801, 'x')).ok());
}

}  // namespace
}  // namespace olvane::site
