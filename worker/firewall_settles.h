// What the firewall settles before netsh runs, asked in the worker's turn:
// the programs already as the user wants them, and for a restore the rules
// of another name that still block a program (made under another ANSI code
// page) and must be deleted too.
#ifndef VANTOREL_WORKER_FIREWALL_SETTLES_H_
#define VANTOREL_WORKER_FIREWALL_SETTLES_H_

#include <cstddef>
#include <optional>
#include <vector>

#include "handoff/path_outcome.h"
#include "platform/item_platform.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "platform/worker_platform.h"
#include "rules/firewall_command.h"
#include "worker/netsh_runs.h"

struct SettledRuns {
  // For each of the selection's runs: the firewall's answer (kAlreadyBlocked,
  // kWasNotBlocked, or kCancelled after a cancel), or nothing when netsh
  // decides.
  std::vector<std::optional<PathOutcome>> settled;
  std::vector<NetshRun> left;      // the netsh runs still to make, in order
  std::vector<std::size_t> owner;  // for each of left, the index of its run
  // For each run: a rule of its program left in place (kRuleLeft,
  // kBlockedByOther), or nothing.
  std::vector<std::optional<PathOutcome>> kept;
  bool cancelled = false;          // the user cancelled while the firewall was asked
};

// For "block", asks the firewall about each run's rule (AlreadyBlocked),
// looking at Cancel before each question. For "unblock", reads the block
// rules once (ReadBlockRules), then matches them to each program. Either
// way the progress window shows each program asked about or matched (line
// 2 its count among the runs, line 3 the path), and the first half of its
// bar moves a step once the program has its answer (kStepsPerProgram).
// For each program of a restore, one run deletes each Vantorel rule that
// names it under any spelling of its file (BlockRulesOfProgram; each name
// once) by the name and program the store holds, outbound only
// (FoundRuleDeleteArguments). A rule whose name or program cannot be put on
// netsh's command line is left and kept for the box (kRuleLeft); else
// another's enabled block rule for the program is (kBlockedByOther): it
// still blocks. A program no block rule names was not blocked. Where the
// firewall cannot answer, every run is left to netsh as it is.
SettledRuns SettleRuns(const Platform& platform, const ShellPlatform& shell,
                       const WorkerPlatform& worker, const ItemPlatform& items, RuleVerb verb,
                       const std::vector<NetshRun>& runs);

// One outcome per run: its settled answer, or else the outcome of its
// netsh runs (ran, one per SettledRuns::left): the first that did not
// succeed (marked rule_seen where it was to delete a rule the firewall had
// shown), else the rule it kept, or kDone.
std::vector<PathOutcome> OutcomesOfRuns(const std::vector<NetshRun>& runs,
                                        const SettledRuns& settled,
                                        const std::vector<PathOutcome>& ran);

#endif  // VANTOREL_WORKER_FIREWALL_SETTLES_H_
