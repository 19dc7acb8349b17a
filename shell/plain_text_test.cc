/*
 * Checks the message helpers by values in and text out, with no fakes: numbers with their nouns,
 * lists inside a sentence, and the names that paths are shown by.
 */
#include "shell/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PlainText, NumbersAndNouns) {
  EXPECT_EQ(Decimal(0), u"0");
  // The largest 32-bit value, which a signed 32-bit step on the way would turn negative.
  EXPECT_EQ(Decimal(4294967295u), u"4294967295");
  EXPECT_EQ(Counted(0, u"item", u"items"), u"0 items");
  EXPECT_EQ(Counted(1, u"item", u"items"), u"1 item");
  EXPECT_EQ(Counted(2, u"item", u"items"), u"2 items");
  EXPECT_EQ(Programs(1), u"1 program");
  // 11 ends in 1 but is plural: the noun goes by the whole count.
  EXPECT_EQ(Programs(11), u"11 programs");
}

TEST(PlainText, JoinedWithAnd) {
  const struct {
    std::vector<std::u16string> parts;
    std::u16string text;
  } cases[] = {
      {{}, u""},
      {{u"domain"}, u"domain"},
      {{u"domain", u"public"}, u"domain and public"},
      {{u"domain", u"private", u"public"}, u"domain, private and public"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinedWithAnd(c.parts), c.text);
}

// Only names that two paths share (in any letter case) get their folder.
TEST(PlainText, ShownNames) {
  const struct {
    const char* name;
    std::vector<std::u16string> paths;
    std::vector<std::u16string> shown;
  } cases[] = {
      {"file names", {u"C:\\Apps\\Tool.exe", u"D:/x/Łódź.exe", u"E:gone.exe", u"bare.exe"},
       {u"Tool.exe", u"Łódź.exe", u"gone.exe", u"bare.exe"}},
      {"a shared name gets its folder",
       {u"C:\\A\\Tool.exe", u"C:\\B\\TOOL.EXE", u"C:\\tool.exe", u"\\\\srv\\share\\tool.exe",
        u"C:\\Other.exe"},
       {u"Tool.exe (in C:\\A)", u"TOOL.EXE (in C:\\B)", u"tool.exe (in C:\\)",
        u"tool.exe (in \\\\srv\\share)", u"Other.exe"}},
      {"no folder to tell it by", {u"app.exe", u"C:\\x\\app.exe"},
       {u"app.exe", u"app.exe (in C:\\x)"}},
      {"no file name", {u"C:\\Folder\\", u"", u" \t"}, {u"C:\\Folder\\", u"", u" \t"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ShownNames(c.paths), c.shown) << c.name;
}

}  // namespace
