// The reduction of a request to the path of the resource it names.
#include "shell/serving/request_path.h"

#include <gtest/gtest.h>

#include <string>

namespace olvane::serving {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(RequestPath, ReducesARequestToTheNameLookedUp) {
  const TextCase cases[] = {
      {"", "index.html"},
      {"/", "index.html"},
      {"?x#y", "index.html"},
      {"olvane://app", "index.html"},
      {"olvane://app/", "index.html"},
      {"olvane://app?x", "index.html"},
      {"/index.html?x", "index.html"},
      {"/fonds/", "fonds"},
      {"/fonds//", "fonds/"},  // one "/" only
      {"//", ""},              // not empty until its leading "/" goes
      {"fonds/3.mp4", "fonds/3.mp4"},
      {"/fonds/LISEZM%4FI.txt", "fonds/LISEZMOI.txt"},
      {"/a%3Fb?c", "a?b"},  // an encoded "?" is part of the name
      {"/a%23b#c", "a#b"},
      {"/%2F", ""},  // decoded "/" is dropped as the trailing one
      {"/%E9t%E9", "\uFFFDt\uFFFD"},
      {"/100%", "100%"},      // a stray "%" is kept as written
      {"/%41%zz", "%41%zz"},  // and so is the rest of the path
      {"/%C3%zz\xC3", "%C3%zz\uFFFD"},
      {"olvane://app/fonds/LISEZMOI.txt", "fonds/LISEZMOI.txt"},
      {"olvane://application/x", "olvane://application/x"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(requestPath(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace olvane::serving
