/*
 * Pins down how a path is cut to its file-name part and which exact rule name follows from it, for
 * byte paths and for UTF-16 paths. The names are written out in full because a block and a later
 * unblock must arrive at the same text; a change to the prefix, the cut or the hashed bytes fails
 * here.
 */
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

// Characters that merely look like a backslash or a colon stay inside the part, since units are
// compared with the ASCII separators only.
TEST(FileNamePart, Utf16UnitsAndOnlyAsciiSeparators) {
  const struct {
    std::u16string path;
    std::u16string part;
  } cases[] = {
      {u"c:\\users\\łukasz\\app.exe", u"app.exe"},
      {u"c:/x/日本.exe", u"日本.exe"},
      {u"c:表.exe", u"表.exe"},
      {u"c:\\downloads\\..＼..＼svchost.exe", u"..＼..＼svchost.exe"},  // U+FF3C is no separator
      {u"c:\\x\\a∶b.exe", u"a∶b.exe"},  // nor is U+2236
      {u"c:\\😀.exe", u"😀.exe"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNamePart(c.path), c.part);
}

TEST(RuleNameFor, PrefixFileNameAndDigestOfTheWholePath) {
  // The first two rows share the file name app.exe and differ only in the folder, so the digest
  // alone separates their names. An empty file-name part leaves two hyphens in a row.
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
    // 42 is 9 units of prefix, 1 hyphen and 32 hexadecimal digits.
    EXPECT_EQ(name.size(), 42 + FileNamePart(c.path).size()) << c.path;
  }
}

// Digests of the UTF-8 bytes, from an independent MD5.
TEST(RuleNameForUtf16, DigestOfTheUtf8Bytes) {
  const struct {
    std::u16string path;
    std::u16string name;
  } cases[] = {
      {u"c:\\users\\łukasz\\appdata\\local\\app.exe",
       u"Vantorel-app.exe-889a0d5088f4d7d720ce2f22a827ee86"},
      {u"c:\\x\\日本.exe", u"Vantorel-日本.exe-a1edab4f170766a10c35a7e37cbd6db0"},
      {u"c:\\x\\中国.exe", u"Vantorel-中国.exe-f4d46cb5699c6a57c6172c37fe308deb"},
      {std::u16string(u"c:\\x\\a") + char16_t(0xD800) + u".exe",  // hashed as U+FFFD
       std::u16string(u"Vantorel-a") + char16_t(0xD800) + u".exe-d6e10763e3bb4f2ee6512424d4937e6f"},
  };
  // In the last row the name keeps the lone surrogate as it is; only the copy that is hashed has
  // it replaced.
  for (const auto& c : cases) EXPECT_EQ(RuleNameForUtf16(c.path), c.name);
}

}  // namespace
