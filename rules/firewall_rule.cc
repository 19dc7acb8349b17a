#include "rules/firewall_rule.h"

#include <optional>

#include "rules/ansi_text.h"
#include "rules/rule_name.h"

// The same choice as NetshArgumentsFor: ANSI bytes where the code page holds
// the path exactly, else UTF-16.
FirewallRule FirewallRuleFor(const Platform& platform, std::u16string_view path) {
  if (const std::optional<std::string> bytes = ExactAnsi(platform, path)) {
    return {WidenAnsi(platform, RuleNameFor(*bytes)), WidenAnsi(platform, *bytes)};
  }
  return {RuleNameForUtf16(path), std::u16string(path)};
}
