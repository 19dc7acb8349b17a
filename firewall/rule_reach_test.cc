/*
 * Checks ReachOf and RuleLimits together against one table. Each case starts from a fresh rule
 * that blocks its program fully, changes it through a function, and states both the expected reach
 * and the expected limit bits. The two are listed apart because neither follows from the other: a
 * rule can have limits and still be reported as switched off, or have none and not be a block
 * rule.
 */
#include "firewall/rule_reach.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// netsh's "add rule name=... dir=out action=block program=..." as the
// firewall reads it back; each case changes one thing.
FirewallRuleSeen NetshBlock() {
  // Fields not set here keep FirewallRuleSeen's defaults. The first case, which changes nothing
  // and expects kBlocksProgram with no limits, pins that those defaults mean enabled, outbound,
  // block and any; the other cases rest on it.
  FirewallRuleSeen rule;
  rule.name = u"Vantorel-tool.exe-c179f4e03976c7d16a344db0dba428c2";
  rule.application = u"c:\\apps\\tool.exe";
  return rule;
}

TEST(ReachOf, EachFieldThatNarrowsOrTurnsOff) {
  using Change = std::function<void(FirewallRuleSeen&)>;
  const struct {
    const char* name;
    // Edits the rule in place, so a case names only the fields it is about.
    Change change;
    RuleReach reach;
    // Compared for exact equality, so a case also fails when its change sets a limit bit that is
    // not listed.
    std::uint32_t limits;
  } cases[] = {
      {"netsh's defaults", [](FirewallRuleSeen&) {}, RuleReach::kBlocksProgram, 0},
      {"the three profiles named", [](FirewallRuleSeen& r) { r.profiles = 0x7; },
       RuleReach::kBlocksProgram, 0},
      {"ports and types given as *",
       [](FirewallRuleSeen& r) { r.local_ports = r.remote_ports = r.icmp_types = u"*"; },
       RuleReach::kBlocksProgram, 0},
      {"interface types in other case", [](FirewallRuleSeen& r) { r.interface_types = u"ALL"; },
       RuleReach::kBlocksProgram, 0},
      {"addresses left empty",
       [](FirewallRuleSeen& r) { r.local_addresses = r.remote_addresses = u""; },
       RuleReach::kBlocksProgram, 0},
      {"switched off", [](FirewallRuleSeen& r) { r.enabled = false; }, RuleReach::kSwitchedOff, 0},
      {"switched off and narrowed",
       [](FirewallRuleSeen& r) {
         r.enabled = false;
         // 0x4 alone lacks two of the three profiles, so RuleLimits reports the profile bit
         // although ReachOf returns kSwitchedOff before asking for limits.
         r.profiles = 0x4;
       },
       RuleReach::kSwitchedOff, kRuleLimitProfiles},
      {"public profile only", [](FirewallRuleSeen& r) { r.profiles = 0x4; }, RuleReach::kLimited,
       kRuleLimitProfiles},
      {"domain and private only", [](FirewallRuleSeen& r) { r.profiles = 0x3; },
       RuleReach::kLimited, kRuleLimitProfiles},
      {"no profile", [](FirewallRuleSeen& r) { r.profiles = 0; }, RuleReach::kLimited,
       kRuleLimitProfiles},
      {"TCP only", [](FirewallRuleSeen& r) { r.protocol = kRuleProtocolTcp; }, RuleReach::kLimited,
       kRuleLimitProtocol},
      {"protocol 0 (HOPOPT)", [](FirewallRuleSeen& r) { r.protocol = 0; }, RuleReach::kLimited,
       kRuleLimitProtocol},
      {"ICMP types named", [](FirewallRuleSeen& r) { r.icmp_types = u"8:*"; }, RuleReach::kLimited,
       kRuleLimitProtocol},
      {"remote addresses", [](FirewallRuleSeen& r) { r.remote_addresses = u"10.0.0.0/8"; },
       RuleReach::kLimited, kRuleLimitAddresses},
      {"local subnet keyword", [](FirewallRuleSeen& r) { r.remote_addresses = u"LocalSubnet"; },
       RuleReach::kLimited, kRuleLimitAddresses},
      {"local addresses", [](FirewallRuleSeen& r) { r.local_addresses = u"192.168.1.2"; },
       RuleReach::kLimited, kRuleLimitAddresses},
      {"remote port 443",
       [](FirewallRuleSeen& r) {
         // TCP differs from kRuleProtocolAny and so sets the protocol bit by itself; the port
         // below adds the second bit, hence two in the expected value.
         r.protocol = kRuleProtocolTcp;
         r.remote_ports = u"443";
       },
       RuleReach::kLimited, kRuleLimitProtocol | kRuleLimitPorts},
      {"local ports", [](FirewallRuleSeen& r) { r.local_ports = u"1024-65535"; },
       RuleReach::kLimited, kRuleLimitPorts},
      {"wireless only", [](FirewallRuleSeen& r) { r.interface_types = u"Wireless"; },
       RuleReach::kLimited, kRuleLimitInterfaces},
      {"a named interface", [](FirewallRuleSeen& r) { r.interfaces = {u"Ethernet 2"}; },
       RuleReach::kLimited, kRuleLimitInterfaces},
      {"a service", [](FirewallRuleSeen& r) { r.service = u"wuauserv"; }, RuleReach::kLimited,
       kRuleLimitService},
      {"services only", [](FirewallRuleSeen& r) { r.service = u"*"; }, RuleReach::kLimited,
       kRuleLimitService},
      {"an app container", [](FirewallRuleSeen& r) { r.package = u"S-1-15-2-1"; },
       RuleReach::kLimited, kRuleLimitPackage},
      {"a package owner", [](FirewallRuleSeen& r) { r.local_user_owner = u"S-1-5-21-1-2-3-1001"; },
       RuleReach::kLimited, kRuleLimitPackage},
      {"local users", [](FirewallRuleSeen& r) { r.local_user_authorized = u"D:(A;;CC;;;BU)"; },
       RuleReach::kLimited, kRuleLimitUsers},
      {"remote users", [](FirewallRuleSeen& r) { r.remote_user_authorized = u"D:(A;;CC;;;WD)"; },
       RuleReach::kLimited, kRuleLimitUsers},
      {"remote machines",
       [](FirewallRuleSeen& r) { r.remote_machine_authorized = u"D:(A;;CC;;;WD)"; },
       RuleReach::kLimited, kRuleLimitUsers},
      {"authenticated only", [](FirewallRuleSeen& r) { r.secure_flags = 1; }, RuleReach::kLimited,
       kRuleLimitSecurity},
      {"inbound", [](FirewallRuleSeen& r) { r.direction = kRuleDirectionIn; },
       RuleReach::kNotABlockRule, 0},
      {"allowing", [](FirewallRuleSeen& r) { r.action = kRuleActionAllow; },
       RuleReach::kNotABlockRule, 0},
      {"every program", [](FirewallRuleSeen& r) { r.application.clear(); },
       RuleReach::kNotABlockRule, 0},
      {"inbound, switched off", [](FirewallRuleSeen& r) {
         r.direction = kRuleDirectionIn;
         // Direction is tested before enabled, so the reach is kNotABlockRule; the limits stay 0
         // because RuleLimits reads neither field.
         r.enabled = false;
       },
       RuleReach::kNotABlockRule, 0},
  };
  for (const auto& c : cases) {
    // A new rule for each case keeps one change from leaking into the next.
    FirewallRuleSeen rule = NetshBlock();
    c.change(rule);
    // The case name in the message tells which row failed, as the loop goes on after a failed
    // EXPECT_EQ.
    EXPECT_EQ(ReachOf(rule), c.reach) << c.name;
    EXPECT_EQ(RuleLimits(rule), c.limits) << c.name;
  }
}

}  // namespace
