// The companion's elevated worker: one firewall change per path of its own
// command line, in the order workers were started, shown while it works,
// then one box that says how it went.
#ifndef VANTOREL_WORKER_WORKER_H_
#define VANTOREL_WORKER_WORKER_H_

#include <cstdint>

#include "handoff/worker_command.h"
#include "platform/item_platform.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "platform/worker_platform.h"

enum WorkerStatus : std::uint32_t {
  kWorkerAllDone = 0,        // every program is blocked or restored (or already was)
  kWorkerSomeFailed = 1,     // at least one path failed or was cancelled (the box names it)
  kWorkerUsage = 2,          // not a worker command line: nothing was done
  kWorkerFault = 3,          // a runtime fault, reported in a message box
  kWorkerPolicyIgnores = 4,  // every rule was added, but group policy makes Windows ignore them (or may)
};

// How long the worker may go without a step before its watchdog ends it: far
// longer than any of its own waits between two steps (IDS_STALLED_* say
// "5 minutes").
constexpr std::uint32_t kStallMs = 5 * 60 * 1000;

// Takes a ticket for its place among the selections first (worker_turn.h)
// when the command has paths, then sets the companion's event when the
// command names one (handoff/queued_signal.h). Shows the progress window
// (where the window station is visible; its texts IDS_TITLE, IDS_PROGRESS_*
// in the user's language), waits for the turn of this selection, then, for
// each absolute path whose wanted state the firewall does not already
// report (firewall_settles.h: asked with Cancel looked at between the
// questions), runs netsh with the text Vantorel.exe gives for it (the same
// core code, so the same rule name; a restore also deletes a Vantorel rule
// of another name that blocks the program), side by side (netsh_runs.h),
// each in a job that ends it should the worker end; a path that is not
// absolute starts nothing. Gives up the turn (on a fault too, before any
// box), then, for "block", asks whether local rules take effect and the
// firewall is on. Shows the report (opened by a paragraph for each folder
// of the command; among the items, its refusals first) in one message box
// captioned IDS_TITLE ("Vantorel") where the window station is visible, and
// returns the status. Writes no file and does nothing else. A command
// without paths (refusals, folders where nothing was found) runs nothing
// and takes no turn. From its texts to its box its watchdog is armed
// (SetWatchdog, with kStallMs): should Windows not answer a call for that
// long (the firewall, the progress window, a start of netsh), its netsh
// runs and the worker still end, and then a box (IDS_STALLED_*) says what
// it could not finish. A "remove" command (the rules of programs that no
// longer exist) changes the firewall exactly as "unblock" does; its
// progress window and its box say so in words of their own.
WorkerStatus RunWorker(const Platform& platform, const ShellPlatform& shell,
                       const WorkerPlatform& worker, const ItemPlatform& items,
                       const WorkerCommand& command);

#endif  // VANTOREL_WORKER_WORKER_H_
