/*
 * Runs one netsh to its end and sorts what happened into a PathOutcome. The returns before and at
 * the start have no handle to close; once netsh runs, every branch meets at the single
 * CloseHandle.
 */
#include "shell/netsh_waited.h"

#include <string>

#include "rules/launch_hidden.h"

PathOutcome RunNetshWaited(const Platform& platform, const ShellPlatform& shell,
                           std::u16string_view arguments) {
  PathOutcome outcome;
  const std::u16string directory = SystemDirectory(platform);
  if (directory.empty()) return outcome;  // kNotStarted
  const std::u16string netsh = NetshPath(directory);
  std::u16string command_line = NetshCommandLine(netsh, arguments);
  if (command_line.size() > kMaxCommandLine) {
    outcome.end = PathEnd::kTooLong;
    return outcome;
  }
  void* process = nullptr;
  if (!shell.CreateProcessW(netsh.c_str(), command_line.data(), kCreateNoWindow, kUseShowWindow,
                            kShowHidden, directory.c_str(), &process)) {
    return outcome;
  }
  const std::uint32_t waited = shell.WaitForSingleObject(process, kNetshTimeoutMs);
  // The exit code is read only after the wait was signalled: a process still running would answer
  // 259 (STILL_ACTIVE), which would pass for a failure.
  if (waited == kWaitTimeout) {
    outcome.end = PathEnd::kTimedOut;
  } else if (waited == kWaitObject0 && shell.GetExitCodeProcess(process, &outcome.exit_code)) {
    outcome.end = outcome.exit_code == 0 ? PathEnd::kDone : PathEnd::kFailed;
  } else {
    outcome.end = PathEnd::kUnread;
  }
  shell.CloseHandle(process);
  return outcome;
}
