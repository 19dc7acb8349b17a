// The text of the worker's one result box.
#ifndef VANTOREL_SHELL_WORKER_SUMMARY_H_
#define VANTOREL_SHELL_WORKER_SUMMARY_H_

#include <cstddef>
#include <string>
#include <vector>

#include "rules/firewall_command.h"
#include "shell/local_rules_policy.h"
#include "shell/path_outcome.h"

// Failures named one by one; the rest are counted.
constexpr std::size_t kFailuresListed = 10;

// Short, plain sentences: how many programs were blocked or restored; each
// failure by the path's file name and what went wrong (netsh's exit code,
// among others); and, when at least one rule was added, a warning where
// group policy makes Windows ignore local rules (or may).
std::u16string WorkerSummary(RuleVerb verb, const std::vector<PathOutcome>& outcomes,
                             const LocalRulesPolicy& policy);

#endif  // VANTOREL_SHELL_WORKER_SUMMARY_H_
