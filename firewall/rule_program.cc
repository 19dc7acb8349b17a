/*
 * Finds the block rules of one program: ReachOf drops rules that are not outbound blocks, then the
 * rule's path is lower-cased and compared.
 */
#include "firewall/rule_program.h"

#include "driver/lower_case.h"
#include "firewall/rule_reach.h"

bool RuleNamesProgram(const Platform& platform, const FirewallRuleSeen& rule,
                      std::u16string_view lower_path) {
  // Only the rule's side is lower-cased, so lower_path must come in lower-cased; differing lengths
  // give the answer before the platform is called.
  return !rule.application.empty() && rule.application.size() == lower_path.size() &&
         LowerWide(platform, rule.application) == lower_path;
}

std::vector<FirewallRuleSeen> BlockRulesOfProgram(const Platform& platform,
                                                  const std::vector<FirewallRuleSeen>& rules,
                                                  std::u16string_view lower_path) {
  std::vector<FirewallRuleSeen> found;
  for (const FirewallRuleSeen& rule : rules) {
    if (ReachOf(rule) != RuleReach::kNotABlockRule &&
        RuleNamesProgram(platform, rule, lower_path)) {
      found.push_back(rule);
    }
  }
  return found;
}
