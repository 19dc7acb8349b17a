#include "worker/found_rule_delete.h"
#include "tests/support/seen_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A rule found in the store is deleted by its own name and program, outbound
// only; text that would change what netsh reads is never put on its line.
TEST(FoundRuleDeleteArguments, ByNameProgramAndDirectionOrNotAtAll) {
  const struct {
    const char* name;
    FirewallRuleSeen rule;
    std::optional<std::u16string> arguments;
  } cases[] = {
      {"as the store holds it", SeenRule(u"Vantorel-a.exe-0123", u"C:\\Apps\\A.exe"),
       u"advfirewall firewall delete rule name=\"Vantorel-a.exe-0123\" dir=out "
       u"program=\"C:\\Apps\\A.exe\""},
      {"blanks and text outside ASCII", SeenRule(u"Vantorel-é t.exe-0", u"c:\\program files\\é t.exe"),
       u"advfirewall firewall delete rule name=\"Vantorel-é t.exe-0\" dir=out "
       u"program=\"c:\\program files\\é t.exe\""},
      {"a quote in the name", SeenRule(u"Vantorel-x\" name=\"all", u"c:\\x.exe"), std::nullopt},
      {"a quote in the program", SeenRule(u"Vantorel-x", u"c:\\x.exe\" dir=in \"x"), std::nullopt},
      {"a program ending in a backslash", SeenRule(u"Vantorel-x", u"c:\\x\\"), std::nullopt},
      {"a name ending in a backslash", SeenRule(u"Vantorel-x\\", u"c:\\x.exe"), std::nullopt},
      {"a line feed in the program", SeenRule(u"Vantorel-x", u"c:\\x\n.exe"), std::nullopt},
      {"a tab in the name", SeenRule(u"Vantorel-\tx", u"c:\\x.exe"), std::nullopt},
      {"DEL in the program", SeenRule(u"Vantorel-x", u"c:\\x\x7F.exe"), std::nullopt},
      {"no program", SeenRule(u"Vantorel-x", u""), std::nullopt},
      {"no name", SeenRule(u"", u"c:\\x.exe"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FoundRuleDeleteArguments(c.rule), c.arguments) << c.name;
}

}  // namespace
