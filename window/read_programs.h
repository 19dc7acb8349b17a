// What the window's reading thread does: walks the firewall's rules once,
// keeps Vantorel's, looks whether each program's file still exists, and
// hands the programs on in batches while the walk goes on.
#ifndef VANTOREL_WINDOW_READ_PROGRAMS_H_
#define VANTOREL_WINDOW_READ_PROGRAMS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/item_platform.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "window/program_rows.h"

// Calls visit for the outbound block rules of the firewall whose names
// begin as Vantorel's do, and for every other that names a program, in the
// firewall's order; an HRESULT (a failure: the firewall could not be read,
// wholly or from some rule on).
using RuleWalk =
    std::function<std::int32_t(const std::function<void(const ListedRule& rule)>& visit)>;

// A batch goes as soon as it holds this many programs, or once this long
// has passed since the last one (at the next rule the walk gives).
constexpr std::size_t kBatchPrograms = 200;
constexpr std::uint64_t kBatchMs = 50;

// A folder that holds this many of the programs is listed once
// (FindFirstFileExW) rather than each of its files looked at.
constexpr std::size_t kListFolderFrom = 2;

// Walks the rules once, keeps those named as Vantorel names its rules
// (IsVantorelRuleName), and delivers each as a FoundProgram keyed by
// ProgramKey (LongProgramKey for a path with a "~", which may hold an 8.3
// name, so that its row is the long spelling's), in batches and in the
// walk's order, the last when the walk ends. Then delivers, in one batch,
// each program that a rule not of that form (and not switched off) names
// by the same key, with that rule's name (the first such, other_rule).
// Then, in one batch, each program as its file was looked at: there, with
// its path as it is on disk (shown: the folder's real names and the file's
// as the folder's list gives it, else GetLongPathNameW's answer), gone (its
// first rule with missing set) or cannot be looked at now (unavailable):
// gone only when the folder's list (for a folder that holds several of the
// programs) does not show it, a look at the file itself says it or its
// folder does not exist, and the root of its volume answers. A path without
// a canonical form is not looked at. The two later batches bring each
// program's first rule again (repeats_rule). Returns the walk's HRESULT.
std::int32_t ReadPrograms(const Platform& platform, const ItemPlatform& items,
                          const ShellPlatform& shell, const RuleWalk& walk,
                          const std::function<void(std::vector<FoundProgram>)>& deliver);

#endif  // VANTOREL_WINDOW_READ_PROGRAMS_H_
