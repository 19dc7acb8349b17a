// The window that lists the programs Vantorel has rules for, and restores
// them: VantorelShell.exe started without arguments, as the user, never
// elevated. It keeps nothing on disk or in the registry.
#ifndef VANTOREL_WINDOW_LIST_WINDOW_H_
#define VANTOREL_WINDOW_LIST_WINDOW_H_

#include <cstddef>
#include <string_view>

#include "platform/item_platform.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "platform/window_platform.h"
#include "platform/worker_platform.h"
#include "window/read_programs.h"

// Explorer windows one "Open file location" opens at most: one for each
// folder of the selected rows, the first ones in the list's order.
constexpr std::size_t kMaxFoldersOpened = 10;

// How many files one task of the window's looks at (each one's icon and
// description), between which it answers its messages: so few that it
// answers within a few tens of milliseconds under Wine.
constexpr std::size_t kFilesPerTurn = 8;

// Shows the window and reads the firewall's rules (walk) on a thread of
// its own, begun while the window is being made, the rows shown as they
// arrive, one for each program, sorted by
// the column clicked; when the firewall cannot answer, one line says so in
// the list's place, with Retry (which reads again), and no row is kept.
// Then until the window is closed: Restore hands the
// selected programs to the worker as Explorer's restore does (StartWorkers,
// own_path elevated, in the list's order) and reads the rules again once
// every worker started has ended; Open file location shows the selected
// programs in Explorer; "Remove rules of missing programs" selects the rows
// whose program no longer exists; Refresh (F5) reads again; Ctrl+C copies
// the selected rows; Ctrl+A selects all. Returns when the window is closed;
// false when it could not be made. A fault on the reading thread is thrown
// on this one.
bool RunListWindow(const Platform& platform, const ShellPlatform& shell,
                   const WorkerPlatform& worker, const ItemPlatform& items,
                   const WindowPlatform& window, const RuleWalk& walk,
                   std::u16string_view own_path);

#endif  // VANTOREL_WINDOW_LIST_WINDOW_H_
