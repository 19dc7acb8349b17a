#include "driver/request_rule_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/firewall_request.h"
#include "tests/support/fake_platform.h"

namespace {

// The name is the one in the request's own netsh text, for paths named from
// their ANSI bytes and from their UTF-16 alike, whatever their case.
TEST(RuleNameForRequest, TheNameInTheRequestsText) {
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
    const std::u16string name = RuleNameForRequest(FakePlatform(), c.path);
    EXPECT_EQ(name.rfind(u"Vantorel-", 0), 0u);
    EXPECT_EQ(text->find(u"name=\"" + name + u"\" "), text->find(u"name=\""))
        << "case " << (&c - cases);
  }
}

}  // namespace
