#include "shell/run_shell.h"

#include <exception>
#include <new>
#include <optional>
#include <string>

#include "driver/command_line.h"
#include "shell/drop_server.h"
#include "shell/module_path.h"
#include "shell/worker.h"
#include "shell/worker_command.h"

namespace {

// COM starts a local server with this switch.
bool IsComLaunch(const ArgumentList& arguments) {
  const std::u16string& argument = ArgumentAt(arguments, 1);
  return ArgumentCount(arguments) == 1 &&
         (argument == u"-Embedding" || argument == u"/Embedding");
}

std::uint32_t Run(const Platform& platform, const ShellPlatform& shell, const ItemPlatform& items) {
  const std::u16string own_path = ModulePath(platform);
  const char16_t* command_line = platform.GetCommandLineW();
  const ArgumentList arguments =
      SplitCommandLine(command_line != nullptr ? command_line : u"", own_path);
  if (IsComLaunch(arguments)) return ServeDrops(platform, shell, items, own_path) ? 0 : 1;
  if (const std::optional<WorkerCommand> command = ParseWorkerCommand(arguments)) {
    return RunWorker(platform, shell, *command);
  }
  return kWorkerUsage;
}

void ReportFault(const ShellPlatform& shell, const char16_t* text) {
  shell.MessageBoxW(text, u"Vantorel", kBoxIconError | kBoxSetForeground);
}

// The flow's own fault texts are ASCII.
std::u16string WidenAscii(const char* text) {
  std::u16string wide;
  for (; *text != '\0'; ++text) wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  return wide;
}

}  // namespace

void RunShell(const Platform& platform, const ShellPlatform& shell, const ItemPlatform& items) {
  // The worker runs elevated: DLLs loaded by name come from system32 only.
  platform.SetDllDirectoryW(u"");
  platform.SetDefaultDllDirectories(kSearchSystem32);
  std::uint32_t status = kWorkerFault;
  try {
    status = Run(platform, shell, items);
  } catch (const std::bad_alloc&) {
    ReportFault(shell, u"Vantorel ran out of memory.");
  } catch (const std::exception& fault) {
    try {
      ReportFault(shell, WidenAscii(fault.what()).c_str());
    } catch (const std::bad_alloc&) {
      ReportFault(shell, u"Vantorel ran out of memory.");
    }
  } catch (...) {
    ReportFault(shell, u"Vantorel stopped on an unexpected fault.");
  }
  platform.ExitProcess(status);
}
