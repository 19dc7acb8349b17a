// The rule a request's netsh text adds or deletes, for the companion, which
// asks the firewall about it and runs netsh side by side, never twice for one
// rule at a time. A file of its own, so that Vantorel.exe, which never asks,
// does not carry it.
#ifndef VANTOREL_DRIVER_REQUEST_RULE_H_
#define VANTOREL_DRIVER_REQUEST_RULE_H_

#include <optional>
#include <string_view>

#include "platform/platform.h"
#include "rules/firewall_rule.h"

// The rule whose add or delete text NetshArgumentsForRequest gives for path:
// its name and program value as netsh gets them; nothing where it gives no
// text.
std::optional<FirewallRule> RuleForRequest(const Platform& platform, std::u16string_view path);

#endif  // VANTOREL_DRIVER_REQUEST_RULE_H_
