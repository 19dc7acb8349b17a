#include "worker/firewall_view.h"

#include <algorithm>

#include "driver/request_rule.h"
#include "firewall/rule_program.h"
#include "firewall/rule_reach.h"
#include "firewall/vantorel_rule.h"

std::optional<PathEnd> AlreadyBlocked(const Platform& platform, const ShellPlatform& shell,
                                      std::u16string_view path) {
  const std::optional<FirewallRule> rule = RuleForRequest(platform, path);
  if (!rule) return std::nullopt;
  FirewallRuleSeen seen;
  if (shell.Item(rule->name.c_str(), &seen) < 0) return std::nullopt;
  // Names can collide for crafted paths, and a rule of this name may have
  // been switched off or narrowed since: only one that blocks this very
  // program as netsh's would is proof.
  if (ReachOf(seen) == RuleReach::kBlocksProgram &&
      RuleNamesProgram(platform, seen, rule->program)) {
    return PathEnd::kAlreadyBlocked;
  }
  return std::nullopt;
}

std::optional<std::vector<FirewallRuleSeen>> VantorelBlockRules(const ShellPlatform& shell) {
  std::vector<FirewallRuleSeen> rules;
  if (shell.EnumRules(kVantorelRulePrefix, &rules) < 0) return std::nullopt;
  rules.erase(std::remove_if(rules.begin(), rules.end(),
                             [](const FirewallRuleSeen& rule) { return !IsVantorelRule(rule); }),
              rules.end());
  return rules;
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
