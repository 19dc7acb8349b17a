#include "driver/run_command.h"

#include <exception>
#include <new>
#include <string>

#include "driver/command_line.h"
#include "driver/lower_ansi.h"
#include "rules/launch_hidden.h"
#include "rules/netsh_arguments.h"
#include "rules/rule_name.h"

namespace {

std::string OwnPath(const Platform& platform) {
  char buffer[kMaxPath];
  std::uint32_t length = platform.GetModuleFileNameA(buffer, sizeof buffer);
  if (length > sizeof buffer) length = sizeof buffer;
  return std::string(buffer, length);
}

// The flow proper; every text it makes is gone when it returns or throws.
ExitStatus Run(const Platform& platform) {
  const char* command_line = platform.GetCommandLineA();
  const ArgumentList arguments =
      SplitCommandLine(command_line != nullptr ? command_line : "", OwnPath(platform));
  if (ArgumentCount(arguments) != 2) return kExitUsage;

  const std::string verb = LowerAnsi(platform, ArgumentAt(arguments, 1));
  const std::string path = LowerAnsi(platform, ArgumentAt(arguments, 2));
  const std::string rule_name = RuleNameFor(path);
  // An empty program value would make the rule match every program.
  if (path.empty()) return kExitUsage;

  std::string netsh_arguments;
  if (verb == "block") {
    netsh_arguments = BlockArguments(rule_name, path);
  } else if (verb == "unblock") {
    netsh_arguments = UnblockArguments(rule_name, path);
  } else {
    return kExitUsage;
  }
  return LaunchHidden(platform, netsh_arguments) ? kExitStarted : kExitNotStarted;
}

}  // namespace

void RunCommand(const Platform& platform) {
  // Keep the current directory (often the folder of the program being
  // blocked) out of the DLL search order of this elevated process.
  platform.SetDllDirectoryA("");
  ExitStatus status = kExitFault;
  try {
    status = Run(platform);
  } catch (const std::bad_alloc&) {
    platform.MessageBoxA("Vantorel ran out of memory. No firewall rule was changed.", "Error");
  } catch (const std::exception& fault) {
    platform.MessageBoxA(fault.what(), "Error");
  } catch (...) {
    platform.MessageBoxA("Vantorel stopped on an unexpected fault.", "Error");
  }
  platform.ExitProcess(status);
}
