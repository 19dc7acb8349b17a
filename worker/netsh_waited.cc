#include "worker/netsh_waited.h"

#include <string>

#include "rules/launch_hidden.h"

std::optional<PathOutcome> StartNetsh(const Platform& platform, const ShellPlatform& shell,
                                      std::u16string_view arguments, void** process) {
  PathOutcome refused;
  refused.end = PathEnd::kNotStarted;
  const std::u16string directory = SystemDirectory(platform);
  if (directory.empty()) return refused;
  const std::u16string netsh = NetshPath(directory);
  std::u16string command_line = NetshCommandLine(netsh, arguments);
  if (command_line.size() > kMaxCommandLine) {
    refused.end = PathEnd::kTooLong;
    return refused;
  }
  const auto start = [&] {
    return shell.CreateProcessW(netsh.c_str(), command_line.data(), kCreateNoWindow,
                                kUseShowWindow, kShowHidden, directory.c_str(), process);
  };
  refused.error = start();
  if (ShortOfResources(refused.error)) {
    shell.Sleep(kNetshRestartPauseMs);
    refused.error = start();
  }
  if (refused.error != kErrorSuccess) return refused;
  return std::nullopt;
}

bool ShortOfResources(std::uint32_t error) {
  return error == kErrorInternalError || error == kErrorNoSystemResources ||
         error == kErrorNotEnoughMemory || error == kErrorOutOfMemory;
}

PathOutcome EndedNetsh(const ShellPlatform& shell, void* process) {
  PathOutcome outcome;
  if (shell.GetExitCodeProcess(process, &outcome.exit_code)) {
    outcome.end = outcome.exit_code == 0 ? PathEnd::kDone : PathEnd::kFailed;
  } else {
    outcome.end = PathEnd::kUnread;
  }
  return outcome;
}
