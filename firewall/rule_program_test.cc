/*
 * Tests the path match alone, then the filter built on it, with the fake platform doing the
 * lower-casing and Rule() supplying the rules.
 */
#include "firewall/rule_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_platform.h"

namespace {

// Leaves the other fields at their defaults; the filter test needs these to make an outbound block
// rule, since it expects an unchanged Rule() to be found.
FirewallRuleSeen Rule(const std::u16string& name, const std::u16string& program) {
  FirewallRuleSeen rule;
  rule.name = name;
  rule.application = program;
  return rule;
}

TEST(RuleNamesProgram, LowerCasedUnitForUnit) {
  const struct {
    const char* name;
    std::u16string application;
    bool names;
  } cases[] = {
      {"the same", u"c:\\apps\\tool.exe", true},
      {"other letter case", u"C:\\APPS\\Tool.EXE", true},
      {"another program", u"c:\\apps\\tool2.exe", false},
      {"a prefix of it", u"c:\\apps\\tool", false},
      {"none", u"", false},
  };
  for (const auto& c : cases) {
    ResetFake();
    // c:\apps\tool2.exe has 17 units against 16, so the length alone tells it apart.
    EXPECT_EQ(RuleNamesProgram(FakePlatform(), Rule(u"R", c.application), u"c:\\apps\\tool.exe"),
              c.names)
        << c.name;
  }
}

TEST(BlockRulesOfProgram, EveryOutboundBlockRuleOfThatProgramInOrder) {
  ResetFake();
  // Mixed case here, so the rule is found only if lower-casing also maps É to é; being disabled
  // must not drop it.
  FirewallRuleSeen off = Rule(u"Vantorel-été.exe-utf8", u"C:\\École\\Été.exe");
  off.enabled = false;
  FirewallRuleSeen inbound = Rule(u"Vantorel-été.exe-in", u"c:\\école\\été.exe");
  inbound.direction = kRuleDirectionIn;
  FirewallRuleSeen allow = Rule(u"Vantorel-été.exe-allow", u"c:\\école\\été.exe");
  allow.action = kRuleActionAllow;
  FirewallRuleSeen narrow = Rule(u"Vantorel-été.exe-port", u"c:\\école\\été.exe");
  narrow.remote_ports = u"80";
  const std::vector<FirewallRuleSeen> rules = {
      Rule(u"Vantorel-été.exe-1252", u"c:\\école\\été.exe"), inbound, allow,
      Rule(u"Vantorel-other.exe-1", u"c:\\école\\other.exe"), off, narrow};
  std::vector<std::u16string> names;
  for (const FirewallRuleSeen& rule : BlockRulesOfProgram(FakePlatform(), rules,
                                                          u"c:\\école\\été.exe")) {
    names.push_back(rule.name);
  }
  // inbound and allow match the path but not the kind, the other.exe rule the kind but not the
  // path.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Vantorel-été.exe-1252", u"Vantorel-été.exe-utf8",
                                                u"Vantorel-été.exe-port"}));
}

}  // namespace
