/*
 * Runs the walk against the fake shell platform, whose state is reached through Shell() and
 * cleared by ResetShell(). Each test resets that state, sets the rules or the result the fake
 * gives, then checks what Walked collects and the code it stores.
 */
#include "window/firewall_walk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"
#include "tests/support/seen_rule.h"

namespace {

// Makes the walk and runs it at once, returning the visited rules in order; the result code goes
// to *result, which must not be null.
std::vector<ListedRule> Walked(std::int32_t* result) {
  std::vector<ListedRule> walked;
  *result = FirewallWalk(FakeShellPlatform())(
      [&walked](const ListedRule& rule) { walked.push_back(rule); });
  return walked;
}

// Vantorel's outbound block rules and every other for a program, each with
// its reach, in the firewall's order.
TEST(FirewallWalk, OutboundBlockRulesWithTheirReach) {
  ResetShell();
  Shell().rules_answer = true;
  FirewallRuleSeen off = SeenRule(u"Vantorel-b.exe-1", u"c:\\b.exe");
  off.enabled = false;
  FirewallRuleSeen one_profile = SeenRule(u"Vantorel-c.exe-2", u"c:\\c.exe");
  one_profile.profiles = kProfilePrivate;
  FirewallRuleSeen ports = SeenRule(u"Vantorel-d.exe-3", u"c:\\d.exe");
  ports.protocol = kRuleProtocolTcp;
  ports.remote_ports = u"443";
  FirewallRuleSeen inbound = SeenRule(u"Vantorel-e.exe-4", u"c:\\e.exe");
  inbound.direction = kRuleDirectionIn;
  FirewallRuleSeen allow = SeenRule(u"Vantorel-f.exe-5", u"c:\\f.exe");
  allow.action = kRuleActionAllow;
  // An empty application path makes this a rule for every program, so the walk passes over it.
  const FirewallRuleSeen every_program = SeenRule(u"Vantorel-g-6", u"");
  Shell().rules = {SeenRule(u"Vantorel-a.exe-0", u"c:\\a.exe"), off, one_profile, ports, inbound,
                   allow, every_program, SeenRule(u"Core Networking", u"c:\\h.exe")};
  // Starts at a value other than the 0 expected, so a result never written fails the check.
  std::int32_t result = -1;
  const std::vector<ListedRule> walked = Walked(&result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Shell().rules_walked, std::vector<std::u16string>{u"Vantorel-|blocks"});
  // Of the eight rules, inbound, allow and every_program are dropped, so walked[3] is ports and
  // walked[4] is the last one listed.
  ASSERT_EQ(walked.size(), 5u);
  EXPECT_EQ(walked[0].name, u"Vantorel-a.exe-0");
  EXPECT_EQ(walked[0].program, u"c:\\a.exe");
  EXPECT_EQ(walked[0].effect, RuleEffect::kBlocks);
  EXPECT_EQ(walked[1].effect, RuleEffect::kSwitchedOff);
  EXPECT_EQ(walked[2].effect, RuleEffect::kLimited);
  EXPECT_EQ(walked[3].program, u"c:\\d.exe");
  EXPECT_EQ(walked[3].effect, RuleEffect::kLimited);
  // Each with every field as read, for what limits it.
  EXPECT_EQ(walked[3].fields.protocol, kRuleProtocolTcp);
  EXPECT_EQ(walked[3].fields.remote_ports, u"443");
  EXPECT_EQ(walked[2].fields.profiles, kProfilePrivate);
  EXPECT_FALSE(walked[1].fields.enabled);
  EXPECT_EQ(walked[4].name, u"Core Networking");
  EXPECT_EQ(walked[4].effect, RuleEffect::kBlocks);
}

TEST(FirewallWalk, TheFirewallsFailureIsTheWalks) {
  ResetShell();  // the fake's firewall cannot tell its rules
  std::int32_t result = 0;
  EXPECT_TRUE(Walked(&result).empty());
  EXPECT_EQ(result, kNotImplementedResult);
  ResetShell();
  Shell().rules_answer = true;
  // The code has its top bit set, so the cast makes it negative, and the walk must hand it back as
  // it is.
  Shell().enum_rules_result = static_cast<std::int32_t>(0x80070005);
  EXPECT_TRUE(Walked(&result).empty());
  EXPECT_EQ(result, static_cast<std::int32_t>(0x80070005));
}

}  // namespace
