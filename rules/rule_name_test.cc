#include "rules/rule_name.h"

#include <gtest/gtest.h>

namespace {

TEST(FileNamePart, TakesWhatFollowsTheLastSeparator) {
  const struct {
    const char* path;
    const char* part;
  } cases[] = {
      {"c:\\tools\\app.exe", "app.exe"},
      {"app.exe", "app.exe"},
      {"c:app.exe", "app.exe"},
      {"c:/x/app.exe", "app.exe"},
      {"\\\\server\\share\\dir/sub\\app.exe", "app.exe"},
      {"c:\\tools\\", ""},
      {"c:", ""},
      {"", ""},
      // A trail byte that equals a backslash counts as one (single bytes only).
      {"c:\\\x83\\x.exe", "x.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.path), c.part) << c.path;
}

TEST(RuleNameFor, PrefixFileNameAndDigestOfTheWholePath) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"c:\\tools\\app.exe", "Vantorel-app.exe-ea8c1eefc61e1ca89fbbafdc7ebbc309"},
      {"d:\\other\\app.exe", "Vantorel-app.exe-01226b5c83015515917ff516b46af546"},
      {"c:\\tools\\", "Vantorel--178ac40a80d3744dd7d4bf5972293fa4"},
      {"", "Vantorel--d41d8cd98f00b204e9800998ecf8427e"},
      {"c:\\caf\xe9\\\xe9t\xe9.exe", "Vantorel-\xe9t\xe9.exe-12f25e3a7d21e08df373644e5b14dd7e"},
  };
  for (const auto& c : cases) {
    const std::string name = RuleNameFor(c.path);
    EXPECT_EQ(name, c.name) << c.path;
    EXPECT_EQ(name.size(), 42 + FileNamePart(c.path).size()) << c.path;
  }
}

}  // namespace
