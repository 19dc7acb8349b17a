// The non-elevated part's answer to a drop: the selection's items sorted
// into programs and refusals as the user, then the worker started for them.
// It never starts netsh itself.
#ifndef VANTOREL_EXPLORER_ELEVATE_SELECTION_H_
#define VANTOREL_EXPLORER_ELEVATE_SELECTION_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "handoff/folder_group.h"
#include "handoff/path_outcome.h"
#include "platform/item_platform.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "platform/worker_platform.h"
#include "texts/messages.h"

// Older shells are reported to refuse command lines longer than about 2,080
// units (with ERROR_INSUFFICIENT_BUFFER); runs refused so at full length are
// tried again at most this long.
constexpr std::size_t kShortShellCommandLine = 2047;

// How long the companion waits for a worker it started to take its place
// among the selections before it starts the next run anyway.
constexpr std::uint32_t kQueuedWaitMs = 30000;
// The status a worker ends with after a fault it told of in its own box
// (the worker's kWorkerFault).
constexpr std::uint32_t kWorkerToldFault = 3;

// The walk's progress line while it looks, with the programs found so far
// (once Cancel is pressed, the window shows IDS_WALK_STOPPING).
std::u16string LookingForPrograms(const Messages& messages, std::size_t found);

// A drop without paths (none could be read from it) is told of in a box,
// and nothing else is done. While the items are resolved and folders
// walked, the thread's window messages are dispatched (PeekMessageW before
// each item and each folder read), so that further clients are answered. Resolves the drop's items (ResolveItems); for a
// folder verb's drop
// (drop.folders), a selected folder is walked instead (WalkFolders, up to
// kFolderProgramLimit programs in all of them), and one that is itself a
// link (a reparse point) is refused (kRefusedLink), as the user, showing the
// progress window of progress where the window station is visible: its
// programs travel as the folder's group, after the programs selected
// directly, each program once. A cancelled walk ends it all quietly; a walk
// over the limit starts nothing and says so in a box naming the folders.
// Then starts own_path as the
// worker for the drop's verb, its programs and its refusals, in the system
// directory, owned by the foreground window at that moment: elevated
// (ShellExecuteExW "runas") for a run that carries a program, without
// elevation ("open") for one that carries no program (refusals, folders
// where nothing was found), so that they still
// end in the worker's box without a UAC prompt. One run carries as many
// items as its command line allows (kMaxCommandLine); a run the shell
// refuses as too long is split into runs of kShortShellCommandLine. The runs
// start one after another, none waiting for an earlier worker to end: a run
// that carries a program names an event (handoff/queued_signal.h) that its
// worker sets once it has its ticket, and the companion starts nothing
// further until then, the worker has ended or kQueuedWaitMs have passed,
// dispatching window messages meanwhile (further drops come so); a worker
// that ended before that, other than with kWorkerToldFault, is named in the
// companion's box with its exit status. Each handle the shell gives is
// closed then. A declined UAC prompt ends
// it all quietly. Items that could not be passed on, or whose run the shell
// refused, are reported in one message box.
void ElevateSelection(const Platform& platform, const ShellPlatform& shell,
                      const ItemPlatform& items, const WorkerPlatform& progress,
                      std::u16string_view own_path, const ShellDrop& drop);

// What ElevateSelection does once the items are sorted: starts own_path as
// the worker for the programs (looked at no further), the refusals and the
// folder groups, in runs, and reports what could not be passed on in one
// box. Where workers is not null, the handle of each worker started is
// kept there, for the caller to wait for and close, instead of closed
// (after the wait for each worker's ticket, as in ElevateSelection).
void StartWorkers(const Platform& platform, const ShellPlatform& shell,
                  const WorkerPlatform& worker, const Messages& messages,
                  std::u16string_view own_path, const ShellDrop& programs,
                  const std::vector<PathOutcome>& refused,
                  const std::vector<FolderGroup>& folders, std::vector<void*>* workers);

#endif  // VANTOREL_EXPLORER_ELEVATE_SELECTION_H_
