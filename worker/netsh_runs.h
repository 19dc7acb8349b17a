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
// while run n (from 0) of total starts.
std::u16string ProgressCount(const Messages& messages, std::size_t n, std::size_t total);

// Starts netsh for each run in order (as StartNetsh does), at most
// kMostNetshAtOnce at a time and never two of one rule name at a time, each
// put into job (when not null). A netsh still running kNetshTimeoutMs after
// its start is ended with TerminateProcess (kTimedOut) before any other
// starts; every handle is closed. Shows each start in the progress window
// (line 2 the count, line 3 the path, and the runs finished). Once
// HasUserCancelled answers true, starts nothing more: the runs left end as
// kCancelled and the runs already started are waited for. Returns one
// outcome per run, in order, and whether any run was left for a cancel.
std::vector<PathOutcome> RunNetshSideBySide(const Platform& platform, const ShellPlatform& shell,
                                            const WorkerPlatform& worker, void* job,
                                            const std::vector<NetshRun>& runs, bool* cancelled);

#endif  // VANTOREL_WORKER_NETSH_RUNS_H_
