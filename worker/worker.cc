#include "worker/worker.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "driver/firewall_request.h"
#include "driver/request_rule.h"
#include "handoff/absolute_path.h"
#include "handoff/queued_signal.h"
#include "texts/messages.h"
#include "worker/firewall_settles.h"
#include "firewall/rules_effect.h"
#include "worker/firewall_view.h"
#include "firewall/local_rules_policy.h"
#include "worker/netsh_runs.h"
#include "worker/worker_summary.h"
#include "worker/worker_turn.h"

namespace {

// A window or box on a window station nobody sees (SYSTEM, a service) would
// wait for a click for ever; there the status alone tells.
bool Unattended(const Platform& platform) {
  std::uint32_t flags = 0;
  return platform.GetUserObjectInformationW(&flags) && (flags & kWindowStationVisible) == 0;
}

// The run's firewall questions share one policy object and one rules
// collection (BeginFirewallQuestions) while this lives.
class FirewallQuestions {
 public:
  explicit FirewallQuestions(const ShellPlatform& shell) : shell_(shell) {
    shell_.BeginFirewallQuestions();
  }
  ~FirewallQuestions() { shell_.EndFirewallQuestions(); }
  FirewallQuestions(const FirewallQuestions&) = delete;
  FirewallQuestions& operator=(const FirewallQuestions&) = delete;

 private:
  const ShellPlatform& shell_;
};

// The netsh runs of the selection for verb ("block" or "unblock"), and the
// outcomes of its paths that get none (kNotAProgram) at their place.
std::vector<NetshRun> RunsFor(const Platform& platform, const WorkerCommand& command,
                              const std::u16string& verb,
                              std::vector<std::optional<PathOutcome>>& refused) {
  std::vector<NetshRun> runs;
  refused.resize(command.paths.size());
  for (std::size_t n = 0; n < command.paths.size(); ++n) {
    const std::u16string& path = command.paths[n];
    std::optional<std::u16string> arguments;
    std::optional<FirewallRule> rule;
    if (IsAbsolutePath(path)) {
      arguments = NetshArgumentsForRequest(platform, verb, path);
      rule = RuleForRequest(platform, path);
    }
    if (arguments && rule) {
      runs.push_back(NetshRun{path, *arguments, rule->name});
    } else {
      refused[n] = PathOutcome{path, PathEnd::kNotAProgram, 0};
    }
  }
  return runs;
}

// The outcomes at the places fixed holds one, and the others, in order, at
// the places left free.
std::vector<PathOutcome> Interleaved(const std::vector<std::optional<PathOutcome>>& fixed,
                                     std::vector<PathOutcome> others) {
  std::vector<PathOutcome> outcomes;
  outcomes.reserve(fixed.size());
  std::size_t next = 0;
  for (const std::optional<PathOutcome>& outcome : fixed) {
    if (outcome) {
      outcomes.push_back(*outcome);
    } else {
      outcomes.push_back(std::move(others[next++]));
    }
  }
  return outcomes;
}

// The selection's changes in the turn of this worker, which is given up
// when they are done; before_netsh() comes before the first netsh.
template <typename BeforeNetsh>
void ChangeInTurn(const Platform& platform, const ShellPlatform& shell,
                  const WorkerPlatform& worker, const ItemPlatform& items,
                  const WorkerCommand& command,
                  const std::u16string& verb_line, HeldTurn& held, WorkerReport& report,
                  BeforeNetsh before_netsh) {
  std::vector<std::optional<PathOutcome>> refused;
  // A removal deletes the rules as a restore does.
  const std::u16string verb = report.verb == RuleVerb::kBlock ? u"block" : u"unblock";
  const std::vector<NetshRun> runs = RunsFor(platform, command, verb, refused);
  std::vector<PathOutcome> outcomes;
  if (!runs.empty()) {
    WorkerTurn& turn = held.Turn();
    WaitForTurn(shell, worker, turn);
    report.order_not_ensured = !turn.ensured;
    worker.SetLine(1, verb_line.c_str());  // in place of the wait's words
    if (turn.cancelled) {
      std::transform(runs.begin(), runs.end(), std::back_inserter(outcomes), [](const NetshRun& run) {
        return PathOutcome{run.path, PathEnd::kCancelled, 0};
      });
      report.cancelled = true;
    } else {
      // Asked in turn: an earlier selection may just have changed these rules.
      const SettledRuns settled = SettleRuns(platform, shell, worker, items, report.verb, runs);
      std::vector<PathOutcome> ran;
      if (settled.cancelled) {
        report.cancelled = true;
      } else {
        before_netsh();
        void* job = worker.CreateJobObjectW();
        ran = RunNetshSideBySide(platform, shell, worker, job, settled.left,
                                 RunPrograms{runs.size(), settled.owner}, &report.cancelled);
        if (job != nullptr) worker.CloseJob(job);
      }
      outcomes = OutcomesOfRuns(runs, settled, ran);
    }
  }
  held.GiveUp();
  std::vector<PathOutcome> changed = Interleaved(refused, std::move(outcomes));
  std::move(changed.begin(), changed.end(), std::back_inserter(report.outcomes));
}

}  // namespace

