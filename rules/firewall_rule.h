// The rule a netsh text names: for the companion, which asks the firewall
// about it and runs netsh side by side, never twice for one rule. A file of
// its own, so that Vantorel.exe, which never asks, does not carry it.
#ifndef VANTOREL_RULES_FIREWALL_RULE_H_
#define VANTOREL_RULES_FIREWALL_RULE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

// The rule that NetshArgumentsFor's text names for a lower-cased path: its
// name and program value exactly as that text gives them to netsh.
struct FirewallRule {
  std::u16string name;
  std::u16string program;
};
FirewallRule FirewallRuleFor(const Platform& platform, std::u16string_view path);

#endif  // VANTOREL_RULES_FIREWALL_RULE_H_
