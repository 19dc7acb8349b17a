/*
 * Carries out one block or unblock command path by path and tells the result in a single box. Each
 * path is turned into netsh arguments, and netsh runs only if the wanted state does not hold
 * already; a path that fails is noted and the next one is still tried. Refused paths head the list
 * and never count as done, so one of them is enough to rule out full success.
 */
#include "shell/worker.h"

#include <optional>
#include <string>
#include <vector>

#include "driver/firewall_request.h"
#include "shell/firewall_view.h"
#include "shell/local_rules_policy.h"
#include "shell/netsh_waited.h"
#include "shell/worker_summary.h"

WorkerStatus RunWorker(const Platform& platform, const ShellPlatform& shell,
                       const WorkerCommand& command) {
  const RuleVerb verb = command.verb == u"block" ? RuleVerb::kBlock : RuleVerb::kUnblock;
  WorkerReport report;
  report.verb = verb;
  std::vector<PathOutcome>& outcomes = report.outcomes;
  outcomes.reserve(command.refused.size() + command.paths.size());
  outcomes = command.refused;
  std::size_t done = 0;
  for (const std::u16string& path : command.paths) {
    PathOutcome outcome;
    const std::optional<std::u16string> arguments =
        NetshArgumentsForRequest(platform, command.verb, path);
    if (!arguments) {
      outcome.end = PathEnd::kNotAProgram;
    } else if (const std::optional<PathEnd> holds =
                   StateAlreadyHolds(platform, shell, verb, path)) {
      outcome.end = *holds;
    } else {
      outcome = RunNetshWaited(platform, shell, *arguments);
    }
    outcome.path = path;
    if (Succeeded(outcome.end)) ++done;
    outcomes.push_back(std::move(outcome));
  }

  // Only rules in place can be ignored or have no effect; deleting one
  // changes nothing there.
  if (verb == RuleVerb::kBlock && done > 0) {
    report.policy = ReadLocalRulesPolicy(shell);
    report.firewall_off = ProfilesWithFirewallOff(shell);
  }
  const bool warned = report.policy.answer != LocalRulesPolicy::kApplied;
  const bool all_done = done == outcomes.size();

  const SummaryBox box = WorkerSummary(report);
  shell.MessageBoxW(box.text.c_str(), u"Vantorel", box.icon | kBoxSetForeground);
  // Failed paths outrank the policy warning, as the status can tell only one of them; the report
  // behind the box holds both.
  if (!all_done) return kWorkerSomeFailed;
  return warned ? kWorkerPolicyIgnores : kWorkerAllDone;
}
