#include "driver/firewall_request.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
