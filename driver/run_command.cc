#include "driver/run_command.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

#include "driver/command_line.h"
#include "driver/firewall_request.h"
#include "rules/launch_hidden.h"

namespace {

std::u16string OwnPath(const Platform& platform) {
  char16_t buffer[kMaxPath];
  std::uint32_t length = platform.GetModuleFileNameW(buffer, kMaxPath);
  if (length > kMaxPath) length = kMaxPath;
  return std::u16string(buffer, length);
}

// The flow proper; every text it makes is gone when it returns or throws.
ExitStatus Run(const Platform& platform) {
  const char16_t* command_line = platform.GetCommandLineW();
  const ArgumentList arguments =
      SplitCommandLine(command_line != nullptr ? command_line : u"", OwnPath(platform));
  if (ArgumentCount(arguments) != 2) return kExitUsage;
  const std::optional<std::u16string> netsh_arguments =
      NetshArgumentsForRequest(platform, ArgumentAt(arguments, 1), ArgumentAt(arguments, 2));
  if (!netsh_arguments) return kExitUsage;
  return LaunchHidden(platform, *netsh_arguments) ? kExitStarted : kExitNotStarted;
}

// A box on a window station nobody sees (a service or a deployment tool
// running as SYSTEM) would wait for a click forever; there the status alone
// tells.
void ReportFault(const Platform& platform, const char* text) {
  std::uint32_t flags = 0;
  if (platform.GetUserObjectInformationW(&flags) && (flags & kWindowStationVisible) == 0) return;
  platform.MessageBoxA(text, "Error");
}

}  // namespace

void RunCommand(const Platform& platform) {
  // This process runs elevated, often from a folder others can write to (a
  // downloads folder, the folder of the program being blocked): DLLs loaded
  // by name come from system32 only, never from the current or own folder.
  platform.SetDllDirectoryW(u"");
  platform.SetDefaultDllDirectories(kSearchSystem32);
  ExitStatus status = kExitFault;
  try {
    status = Run(platform);
  } catch (const std::bad_alloc&) {
    ReportFault(platform, "Vantorel ran out of memory. No firewall rule was changed.");
  } catch (const std::exception& fault) {
    ReportFault(platform, fault.what());
  } catch (...) {
    ReportFault(platform, "Vantorel stopped on an unexpected fault.");
  }
  platform.ExitProcess(status);
}
