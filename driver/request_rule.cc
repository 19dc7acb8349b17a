/*
 * Puts the path through the same lower-casing and check as NetshArgumentsForRequest, so both
 * refuse the same paths.
 */
#include "driver/request_rule.h"

#include <string>

#include "driver/firewall_request.h"
#include "driver/lower_case.h"

std::optional<FirewallRule> RuleForRequest(const Platform& platform, std::u16string_view path) {
  const std::u16string lower_path = LowerWide(platform, path);
  if (!CanNameAProgram(lower_path)) return std::nullopt;
  return FirewallRuleFor(platform, lower_path);
}
