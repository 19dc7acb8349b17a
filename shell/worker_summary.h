// The text of the worker's one result box.
#ifndef VANTOREL_SHELL_WORKER_SUMMARY_H_
#define VANTOREL_SHELL_WORKER_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/firewall_command.h"
#include "shell/local_rules_policy.h"
#include "shell/path_outcome.h"

// Failures named one by one; the rest are counted.
constexpr std::size_t kFailuresListed = 10;

// Everything the worker's one box reports on.
struct WorkerReport {
  RuleVerb verb = RuleVerb::kBlock;
  std::vector<PathOutcome> outcomes;  // one per item of the selection, refusals included
  LocalRulesPolicy policy;            // for "block": whether the firewall applies local rules
  std::int32_t firewall_off = 0;      // kProfile* bits: profiles in use whose firewall is off
  bool cancelled = false;             // the user cancelled; items still kCancelled were not changed
  bool order_not_ensured = false;     // the wait for earlier selections was given up
};

struct SummaryBox {
  std::u16string text;
  std::uint32_t icon = 0;  // one of the kBoxIcon* flags
};

// Short, plain sentences: how many programs were blocked or restored; each
// failure by the path's file name and what went wrong (netsh's exit code,
// among others); and, when at least one rule was added, a warning where
// group policy makes Windows ignore local rules (or may). The icon is the
// information icon when everything was done, else the warning icon.
SummaryBox WorkerSummary(const WorkerReport& report);

#endif  // VANTOREL_SHELL_WORKER_SUMMARY_H_
