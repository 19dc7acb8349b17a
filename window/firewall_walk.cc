/*
 * Turns the platform's rule enumeration into a walk that classifies each rule with ReachOf and
 * visits only those EffectOf gives an effect.
 */
#include "window/firewall_walk.h"

#include <optional>

#include "firewall/rule_program.h"
#include "firewall/rule_reach.h"

namespace {

std::optional<RuleEffect> EffectOf(RuleReach reach) {
  switch (reach) {
    case RuleReach::kBlocksProgram:
      return RuleEffect::kBlocks;
    case RuleReach::kSwitchedOff:
      return RuleEffect::kSwitchedOff;
    case RuleReach::kLimited:
      return RuleEffect::kLimited;
    case RuleReach::kNotABlockRule:
      break;
  }
  return std::nullopt;
}

}  // namespace

RuleWalk FirewallWalk(const ShellPlatform& shell) {
  // The walk holds shell by reference, so shell must outlive it; what EnumRules returns is passed
  // back unchanged as the walk's own result.
  return [&shell](const std::function<void(const ListedRule&)>& visit) {
    return shell.EnumRules(
        RuleChoice{kVantorelRulePrefix, true},
        [&visit](const FirewallRuleSeen& rule) {
          if (const std::optional<RuleEffect> effect = EffectOf(ReachOf(rule))) {
            visit(ListedRule{rule.name, rule.application, *effect, rule});
          }
        },
        [] { return true; });
  };
}