WorkerStatus RunWorker(const Platform& platform, const ShellPlatform& shell,
                       const WorkerPlatform& worker, const ItemPlatform& items,
                       const WorkerCommand& command) {
  // Its place among the selections before anything else, so that no worker
  // started after it can go first however fast it starts; then the
  // companion may start the next one.
  HeldTurn held(shell, worker, !command.paths.empty());
  if (command.queued) worker.SetEvent(QueuedEventName(*command.queued).c_str());

  const RuleVerb verb = command.verb == u"block" ? RuleVerb::kBlock : RuleVerb::kUnblock;
  const bool seen = !Unattended(platform);
  WorkerReport report;
  report.verb = verb;
  report.removal = command.verb == u"remove";
  report.outcomes.reserve(command.refused.size() + command.paths.size());
  report.outcomes = command.refused;
  // The folders' programs follow the refusals among the outcomes.
  report.folders = command.folders;
  for (FolderGroup& folder : report.folders) folder.first += command.refused.size();

  const Messages messages = MessagesFor(shell);
  const std::u16string title = Text(messages, IDS_TITLE);
  const auto watch = [&](std::uint32_t id, const std::u16string& more) {
    worker.SetWatchdog(kStallMs, (Text(messages, id) + more).c_str(), title.c_str(), seen);
  };
  watch(IDS_STALLED_BEFORE, u"");
  std::uint32_t verb_line_id = report.removal ? IDS_PROGRESS_REMOVING : IDS_PROGRESS_RESTORING;
  if (verb == RuleVerb::kBlock) verb_line_id = IDS_PROGRESS_BLOCKING;
  const std::u16string verb_line = Text(messages, verb_line_id);
  const bool progress =
      seen && !command.paths.empty() &&
      worker.StartProgressDialog(title.c_str(), Text(messages, IDS_PROGRESS_CANCELLING).c_str());
  if (progress) worker.SetLine(1, verb_line.c_str());
  std::optional<FirewallQuestions> questions(std::in_place, shell);
  ChangeInTurn(platform, shell, worker, items, command, verb_line, held, report, [&] {
    watch(IDS_STALLED_NETSH, u"");
  });
  // What was done, should the rest not end.
  watch(IDS_STALLED_AFTER, u"\n\n" + WorkerSummary(messages, report).text);
  if (progress) worker.StopProgressDialog();

  // Done, or already as the user wanted.
  const auto as_asked = static_cast<std::size_t>(
      std::count_if(report.outcomes.begin(), report.outcomes.end(),
                    [](const PathOutcome& outcome) { return Succeeded(outcome.end); }));
  // Only rules in place can be ignored or have no effect; deleting one
  // changes nothing there.
  if (verb == RuleVerb::kBlock && as_asked > 0) {
    report.policy = ReadLocalRulesPolicy(shell);
    report.firewall_off = ProfilesWithFirewallOff(shell);
  }
  questions.reset();
  const bool warned = report.policy.answer != LocalRulesPolicy::kApplied;
  const bool all_done = as_asked == report.outcomes.size();

  const SummaryBox box = WorkerSummary(messages, report);
  worker.SetWatchdog(0, u"", u"", false);
  if (seen) shell.MessageBoxW(box.text.c_str(), title.c_str(), box.icon | kBoxSetForeground);
  if (!all_done) return kWorkerSomeFailed;
  return warned ? kWorkerPolicyIgnores : kWorkerAllDone;
}
