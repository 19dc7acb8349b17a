#include "shell/elevate_selection.h"

#include <string>
#include <vector>

#include "rules/launch_hidden.h"
#include "shell/plain_text.h"
#include "shell/worker_command.h"

namespace {

struct Elevation {
  const ShellPlatform& shell;
  std::u16string file;
  std::u16string directory;
  std::size_t not_started = 0;  // paths left behind
  std::uint32_t error = 0;      // the shell's last refusal
  void* worker = nullptr;       // the latest worker started, while it may still run
};

// The previous worker is let finish first: one prompt, one set of netsh
// runs and one result box at a time, in the order of the selection.
std::uint32_t StartWorker(Elevation& elevation, const std::u16string& parameters) {
  if (elevation.worker != nullptr) {
    elevation.shell.MsgWaitForMultipleObjects(elevation.worker);
    elevation.shell.CloseHandle(elevation.worker);
    elevation.worker = nullptr;
  }
  void* owner = elevation.shell.GetForegroundWindow();
  void* worker = nullptr;
  const std::uint32_t error = elevation.shell.ShellExecuteExW(
      u"runas", elevation.file.c_str(), parameters.c_str(),
      elevation.directory.empty() ? nullptr : elevation.directory.c_str(), owner, &worker);
  if (error == kErrorSuccess) elevation.worker = worker;
  return error;
}

// Starts each run of the selection at the given limit; false when the user
// declined.
bool StartRuns(Elevation& elevation, const ShellDrop& selection, std::size_t limit) {
  const WorkerBatches runs = BatchWorkerParameters(elevation.file, selection, limit);
  elevation.not_started += runs.left_out.size();
  for (const WorkerBatch& run : runs.batches) {
    const std::uint32_t error = StartWorker(elevation, run.parameters);
    if (error == kErrorSuccess) continue;
    if (error == kErrorCancelled) return false;
    if (error == kErrorInsufficientBuffer && limit > kShortShellCommandLine &&
        ShellCommandLineLength(elevation.file, run.parameters) > kShortShellCommandLine) {
      ShellDrop shorter{selection.verb, {}};
      shorter.paths.reserve(run.paths.size());
      for (const std::size_t index : run.paths) shorter.paths.push_back(selection.paths[index]);
      const std::size_t before = elevation.not_started;
      if (!StartRuns(elevation, shorter, kShortShellCommandLine)) return false;
      if (elevation.not_started != before && elevation.error == kErrorSuccess) {
        elevation.error = error;
      }
      continue;
    }
    elevation.not_started += run.paths.size();
    elevation.error = error;
  }
  return true;
}

std::u16string Report(const Elevation& elevation) {
  std::u16string text = u"Nothing was changed for " + Programs(elevation.not_started);
  if (elevation.error == kErrorSuccess) return text + u": the path is too long to pass on.";
  return text + u": Vantorel could not start with administrator rights (error " +
         Decimal(elevation.error) + u").";
}

}  // namespace

void ElevateSelection(const Platform& platform, const ShellPlatform& shell,
                      std::u16string_view own_path, const ShellDrop& drop) {
  Elevation elevation{shell, std::u16string(own_path), SystemDirectory(platform)};
  const bool went_on = StartRuns(elevation, drop, kMaxCommandLine);
  // The last worker goes on alone.
  if (elevation.worker != nullptr) shell.CloseHandle(elevation.worker);
  if (!went_on || elevation.not_started == 0) return;
  const std::u16string text = Report(elevation);
  shell.MessageBoxW(text.c_str(), u"Vantorel", kBoxIconError | kBoxSetForeground);
}
