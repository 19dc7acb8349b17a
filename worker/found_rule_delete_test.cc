#include "worker/found_rule_delete.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

FirewallRuleSeen Rule(const std::u16string& name, const std::u16string& program) {
  FirewallRuleSeen rule;
  rule.name = name;
  rule.application = program;
  return rule;
}

// A rule found in the store is deleted by its own name and program, outbound
// only; text that would change what netsh reads is never put on its line.
TEST(FoundRuleDeleteArguments, ByNameProgramAndDirectionOrNotAtAll) {
  const struct {
    const char* name;
    FirewallRuleSeen rule;
    std::optional<std::u16string> arguments;
  } cases[] = {
      {"as the store holds it", Rule(u"Vantorel-a.exe-0123", u"C:\\Apps\\A.exe"),
       u"advfirewall firewall delete rule name=\"Vantorel-a.exe-0123\" dir=out "
       u"program=\"C:\\Apps\\A.exe\""},
      {"blanks and text outside ASCII", Rule(u"Vantorel-é t.exe-0", u"c:\\program files\\é t.exe"),
       u"advfirewall firewall delete rule name=\"Vantorel-é t.exe-0\" dir=out "
       u"program=\"c:\\program files\\é t.exe\""},
      {"a quote in the name", Rule(u"Vantorel-x\" name=\"all", u"c:\\x.exe"), std::nullopt},
      {"a quote in the program", Rule(u"Vantorel-x", u"c:\\x.exe\" dir=in \"x"), std::nullopt},
      {"a program ending in a backslash", Rule(u"Vantorel-x", u"c:\\x\\"), std::nullopt},
      {"a name ending in a backslash", Rule(u"Vantorel-x\\", u"c:\\x.exe"), std::nullopt},
      {"a line feed in the program", Rule(u"Vantorel-x", u"c:\\x\n.exe"), std::nullopt},
      {"a tab in the name", Rule(u"Vantorel-\tx", u"c:\\x.exe"), std::nullopt},
      {"DEL in the program", Rule(u"Vantorel-x", u"c:\\x\x7F.exe"), std::nullopt},
      {"no program", Rule(u"Vantorel-x", u""), std::nullopt},
      {"no name", Rule(u"", u"c:\\x.exe"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(FoundRuleDeleteArguments(c.rule), c.arguments) << c.name;
}

}  // namespace
