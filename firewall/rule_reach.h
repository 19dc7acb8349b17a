// How far one firewall rule keeps its program off the network: the part of
// a rule's fields that decides whether it blocks the program's every
// outbound connection, as Windows' documentation of INetFwRule, INetFwRule2
// and INetFwRule3 describes the values that mean "any".
#ifndef VANTOREL_FIREWALL_RULE_REACH_H_
#define VANTOREL_FIREWALL_RULE_REACH_H_

#include <cstdint>

#include "platform/firewall_rule_seen.h"

enum class RuleReach {
  kBlocksProgram,  // an enabled outbound block rule for one program, in every profile, for
                   // every protocol, address, port and interface, with no other condition
  kSwitchedOff,    // an outbound block rule for one program that is disabled
  kLimited,        // an enabled outbound block rule for one program that covers only part
                   // of its traffic (see RuleLimits)
  kNotABlockRule,  // inbound, allowing, or for every program (no ApplicationName)
};

// What keeps an outbound block rule from covering all of its program's
// traffic: kRuleLimit* bits, 0 when nothing does.
enum RuleLimit : std::uint32_t {
  kRuleLimitProfiles = 1U << 0,    // not every profile (domain, private and public)
  kRuleLimitProtocol = 1U << 1,    // one protocol, or ICMP types, only
  kRuleLimitAddresses = 1U << 2,   // some local or remote addresses only
  kRuleLimitPorts = 1U << 3,       // some local or remote ports only
  kRuleLimitInterfaces = 1U << 4,  // some interface types or named interfaces only
  kRuleLimitService = 1U << 5,     // one service, or services only
  kRuleLimitPackage = 1U << 6,     // one app container (package), or its owner
  kRuleLimitUsers = 1U << 7,       // some local or remote users or machines only
  kRuleLimitSecurity = 1U << 8,    // authenticated or encrypted connections only
};

// The kRuleLimit* bits of rule, whatever its direction and action.
std::uint32_t RuleLimits(const FirewallRuleSeen& rule);

// The reach of rule over its own program (its ApplicationName). A disabled
// rule is kSwitchedOff whatever its limits.
RuleReach ReachOf(const FirewallRuleSeen& rule);

#endif  // VANTOREL_FIREWALL_RULE_REACH_H_
