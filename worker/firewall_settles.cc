#include "worker/firewall_settles.h"

#include <algorithm>

#include "firewall/rule_program.h"
#include "texts/messages.h"
#include "worker/firewall_view.h"
#include "worker/found_rule_delete.h"
#include "worker/worker_summary.h"

namespace {

// Every run not settled by the firewall's answer ends cancelled: no netsh
// starts after a cancel.
void Cancel(SettledRuns& settled, const std::vector<NetshRun>& runs) {
  // Answers already given are kept. A run queued for netsh has no answer yet, so it becomes
  // cancelled here, and clearing left below keeps it from starting.
  for (std::size_t n = 0; n < runs.size(); ++n) {
    if (!settled.settled[n]) settled.settled[n] = PathOutcome{runs[n].path, PathEnd::kCancelled, 0};
  }
  settled.left.clear();
  settled.owner.clear();
  settled.cancelled = true;
}

void SettleBlocks(const Platform& platform, const ShellPlatform& shell,
                  const WorkerPlatform& worker, const std::vector<NetshRun>& runs,
                  SettledRuns& settled) {
  const Messages messages = MessagesFor(shell);
  for (std::size_t n = 0; n < runs.size(); ++n) {
    if (worker.HasUserCancelled()) {
      Cancel(settled, runs);
      return;
    }
    worker.SetLine(2, ProgressCount(messages, n, runs.size()).c_str());
    worker.SetLine(3, runs[n].path.c_str());
    if (const std::optional<PathEnd> holds = AlreadyBlocked(platform, shell, runs[n].path)) {
      settled.settled[n] = PathOutcome{runs[n].path, *holds, 0};
    } else {
      settled.left.push_back(runs[n]);
      settled.owner.push_back(n);
    }
    ShowSteps(worker, n + 1, runs.size());
    worker.Heartbeat();  // each answer is a step: a long selection is no stall
  }
}

// The outcome that stands for a rule the worker leaves in place: one of
// Vantorel's it cannot name to netsh first, else another's that blocks.
PathOutcome Kept(const std::u16string& path, PathEnd end, const std::u16string& rule) {
  PathOutcome kept{path, end, 0, 0};
  kept.rule = rule;
  return kept;
}

void SettleRestores(const Platform& platform, const ShellPlatform& shell,
                    const WorkerPlatform& worker, const ItemPlatform& items,
                    const std::vector<NetshRun>& runs, SettledRuns& settled) {
  bool cancelled = worker.HasUserCancelled();
  std::optional<BlockRulesRead> rules;
  if (!cancelled) rules = ReadBlockRules(platform, shell, worker, &cancelled);
  if (cancelled) {
    Cancel(settled, runs);
    return;
  }
  if (!rules) {  // the firewall cannot tell: netsh deletes by the rule's name
    for (std::size_t n = 0; n < runs.size(); ++n) {
      settled.left.push_back(runs[n]);
      settled.owner.push_back(n);
    }
    return;
  }
  const Messages messages = MessagesFor(shell);
  for (std::size_t n = 0; n < runs.size(); ++n) {
    const std::u16string& path = runs[n].path;
    worker.SetLine(2, ProgressCount(messages, n, runs.size()).c_str());
    worker.SetLine(3, path.c_str());
    const std::vector<FirewallRuleSeen> ours =
        BlockRulesOfProgram(platform, items, rules->vantorel, path);
    const std::vector<FirewallRuleSeen> others =
        BlockRulesOfProgram(platform, items, rules->others, path);
    std::vector<std::u16string> names;  // each name once
    for (const FirewallRuleSeen& rule : ours) {
      if (std::find(names.begin(), names.end(), rule.name) != names.end()) continue;
      names.push_back(rule.name);
      if (std::optional<std::u16string> arguments = FoundRuleDeleteArguments(rule)) {
        settled.left.push_back(NetshRun{path, std::move(*arguments), rule.name, true});
        settled.owner.push_back(n);
      } else if (!settled.kept[n]) {
        settled.kept[n] = Kept(path, PathEnd::kRuleLeft, rule.name);
      }
    }
    // Another's rule goes on blocking it, whatever becomes of Vantorel's.
    if (!settled.kept[n] && !others.empty()) {
      settled.kept[n] = Kept(path, PathEnd::kBlockedByOther, others.front().name);
    }
    const bool runs_netsh = !settled.owner.empty() && settled.owner.back() == n;
    if (!runs_netsh) {
      settled.settled[n] =
          settled.kept[n] ? *settled.kept[n] : PathOutcome{path, PathEnd::kWasNotBlocked, 0};
    }
    ShowSteps(worker, n + 1, runs.size());
    worker.Heartbeat();  // each program is a step: a long selection is no stall
  }
}

}  // namespace

SettledRuns SettleRuns(const Platform& platform, const ShellPlatform& shell,
                       const WorkerPlatform& worker, const ItemPlatform& items, RuleVerb verb,
                       const std::vector<NetshRun>& runs) {
  SettledRuns settled;
  settled.settled.resize(runs.size());
  settled.kept.resize(runs.size());
  if (verb == RuleVerb::kBlock) {
    SettleBlocks(platform, shell, worker, runs, settled);
  } else {
    SettleRestores(platform, shell, worker, items, runs, settled);
  }
  return settled;
}

std::vector<PathOutcome> OutcomesOfRuns(const std::vector<NetshRun>& runs,
                                        const SettledRuns& settled,
                                        const std::vector<PathOutcome>& ran) {
  std::vector<PathOutcome> outcomes;
  outcomes.reserve(runs.size());
  for (std::size_t n = 0; n < runs.size(); ++n) {
    outcomes.push_back(settled.settled[n] ? *settled.settled[n]
                                          : PathOutcome{runs[n].path, PathEnd::kDone, 0});
  }
  for (std::size_t at = 0; at < ran.size() && at < settled.owner.size(); ++at) {
    PathOutcome& outcome = outcomes[settled.owner[at]];
    if (Succeeded(outcome.end) && !Succeeded(ran[at].end)) {
      outcome = ran[at];
      outcome.rule_seen = settled.left[at].found;
    }
  }
  for (std::size_t n = 0; n < runs.size() && n < settled.kept.size(); ++n) {
    if (Succeeded(outcomes[n].end) && settled.kept[n]) outcomes[n] = *settled.kept[n];
  }
  return outcomes;
}
