/*
 * Builds the netsh text for a rule from the path's ANSI bytes where ExactAnsi gives them, else
 * from its UTF-16.
 */
#include "rules/firewall_command.h"

#include <optional>

#include "rules/ansi_text.h"
#include "rules/netsh_arguments.h"
#include "rules/rule_name.h"

std::u16string NetshArgumentsFor(const Platform& platform, RuleVerb verb, std::u16string_view path) {
  if (const std::optional<std::string> bytes = ExactAnsi(platform, path)) {
    // Name and program value come from the same bytes and are widened together, so both reach
    // netsh through one conversion.
    const std::string rule_name = RuleNameFor(*bytes);
    return WidenAnsi(platform, verb == RuleVerb::kBlock ? BlockArguments(rule_name, *bytes)
                                                        : UnblockArguments(rule_name, *bytes));
  }
  const std::u16string rule_name = RuleNameForUtf16(path);
  return verb == RuleVerb::kBlock ? BlockArguments(rule_name, path)
                                  : UnblockArguments(rule_name, path);
}
