// The elevated worker's start of the Windows network shell: as hidden and
// as safe as Vantorel.exe's, but waited for.
#ifndef VANTOREL_SHELL_NETSH_WAITED_H_
#define VANTOREL_SHELL_NETSH_WAITED_H_

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "shell/path_outcome.h"

// How long the worker waits for one netsh.
constexpr std::uint32_t kNetshTimeoutMs = 60000;

// Starts netsh.exe from the system directory with arguments exactly as
// LaunchHidden does (by full path, hidden, without a console, in the system
// directory; nothing when the command line would pass kMaxCommandLine), then
// waits up to kNetshTimeoutMs for it to end. The process handle is closed
// whatever happens; a netsh that is still running is left to finish.
PathOutcome RunNetshWaited(const Platform& platform, const ShellPlatform& shell,
                           std::u16string_view arguments);

#endif  // VANTOREL_SHELL_NETSH_WAITED_H_
