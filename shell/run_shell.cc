#include "shell/run_shell.h"

#include <new>
#include <optional>
#include <string>

#include "driver/command_line.h"
#include "explorer/drop_server.h"
#include "explorer/elevate_selection.h"
#include "handoff/worker_command.h"
#include "shell/module_path.h"
#include "texts/messages.h"
#include "window/firewall_walk.h"
#include "window/list_window.h"
#include "worker/worker.h"

// What a fault means to the user: a sentence of ours, never the runtime's
// own text. A worker may have changed some programs before it. The string
// tables hold it in the user's language; these English ones stand in when
// even loading that fails.
const char16_t kOutOfMemoryText[] =
    u"Vantorel ran out of memory, so the selection may have been handled only in part. Close "
    u"some programs, then select the programs again and repeat the action.";
const char16_t kFaultText[] =
    u"Vantorel stopped on an unexpected fault, so the selection may have been handled only in "
    u"part. Select the programs again and repeat the action.";

// The companion tells the user of a worker that ended before it began,
// unless the worker told of its fault itself.
static_assert(kWorkerToldFault == kWorkerFault, "the worker's fault status, as the companion knows it");

namespace {

// The watchdog of an elevated worker starts the companion so to show its
// box once the worker has ended: the box's text comes from the worker
// alone (platform/worker_platform.h), never from a command line.
bool IsWatchdogBox(const ArgumentList& arguments) {
  return ArgumentCount(arguments) == 1 && ArgumentAt(arguments, 1) == kWatchdogBoxArgument;
}

// COM starts a local server with this switch.
bool IsComLaunch(const ArgumentList& arguments) {
  const std::u16string& argument = ArgumentAt(arguments, 1);
  return ArgumentCount(arguments) == 1 &&
         (argument == u"-Embedding" || argument == u"/Embedding");
}

std::uint32_t Run(const Platform& platform, const ShellPlatform& shell,
                  const WorkerPlatform& worker, const ItemPlatform& items,
                  const WindowPlatform& window) {
  const std::u16string own_path = ModulePath(platform);
  const char16_t* command_line = platform.GetCommandLineW();
  const ArgumentList arguments =
      SplitCommandLine(command_line != nullptr ? command_line : u"", own_path);
  if (ArgumentCount(arguments) == 0) {
    return RunListWindow(platform, shell, worker, items, window, FirewallWalk(shell), own_path) ? 0 : 1;
  }
  if (IsWatchdogBox(arguments)) {
    worker.ShowWatchdogBox();
    return kWorkerFault;  // as the worker that stalled ended
  }
  if (IsComLaunch(arguments)) return ServeDrops(platform, shell, items, worker, own_path) ? 0 : 1;
  // A line cut short in a quoted path would name a prefix of that path.
  if (EndsInsideQuotes(command_line != nullptr ? command_line : u"")) return kWorkerUsage;
  if (const std::optional<WorkerCommand> command = ParseWorkerCommand(arguments)) {
    return RunWorker(platform, shell, worker, items, *command);
  }
  return kWorkerUsage;
}

// As Vantorel.exe does: no box on a window station nobody sees. The text
// id in the user's language where it can be loaded, else the English one
// given.
void ReportFault(const Platform& platform, const ShellPlatform& shell, const WorkerPlatform& worker,
                 std::uint32_t id, const char16_t* english) {
  worker.SetWatchdog(0, u"", u"", false);  // the box may stay open as long as the user likes
  std::uint32_t flags = 0;
  if (platform.GetUserObjectInformationW(&flags) && (flags & kWindowStationVisible) == 0) return;
  std::u16string text;
  std::u16string title;
  try {
    const Messages messages = MessagesFor(shell);
    text = Text(messages, id);
    title = Text(messages, IDS_TITLE);
  } catch (...) {
    text.clear();  // memory is short: the English text below needs none
    title.clear();
  }
  shell.MessageBoxW(text.empty() ? english : text.c_str(),
                    title.empty() ? u"Vantorel" : title.c_str(), kBoxIconError | kBoxSetForeground);
}

}  // namespace

void RunShell(const Platform& platform, const ShellPlatform& shell, const WorkerPlatform& worker,
              const ItemPlatform& items, const WindowPlatform& window) {
  // The worker runs elevated: DLLs loaded by name come from system32 only.
  platform.SetDllDirectoryW(u"");
  platform.SetDefaultDllDirectories(kSearchSystem32);
  std::uint32_t status = kWorkerFault;
  try {
    status = Run(platform, shell, worker, items, window);
  } catch (const std::bad_alloc&) {
    ReportFault(platform, shell, worker, IDS_OUT_OF_MEMORY, kOutOfMemoryText);
  } catch (...) {
    ReportFault(platform, shell, worker, IDS_FAULT, kFaultText);
  }
  platform.ExitProcess(status);
}
