// A firewall rule as the platform tables read it, for the tests of every
// folder that asks the firewall.
#ifndef VANTOREL_TESTS_SUPPORT_SEEN_RULE_H_
#define VANTOREL_TESTS_SUPPORT_SEEN_RULE_H_

#include <cstdint>
#include <string>

#include "platform/firewall_rule_seen.h"

// The rule of that name for that program, as netsh's "add rule" makes it
// with that direction and action.
inline FirewallRuleSeen SeenRule(const std::u16string& name, const std::u16string& program,
                                 std::int32_t direction = kRuleDirectionOut,
                                 std::int32_t action = kRuleActionBlock) {
  FirewallRuleSeen rule;
  rule.name = name;
  rule.application = program;
  rule.direction = direction;
  rule.action = action;
  return rule;
}

#endif  // VANTOREL_TESTS_SUPPORT_SEEN_RULE_H_
