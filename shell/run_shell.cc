#include "shell/run_shell.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "driver/command_line.h"
#include "shell/drop_server.h"
#include "shell/module_path.h"
#include "shell/worker.h"
#include "shell/worker_command.h"

const char16_t kOutOfMemoryText[] = u"Vantorel ran out of memory.";
const char16_t kFaultText[] = u"Vantorel stopped on an unexpected fault.";

namespace {

// COM starts a local server with this switch.
bool IsComLaunch(const ArgumentList& arguments) {
  const std::u16string& argument = ArgumentAt(arguments, 1);
  return ArgumentCount(arguments) == 1 &&
         (argument == u"-Embedding" || argument == u"/Embedding");
}

std::uint32_t Run(const Platform& platform, const ShellPlatform& shell,
                  const WorkerPlatform& worker) {
  const std::u16string own_path = ModulePath(platform);
  const char16_t* command_line = platform.GetCommandLineW();
  const ArgumentList arguments =
      SplitCommandLine(command_line != nullptr ? command_line : u"", own_path);
  if (IsComLaunch(arguments)) return ServeDrops(platform, shell, own_path) ? 0 : 1;
  if (const std::optional<WorkerCommand> command = ParseWorkerCommand(arguments)) {
    return RunWorker(platform, shell, worker, *command);
  }
  return kWorkerUsage;
}

// As Vantorel.exe does: no box on a window station nobody sees.
void ReportFault(const Platform& platform, const ShellPlatform& shell, const char16_t* text) {
  std::uint32_t flags = 0;
  if (platform.GetUserObjectInformationW(&flags) && (flags & kWindowStationVisible) == 0) return;
  shell.MessageBoxW(text, u"Vantorel", kBoxIconError | kBoxSetForeground);
}

// The flow's own faults are std::runtime_error itself, with a sentence of
// ours (ASCII); what the runtime throws (std::length_error's
// "vector::_M_realloc_insert", say) means nothing to a user.
std::u16string FaultText(const std::runtime_error& fault) {
  if (typeid(fault) != typeid(std::runtime_error)) return kFaultText;
  std::u16string wide;
  for (const char* text = fault.what(); *text != '\0'; ++text) {
    wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
  }
  return wide;
}

}  // namespace

void RunShell(const Platform& platform, const ShellPlatform& shell, const WorkerPlatform& worker) {
  // The worker runs elevated: DLLs loaded by name come from system32 only.
  platform.SetDllDirectoryW(u"");
  platform.SetDefaultDllDirectories(kSearchSystem32);
  std::uint32_t status = kWorkerFault;
  try {
    status = Run(platform, shell, worker);
  } catch (const std::bad_alloc&) {
    ReportFault(platform, shell, kOutOfMemoryText);
  } catch (const std::runtime_error& fault) {
    try {
      ReportFault(platform, shell, FaultText(fault).c_str());
    } catch (const std::bad_alloc&) {
      ReportFault(platform, shell, kOutOfMemoryText);
    }
  } catch (...) {
    ReportFault(platform, shell, kFaultText);
  }
  platform.ExitProcess(status);
}
