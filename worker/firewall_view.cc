#include "worker/firewall_view.h"

#include <utility>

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

std::optional<BlockRulesRead> ReadBlockRules(const Platform& platform, const ShellPlatform& shell,
                                             const WorkerPlatform& worker, bool* cancelled) {
  *cancelled = false;
  std::vector<FirewallRuleSeen> ours;
  std::vector<FirewallRuleSeen> others;
  const std::int32_t result = shell.EnumRules(
      RuleChoice{kVantorelRulePrefix, true},
      [&](const FirewallRuleSeen& rule) {
        if (IsVantorelRule(rule)) {
          ours.push_back(rule);
        } else if (rule.enabled && rule.direction == kRuleDirectionOut &&
                   rule.action == kRuleActionBlock && !rule.application.empty()) {
          others.push_back(rule);
        }
      },
      [&]() {
        worker.Heartbeat();  // a long walk is no stall
        *cancelled = worker.HasUserCancelled();
        return !*cancelled;
      });
  if (result < 0) return std::nullopt;
  return BlockRulesRead{IndexProgramRules(platform, std::move(ours)),
                        IndexProgramRules(platform, std::move(others))};
}
