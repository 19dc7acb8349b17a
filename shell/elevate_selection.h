// The non-elevated part's answer to a drop: the worker started elevated for
// the whole selection. It never starts netsh itself.
#ifndef VANTOREL_SHELL_ELEVATE_SELECTION_H_
#define VANTOREL_SHELL_ELEVATE_SELECTION_H_

#include <cstddef>
#include <string_view>

#include "platform/platform.h"
#include "platform/shell_platform.h"

// Older shells are reported to refuse command lines longer than about 2,080
// units (with ERROR_INSUFFICIENT_BUFFER); runs refused so at full length are
// tried again at most this long.
constexpr std::size_t kShortShellCommandLine = 2047;

// Starts own_path as the worker for the drop's verb and paths, elevated:
// ShellExecuteExW "runas", owned by the foreground window at that moment, in
// the system directory. One run carries as many paths as its command line
// allows (kMaxCommandLine); a run the shell refuses as too long is split
// into runs of kShortShellCommandLine. Each run starts once the worker
// before it has ended. A declined UAC prompt ends it all quietly. Paths that
// could not be passed on, or whose run the shell refused, are reported in one
// message box.
void ElevateSelection(const Platform& platform, const ShellPlatform& shell,
                      std::u16string_view own_path, const ShellDrop& drop);

#endif  // VANTOREL_SHELL_ELEVATE_SELECTION_H_
