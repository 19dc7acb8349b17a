// The command line of the companion's elevated worker,
//
//   "<VantorelShell.exe>" worker <verb> "<reason>|<item>" ... "<path>" ...
//       "tree <unreadable>[ <again>]|<folder>" "<path>" ...
//   "<VantorelShell.exe>" worker remove "<path>" ...
//
// made by the non-elevated part for ShellExecuteExW and read back by the
// worker with SplitCommandLine (driver/command_line.h), whose rules the
// quoting follows: a quoted path keeps its blanks, and a backslash before
// the closing quote is an ordinary character. The verb is block, unblock
// or remove: the window's removal of the rules of programs that no longer
// exist, which changes the firewall exactly as unblock does, says so in
// its own words and carries paths only. An argument with a "|" (which no
// Windows path holds) is an item the companion refused, with the reason
// as an ASCII word before it: folder, link, missing, notprogram, shortcut
// or unreadable; any other argument is a program to change. A "tree"
// argument marks a selected folder: the programs after it, up to the next
// "tree" or the end, were found in it, <unreadable> (decimal) is how many
// of its entries could not be read, and <again>, written when not 0, how
// many folders in it were skipped because the walk had been in them
// already. A folder whose programs need several runs repeats its mark at
// the head of each following run, with 0. A last argument "queued|<id>"
// names the event the worker sets once it has its place in the order of
// selections (handoff/queued_signal.h).
#ifndef VANTOREL_HANDOFF_WORKER_COMMAND_H_
#define VANTOREL_HANDOFF_WORKER_COMMAND_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "handoff/folder_group.h"
#include "handoff/path_outcome.h"
#include "platform/shell_platform.h"

// The first argument of a worker's command line.
constexpr char16_t kWorkerMode[] = u"worker";

struct WorkerBatch {
  std::vector<std::size_t> refused;  // indices of its refused items
  std::vector<std::size_t> paths;    // indices of its paths in the selection
  std::vector<FolderGroup> folders;  // its folder marks, ranges of its own paths
  std::u16string parameters;         // worker <verb> "<reason>|<item>"... "<path>"...
};

struct WorkerBatches {
  std::vector<WorkerBatch> batches;
  std::vector<std::size_t> left_out;          // indices of paths no command line can carry
  std::vector<std::size_t> refused_left_out;  // the same for refused items
  std::vector<std::size_t> folders_left_out;  // folders whose mark fits no run (their paths too)
};

// The word a refusal travels with; null for an end that is no refusal.
const char16_t* RefusalWord(PathEnd end);

// The length, in UTF-16 units, of the command line the shell starts file
// with: "<file>" <parameters>.
std::size_t ShellCommandLineLength(std::u16string_view file, std::u16string_view parameters);

// The refused items, then the selection's paths, each in order, in as few
// runs of the worker own_path as fit: the command line of each run stays
// within limit units. A run may carry refusals only. An item that holds a
// double quote, a NUL or a "|", or that would not fit even alone, is in no
// run and listed in left_out or refused_left_out; so is a refused item with
// an empty path or an end that is no refusal.
//
// folders, in order, are ranges of the selection's paths found in selected
// folders; the paths before the first range were selected directly, and
// the ranges follow one another to the end. Each folder travels as its mark
// before its paths; a run that goes on with a folder's paths starts with
// its mark again (unreadable 0), and a mark never ends a run without its
// first path. A folder whose mark (or mark and one of its paths) cannot
// fit is in folders_left_out, and its paths in left_out.
WorkerBatches BatchWorkerParameters(std::u16string_view own_path, const ShellDrop& selection,
                                    std::size_t limit,
                                    const std::vector<PathOutcome>& refused = {},
                                    const std::vector<FolderGroup>& folders = {});

struct WorkerCommand {
  std::u16string verb;  // "block", "unblock" or "remove"
  std::vector<std::u16string> paths;  // the programs to change, in order
  std::vector<PathOutcome> refused;   // items the companion refused (PathEnd::kRefused*), in order
  std::vector<FolderGroup> folders;   // the folder marks, ranges of paths, in order
  std::optional<std::uint64_t> queued{};  // the id of the companion's event to set, if any
};

// For "worker block|unblock <item>..." or "worker remove <path>..." with at
// least one item (the verb exactly as the non-elevated part writes it), the
// verb, the refusals and the paths, each in order, and the id of a last
// argument "queued|<id>". Nothing for any other argument list: not for
// another verb; not when "remove" carries a refusal or a folder mark; not
// when a refusal has an unknown reason word, an empty item or a second
// "|"; a folder mark's counts are not decimal (digits only, no leading
// zero) or its second count is 0, or its folder is empty; a refusal
// follows a folder mark; or a "queued" argument is not last: the worker
// acts only on command lines the companion makes.
std::optional<WorkerCommand> ParseWorkerCommand(const ArgumentList& arguments);

#endif  // VANTOREL_HANDOFF_WORKER_COMMAND_H_
