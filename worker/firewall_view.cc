#include "worker/firewall_view.h"

#include "driver/lower_case.h"
#include "driver/request_rule.h"

std::optional<PathEnd> StateAlreadyHolds(const Platform& platform, const ShellPlatform& shell,
                                         RuleVerb verb, std::u16string_view path) {
  const std::optional<FirewallRule> rule = RuleForRequest(platform, path);
  if (!rule) return std::nullopt;
  FirewallRuleSeen seen;
  const std::int32_t result = shell.Item(rule->name.c_str(), &seen);
  if (verb == RuleVerb::kUnblock) {
    if (result == kNotFoundResult) return PathEnd::kWasNotBlocked;
    return std::nullopt;
  }
  // Names can collide for crafted paths: only a rule for this very program
  // that blocks its outbound traffic is the one netsh would add.
  if (result >= 0 && seen.direction == kRuleDirectionOut && seen.action == kRuleActionBlock &&
      LowerWide(platform, seen.application) == rule->program) {
    return PathEnd::kAlreadyBlocked;
  }
  return std::nullopt;
}

std::int32_t ProfilesWithFirewallOff(const ShellPlatform& shell) {
  std::int32_t in_use = 0;
  if (shell.get_CurrentProfileTypes(&in_use) < 0) return 0;
  std::int32_t off = 0;
  for (const std::int32_t profile : {kProfileDomain, kProfilePrivate, kProfilePublic}) {
    bool enabled = true;
    if ((in_use & profile) != 0 && shell.get_FirewallEnabled(profile, &enabled) >= 0 && !enabled) {
      off |= profile;
    }
  }
  return off;
}
