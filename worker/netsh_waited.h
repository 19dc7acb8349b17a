// The elevated worker's start of the Windows network shell: as hidden and
// as safe as Vantorel.exe's, but kept for waiting, and how one ended.
#ifndef VANTOREL_WORKER_NETSH_WAITED_H_
#define VANTOREL_WORKER_NETSH_WAITED_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "handoff/path_outcome.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"

// How long the worker lets one netsh run before it ends it.
constexpr std::uint32_t kNetshTimeoutMs = 60000;

// How long the worker waits before it starts a netsh again that Windows
// refused for want of resources.
constexpr std::uint32_t kNetshRestartPauseMs = 250;

// Starts netsh.exe from the system directory with arguments exactly as
// LaunchHidden does (by full path, hidden, without a console, in the system
// directory) and keeps its handle in *process. A start refused for want of
// resources (ShortOfResources) is made once more after kNetshRestartPauseMs.
// Nothing when it started; kTooLong when the command line would pass
// kMaxCommandLine, kNotStarted (with Windows' error of the last try, where
// there is one) when it could not be started.
std::optional<PathOutcome> StartNetsh(const Platform& platform, const ShellPlatform& shell,
                                      std::u16string_view arguments, void** process);

// Whether CreateProcessW's error says the machine was short of memory or
// system resources for a moment (worth one more try), not that this start
// cannot be made.
bool ShortOfResources(std::uint32_t error);

// How a netsh that has ended did: kDone for exit code 0, kFailed (with the
// code) for another, kUnread when the code cannot be read. Does not close
// the handle.
PathOutcome EndedNetsh(const ShellPlatform& shell, void* process);

#endif  // VANTOREL_WORKER_NETSH_WAITED_H_
