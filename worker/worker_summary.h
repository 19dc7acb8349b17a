// The text of the worker's one result box.
#ifndef VANTOREL_WORKER_WORKER_SUMMARY_H_
#define VANTOREL_WORKER_WORKER_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "firewall/local_rules_policy.h"
#include "handoff/folder_group.h"
#include "handoff/path_outcome.h"
#include "rules/firewall_command.h"
#include "texts/messages.h"

// Items of one list named one per line with the reason; past that, the rest
// by name only on one last line.
constexpr std::size_t kFailuresListed = 10;
// Programs a sentence of what was done names; past that, it says how many
// more. What was done needs nothing further from the user, so unlike the
// lists of what was not, it need not name every program.
constexpr std::size_t kSucceededNamed = 10;

// Everything the worker's one box reports on.
struct WorkerReport {
  RuleVerb verb = RuleVerb::kBlock;
  std::vector<PathOutcome> outcomes;  // one per item of the selection, refusals included
  LocalRulesPolicy policy;            // for "block": whether the firewall applies local rules
  std::int32_t firewall_off = 0;      // kProfile* bits: profiles in use whose firewall is off
  bool cancelled = false;             // the user cancelled; items still kCancelled were not changed
  bool order_not_ensured = false;     // the wait for earlier selections was given up
  std::vector<FolderGroup> folders;   // selected folders: ranges of outcomes found in each
  bool removal = false;  // an unblock that removes the rules of programs that no longer exist
};

struct SummaryBox {
  std::u16string text;
  std::uint32_t icon = 0;  // one of the kBoxIcon* flags
};

// Whether the program ended in the wanted state: blocked or restored now,
// or already before.
bool Succeeded(PathEnd end);

// Plain sentences in the messages' language, in this order: a paragraph
// for each selected folder (FolderParagraph: its programs counted by
// outcome); how many programs were blocked or restored, and how many
// already were or were not blocked, each sentence naming its programs (as
// ShownNames does, the first kSucceededNamed of them); the programs
// that could not be, each by name (see ShownNames) with what went wrong and
// what to do; the items skipped and why; the programs left unchanged by a
// cancel; then the warnings: order not ensured, group policy that makes
// Windows ignore local rules (or may), the firewall off in a profile in use
// (these two only where a rule is in place). A removal says the same in
// its own words: the rules of programs that no longer exist were removed,
// had none left, or could not all be removed, and why. The icon: error when
// no item succeeded, information when all did and nothing warns, else
// warning.
SummaryBox WorkerSummary(const Messages& messages, const WorkerReport& report);

#endif  // VANTOREL_WORKER_WORKER_SUMMARY_H_
