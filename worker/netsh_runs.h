// The netsh runs of one selection: side by side, each bounded in time, and
// no new one after the user cancels.
#ifndef VANTOREL_WORKER_NETSH_RUNS_H_
#define VANTOREL_WORKER_NETSH_RUNS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "handoff/path_outcome.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "platform/worker_platform.h"
#include "texts/messages.h"

// The most netsh processes a worker runs at once. bench.sh builds a
// companion with 1 here, to set the product beside one run at a time.
#ifndef VANTOREL_NETSH_AT_ONCE
#define VANTOREL_NETSH_AT_ONCE 4
#endif
constexpr std::size_t kMostNetshAtOnce = VANTOREL_NETSH_AT_ONCE;
// How long a stopped netsh is given to be gone before the worker goes on.
constexpr std::uint32_t kStoppedWaitMs = 5000;

struct NetshRun {
  std::u16string path;       // shown in the progress window
  std::u16string arguments;  // netsh's text
  std::u16string rule_name;  // the rule it adds or deletes
  bool found = false;        // it deletes a rule the firewall has just shown
};

// "Program 3 of 150" (IDS_PROGRESS_COUNT): line 2 of the progress window
// while program n (from 0) of the selection's total is asked about or
// changed.
std::u16string ProgressCount(const Messages& messages, std::size_t n, std::size_t total);

// The progress window counts the selection's programs throughout: line 2
// names program n of all of them while the firewall is asked and while
// netsh runs. Its bar takes kStepsPerProgram steps for each program: the
// first once the firewall has answered for it (SettleRuns), the second once
// its netsh runs have all ended, or at the first netsh start when it needs
// none (RunNetshSideBySide). So the bar moves in both phases, its total
// stays the same, and it never goes back.
constexpr std::uint64_t kStepsPerProgram = 2;

// Sets the bar to steps of the kStepsPerProgram steps of each of programs.
void ShowSteps(const WorkerPlatform& worker, std::uint64_t steps, std::size_t programs);

// Which of the selection's programs the runs are for: the progress window
// counts programs, and a restore may make more than one run for one.
struct RunPrograms {
  std::size_t count = 0;           // the selection's programs
  std::vector<std::size_t> owner;  // for each run, the index of its program, ascending
};

// Starts netsh for each run in order (as StartNetsh does), at most
// kMostNetshAtOnce at a time and never two of one rule name at a time, each
// put into job (when not null). A netsh still running kNetshTimeoutMs after
// its start is ended with TerminateProcess (kTimedOut) before any other
// starts; every handle is closed. Shows each start in the progress window
// (line 2 its program's count among the selection's, line 3 the path) and
// the second half of the bar (kStepsPerProgram): first the programs that
// need no run, then each program once its last run has ended. Once
// HasUserCancelled answers true, starts nothing more: the runs left end as
// kCancelled and the runs already started are waited for. Returns one
// outcome per run, in order, and whether any run was left for a cancel.
std::vector<PathOutcome> RunNetshSideBySide(const Platform& platform, const ShellPlatform& shell,
                                            const WorkerPlatform& worker, void* job,
                                            const std::vector<NetshRun>& runs,
                                            const RunPrograms& programs, bool* cancelled);

#endif  // VANTOREL_WORKER_NETSH_RUNS_H_
