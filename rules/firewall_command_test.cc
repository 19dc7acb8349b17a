#include "rules/firewall_command.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "rules/firewall_rule.h"
#include "tests/support/fake_platform.h"

namespace {

std::u16string BlockText(const std::u16string& rule, const std::u16string& path) {
  return u"advfirewall firewall add rule name=\"" + rule + u"\" dir=out action=block program=\"" +
         path + u"\"";
}

struct Case {
  const char* name;
  FakeCodePage code_page;
  std::u16string path;  // lower-cased already
  std::u16string rule;  // digests from an independent MD5
};

// Paths the code page holds keep the names earlier versions gave them (the
// MD5 of their ANSI bytes); any other path is named from its UTF-8. Either
// way the program value is the path itself: no look-alike, no '?'.
const Case kCases[] = {
    {"ASCII", FakeCodePage::k1252, u"c:\\tools\\app.exe",
     u"Vantorel-app.exe-ea8c1eefc61e1ca89fbbafdc7ebbc309"},
    {"held by 1252", FakeCodePage::k1252, u"c:\\école\\été.exe",
     u"Vantorel-été.exe-99c06eccd65958e03a0bab037f83ee0b"},
    {"Ł outside 1252", FakeCodePage::k1252, u"c:\\users\\łukasz\\appdata\\local\\app.exe",
     u"Vantorel-app.exe-889a0d5088f4d7d720ce2f22a827ee86"},
    {"CJK outside 1252", FakeCodePage::k1252, u"c:\\x\\日本.exe",
     u"Vantorel-日本.exe-a1edab4f170766a10c35a7e37cbd6db0"},
    {"other CJK outside 1252", FakeCodePage::k1252, u"c:\\x\\中国.exe",
     u"Vantorel-中国.exe-f4d46cb5699c6a57c6172c37fe308deb"},
    {"fullwidth quotes", FakeCodePage::k1252, u"c:\\downloads\\setup＂＂.exe",
     u"Vantorel-setup＂＂.exe-e9621c1d1a16bec3e5a1e1310ba8bcf4"},
    {"fullwidth backslashes", FakeCodePage::k1252,
     u"c:\\downloads\\..＼..＼windows＼system32＼svchost.exe",
     u"Vantorel-..＼..＼windows＼system32＼svchost.exe-e53c374d49432996395efd2e5395f76d"},
    {"fullwidth letters held by 932", FakeCodePage::k932, u"c:\\x\\ａｐｐ.exe",
     u"Vantorel-ａｐｐ.exe-5486ace354adb4a406f9e68db996f713"},
    {"yen outside 932", FakeCodePage::k932, u"c:\\x\\a¥b.exe",
     u"Vantorel-a¥b.exe-f5c6a0cd1058882b220cb2d2104f1c4f"},
    {"lower-case numeral outside 932", FakeCodePage::k932, u"c:\\x\\ⅰ.exe",
     u"Vantorel-ⅰ.exe-ddba54a22291e0c395efbcb47eae39d6"},
    {"converted without a default, outside 932", FakeCodePage::k932, u"c:\\x\\¬.exe",
     u"Vantorel-¬.exe-eebe26bdcfc3853f2e5632068e77b7eb"},
    // As before: the byte scan stops at the second byte of 表 (0x5C).
    {"second byte a backslash, held by 932", FakeCodePage::k932, u"c:\\x\\表.exe",
     u"Vantorel-.exe-a147d32f4be28755e75c7147601a6712"},
};

TEST(NetshArgumentsFor, NamesAndTextsInEveryCodePage) {
  for (const Case& c : kCases) {
    ResetFake();
    Fake().code_page = c.code_page;
    EXPECT_EQ(NetshArgumentsFor(FakePlatform(), RuleVerb::kBlock, c.path), BlockText(c.rule, c.path))
        << c.name;
    EXPECT_EQ(NetshArgumentsFor(FakePlatform(), RuleVerb::kUnblock, c.path),
              u"advfirewall firewall delete rule name=\"" + c.rule + u"\" program=\"" + c.path + u"\"")
        << c.name;
    // The firewall's view of the rule looks for the name and program of this
    // very text.
    const FirewallRule rule = FirewallRuleFor(FakePlatform(), c.path);
    EXPECT_EQ(rule.name, c.rule) << c.name;
    EXPECT_EQ(rule.program, c.path) << c.name;
  }
}

// No two of these paths share a text, and none shares one with the ASCII
// look-alike a best-fit conversion would have made of it.
TEST(NetshArgumentsFor, LookAlikesNeverCollapse) {
  const struct {
    FakeCodePage code_page;
    std::u16string path;
  } paths[] = {
      {FakeCodePage::k1252, u"c:\\downloads\\setup＂＂.exe"},
      {FakeCodePage::k1252, u"c:\\downloads\\setup.exe"},
      {FakeCodePage::k1252, u"c:\\users\\łukasz\\app.exe"},
      {FakeCodePage::k1252, u"c:\\users\\lukasz\\app.exe"},
      {FakeCodePage::k1252, u"c:\\x\\日本.exe"},
      {FakeCodePage::k1252, u"c:\\x\\中国.exe"},
      {FakeCodePage::k1252, u"c:\\x\\??.exe"},
      {FakeCodePage::k932, u"c:\\x\\ａｐｐ.exe"},
      {FakeCodePage::k932, u"c:\\x\\app.exe"},
      {FakeCodePage::k932, u"c:\\x\\a¥b.exe"},
      {FakeCodePage::k932, u"c:\\x\\a\\b.exe"},
  };
  std::set<std::u16string> texts;
  for (const auto& p : paths) {
    ResetFake();
    Fake().code_page = p.code_page;
    EXPECT_TRUE(texts.insert(NetshArgumentsFor(FakePlatform(), RuleVerb::kBlock, p.path)).second)
        << "a second path gave the same text";
  }
}

}  // namespace
