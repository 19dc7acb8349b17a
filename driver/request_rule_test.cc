#include "driver/request_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/firewall_request.h"

#include "tests/support/fake_platform.h"

namespace {

// The rule the firewall is asked about is the one netsh is told to add or
// delete: its name and program appear in that text as they are.
TEST(RuleForRequest, NamesTheRuleOfNetshText) {
  const struct {
    FakeCodePage code_page;
    std::u16string path;
    std::u16string program;
  } cases[] = {
      {FakeCodePage::k1252, u"C:\\Apps\\Tool.EXE", u"c:\\apps\\tool.exe"},
      {FakeCodePage::k1252, u"C:\\Users\\Łukasz\\App.exe", u"c:\\users\\łukasz\\app.exe"},
      {FakeCodePage::k932, u"C:\\X\\ＡＰＰ.exe", u"c:\\x\\ａｐｐ.exe"},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake().code_page = c.code_page;
    const std::optional<FirewallRule> rule = RuleForRequest(FakePlatform(), c.path);
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->program, c.program);
    for (const char16_t* verb : {u"block", u"unblock"}) {
      const std::optional<std::u16string> text =
          NetshArgumentsForRequest(FakePlatform(), verb, c.path);
      ASSERT_TRUE(text.has_value());
      EXPECT_NE(text->find(u" name=\"" + rule->name + u"\" "), std::u16string::npos);
      EXPECT_NE(text->find(u" program=\"" + rule->program + u"\""), std::u16string::npos);
    }
  }
}

TEST(RuleForRequest, NoRuleWhereNetshGetsNoText) {
  ResetFake();
  EXPECT_FALSE(RuleForRequest(FakePlatform(), u"").has_value());
  EXPECT_FALSE(RuleForRequest(FakePlatform(), u" \t").has_value());
  EXPECT_FALSE(RuleForRequest(FakePlatform(), u"C:\\Folder\\").has_value());
}

// The name is the one in the request's own netsh text, for paths named from
// their ANSI bytes and from their UTF-16 alike, whatever their case.
TEST(RuleForRequest, TheNameInTheRequestsTextInEveryCodePage) {
  const struct {
    FakeCodePage code_page;
    std::u16string path;
  } cases[] = {
      {FakeCodePage::k1252, u"C:\\Tools\\App.EXE"},
      {FakeCodePage::k1252, u"C:\\École\\Été.exe"},
      {FakeCodePage::k1252, u"C:\\Users\\Łukasz\\app.exe"},
      {FakeCodePage::k932, u"C:\\x\\ＡＰＰ.exe"},
      {FakeCodePage::k932, u"C:\\x\\a¥b.exe"},
      {FakeCodePage::k932, u"C:\\x\\表.exe"},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake().code_page = c.code_page;
    const std::optional<std::u16string> text =
        NetshArgumentsForRequest(FakePlatform(), u"unblock", c.path);
    ASSERT_TRUE(text.has_value());
    const std::optional<FirewallRule> rule = RuleForRequest(FakePlatform(), c.path);
    ASSERT_TRUE(rule.has_value());
    const std::u16string& name = rule->name;
    EXPECT_EQ(name.rfind(u"Vantorel-", 0), 0u);
    EXPECT_EQ(text->find(u"name=\"" + name + u"\" "), text->find(u"name=\""))
        << "case " << (&c - cases);
  }
}

}  // namespace
