#include "explorer/elevate_selection.h"

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "driver/lower_case.h"
#include "explorer/folder_walk.h"
#include "explorer/resolve_items.h"
#include "handoff/queued_signal.h"
#include "handoff/worker_command.h"
#include "rules/launch_hidden.h"
#include "texts/decimal.h"
#include "texts/messages.h"

namespace {

constexpr std::uint32_t kErrorAccessDenied = 5;  // ERROR_ACCESS_DENIED

struct Elevation {
  const ShellPlatform& shell;
  const WorkerPlatform& worker;
  std::u16string file;
  std::u16string directory;
  std::vector<std::u16string> too_long;     // items no command line can carry
  std::vector<std::u16string> unquotable;   // items holding a character no file name holds
  std::size_t not_started = 0;              // items of runs the shell refused
  std::size_t ended_early = 0;              // items of runs whose worker ended before its ticket
  std::uint32_t ended_status = 0;           // the last such worker's exit status
  std::size_t started = 0;                  // runs the shell started, whose worker began
  std::uint32_t error = 0;                  // the shell's last refusal
  std::vector<void*>* workers = nullptr;    // where the started workers' handles are kept
};

// The event a worker sets once it has its ticket, under a name nobody
// holds yet; null (with id 0) when none can be made.
struct QueuedEvent {
  void* handle = nullptr;
  std::uint64_t id = 0;
};

void MakeQueuedEvent(const Elevation& elevation, QueuedEvent& queued) {
  constexpr std::uint64_t kTries = 16;
  const std::uint64_t first = elevation.shell.GetTickCount64() % (kMostQueuedId / kTries) * kTries;
  bool existed = true;
  for (std::uint64_t id = first; existed && id < first + kTries; ++id) {
    const std::u16string name = QueuedEventName(id);
    existed = false;
    queued.handle = elevation.worker.CreateEventW(name.c_str(), &existed);
    if (queued.handle != nullptr) {
      queued.id = id;
      return;
    }
  }
  // No event can be made at all, or every name tried is taken.
}

// Starts one run of items items. A run that changes programs is given an
// event to set once its worker has taken its ticket, and the next run
// starts only then (or once the worker has ended, or after kQueuedWaitMs),
// so that the workers' tickets follow the order of the runs however fast
// each starts. A worker that ended before it took its ticket, other than
// after a fault it told of itself, is counted for the companion's box.
// Nothing here waits for a worker to end.
std::uint32_t StartWorker(Elevation& elevation, const std::u16string& parameters, bool elevated,
                          std::size_t items) {
  QueuedEvent queued;
  if (elevated) MakeQueuedEvent(elevation, queued);
  void* owner = elevation.shell.GetForegroundWindow();
  void* worker = nullptr;
  const std::uint32_t error = elevation.shell.ShellExecuteExW(
      elevated ? u"runas" : u"open", elevation.file.c_str(),
      (queued.handle != nullptr ? parameters + QueuedArgument(queued.id) : parameters).c_str(),
      elevation.directory.empty() ? nullptr : elevation.directory.c_str(), owner, &worker);
  if (error == kErrorSuccess && queued.handle != nullptr) {
    void* const handles[] = {queued.handle, worker};
    // Window messages are dispatched meanwhile: COM brings further drops so.
    const std::uint32_t waited =
        elevation.worker.MsgWaitForMultipleObjects(worker != nullptr ? 2 : 1, handles, kQueuedWaitMs);
    std::uint32_t status = 0;
    if (waited == kWaitObject0 + 1 && elevation.shell.GetExitCodeProcess(worker, &status) &&
        status != kWorkerToldFault) {
      elevation.ended_early += items;
      elevation.ended_status = status;
    }
  }
  if (queued.handle != nullptr) elevation.shell.CloseHandle(queued.handle);
  if (error == kErrorSuccess && worker != nullptr) {
    if (elevation.workers != nullptr) {
      elevation.workers->push_back(worker);
    } else {
      elevation.shell.CloseHandle(worker);
    }
  }
  return error;
}

bool CanBeQuoted(const std::u16string& path) {
  return path.find_first_of(std::u16string_view(u"\"|\0", 3)) == std::u16string::npos;
}

void LeaveBehind(Elevation& elevation, const std::u16string& path) {
  (CanBeQuoted(path) ? elevation.too_long : elevation.unquotable).push_back(path);
}

// Starts each run of the programs, refusals and folder groups at the given
// limit; false when the user declined.
bool StartRuns(Elevation& elevation, const ShellDrop& programs,
               const std::vector<PathOutcome>& refused, const std::vector<FolderGroup>& folders,
               std::size_t limit) {
  // Room in each run for the event's argument.
  const WorkerBatches runs =
      BatchWorkerParameters(elevation.file, programs, limit - kQueuedArgumentLength, refused, folders);
  for (const std::size_t index : runs.refused_left_out) LeaveBehind(elevation, refused[index].path);
  for (const std::size_t index : runs.folders_left_out) LeaveBehind(elevation, folders[index].folder);
  for (const std::size_t index : runs.left_out) LeaveBehind(elevation, programs.paths[index]);
  for (const WorkerBatch& run : runs.batches) {
    const std::size_t ended_before = elevation.ended_early;
    const std::uint32_t error = StartWorker(elevation, run.parameters, !run.paths.empty(),
                                            run.paths.size() + run.refused.size());
    if (error == kErrorSuccess) {
      // A worker that ended before it began takes none of the selection.
      if (elevation.ended_early == ended_before) ++elevation.started;
      continue;
    }
    if (error == kErrorCancelled) return false;
    if (error == kErrorInsufficientBuffer && limit > kShortShellCommandLine &&
        ShellCommandLineLength(elevation.file, run.parameters) + kQueuedArgumentLength >
            kShortShellCommandLine) {
      ShellDrop shorter{programs.verb, std::vector<std::u16string>(run.paths.size()),
                        programs.folders};
      std::transform(run.paths.begin(), run.paths.end(), shorter.paths.begin(),
                     [&programs](std::size_t index) { return programs.paths[index]; });
      std::vector<PathOutcome> shorter_refused(run.refused.size());
      std::transform(run.refused.begin(), run.refused.end(), shorter_refused.begin(),
                     [&refused](std::size_t index) { return refused[index]; });
      const std::size_t before = elevation.not_started;
      if (!StartRuns(elevation, shorter, shorter_refused, run.folders, kShortShellCommandLine)) {
        return false;
      }
      if (elevation.not_started != before && elevation.error == kErrorSuccess) {
        elevation.error = error;
      }
      continue;
    }
    elevation.not_started += run.paths.size() + run.refused.size();
    elevation.error = error;
  }
  return true;
}

// The file name after the last "\", or the whole path when it has none.
std::u16string FileName(const std::u16string& path) {
  const std::size_t separator = path.find_last_of(u'\\');
  return separator == std::u16string::npos || separator + 1 == path.size()
             ? path
             : path.substr(separator + 1);
}

// Up to ten names, one a line, then how many more.
std::u16string Names(const Messages& messages, const std::vector<std::u16string>& paths) {
  constexpr std::size_t kNamed = 10;
  std::u16string text;
  for (std::size_t i = 0; i < paths.size() && i < kNamed; ++i) text += u"\n" + FileName(paths[i]);
  if (paths.size() > kNamed) text += u"\n" + CountText(messages, IDS_AND_MORE_ONE, paths.size() - kNamed);
  return text;
}

std::u16string StartFailure(const Messages& messages, std::uint32_t error) {
  if (error == kErrorAccessDenied) return Text(messages, IDS_ELEVATION_DENIED);
  if (error == kErrorFileNotFound) return Text(messages, IDS_SHELL_NOT_FOUND);
  return Text(messages, IDS_ELEVATION_FAILED, {Decimal(error)});
}

// A crash's status code in hexadecimal, as Windows shows them; any other
// exit status in decimal.
std::u16string ExitStatus(std::uint32_t status) {
  constexpr std::uint32_t kFirstStatusCode = 0x80000000;
  if (status < kFirstStatusCode) return Decimal(status);
  constexpr std::u16string_view kHex = u"0123456789ABCDEF";
  constexpr unsigned kBitsPerDigit = 4;
  constexpr unsigned kDigits = 8;
  constexpr std::uint32_t kDigitMask = 0xF;
  std::u16string text = u"0x";
  for (unsigned digit = kDigits; digit-- > 0;) {
    text.push_back(kHex[(status >> (digit * kBitsPerDigit)) & kDigitMask]);
  }
  return text;
}

std::u16string Report(const Messages& messages, const Elevation& elevation) {
  std::u16string text;
  const auto paragraph = [&text](const std::u16string& more) {
    if (!text.empty()) text += u"\n\n";
    text += more;
  };
  if (!elevation.too_long.empty()) {
    paragraph(CountText(messages, IDS_TOO_LONG_ONE, elevation.too_long.size()) +
              Names(messages, elevation.too_long));
  }
  if (!elevation.unquotable.empty()) {
    paragraph(CountText(messages, IDS_UNQUOTABLE_ONE, elevation.unquotable.size()) +
              Names(messages, elevation.unquotable));
  }
  if (elevation.not_started != 0) {
    paragraph(Text(messages, IDS_SENTENCES,
                   {CountText(messages, IDS_NOTHING_DONE_ONE, elevation.not_started),
                    StartFailure(messages, elevation.error)}));
  }
  if (elevation.ended_early != 0) {
    paragraph(Text(messages, IDS_SENTENCES,
                   {CountText(messages, IDS_NOTHING_DONE_ONE, elevation.ended_early),
                    Text(messages, IDS_WORKER_ENDED, {ExitStatus(elevation.ended_status)})}));
  }
  return text;
}

// A box nobody could see (SYSTEM, a service) would wait for ever.
bool Unattended(const Platform& platform) {
  std::uint32_t flags = 0;
  return platform.GetUserObjectInformationW(&flags) && (flags & kWindowStationVisible) == 0;
}

// The selection, its folders walked (a folder verb's).
struct Expanded {
  ResolvedItems resolved;            // programs: those selected directly, then each folder's
  std::vector<FolderGroup> folders;  // ranges of resolved.programs
  std::vector<std::u16string> walked;  // the selected folders
  bool cancelled = false;
  bool over_limit = false;
};

// Walks the selected folders as the user, with a progress window where
// someone can see it; the files beside them are resolved as in any drop.
// A program met again (the same lower-cased path) counts where first met.
// answer is called before each item and each folder read.
Expanded Expand(const Platform& platform, const ItemPlatform& items,
                const WorkerPlatform& progress, const Messages& messages,
                const std::vector<std::u16string>& paths, const std::function<void()>& answer) {
  Expanded expanded;
  std::vector<std::u16string> files;
  std::set<std::u16string> seen;
  std::vector<PathOutcome> links;
  for (const std::u16string& path : paths) {
    if (!seen.insert(LowerWide(platform, path)).second) continue;
    std::uint32_t error = 0;
    const std::uint32_t attributes = items.GetFileAttributesW(path.c_str(), &error);
    const bool folder =
        attributes != kInvalidFileAttributes && (attributes & kFileAttributeDirectory) != 0;
    // A link to a folder is not followed, as in the walk; it is named.
    if (folder && (attributes & kFileAttributeReparsePoint) != 0) {
      links.push_back(PathOutcome{path, PathEnd::kRefusedLink, 0, 0});
      continue;
    }
    (folder ? expanded.walked : files).push_back(path);
  }
  expanded.resolved = ResolveItems(platform, items, files, answer);
  expanded.resolved.refused.insert(expanded.resolved.refused.end(), links.begin(), links.end());
  if (expanded.walked.empty()) return expanded;

  const bool shown =
      !Unattended(platform) &&
      progress.StartProgressDialog(Text(messages, IDS_TITLE).c_str(),
                                   Text(messages, IDS_WALK_STOPPING).c_str());
  const auto keep_going = [&progress, &messages, &answer, shown](std::size_t found) {
    answer();
    if (!shown) return true;
    if (progress.HasUserCancelled()) return false;
    progress.SetLine(1, LookingForPrograms(messages, found).c_str());
    return true;
  };
  const FolderWalk walk = WalkFolders(items, expanded.walked, kFolderProgramLimit, keep_going);
  if (shown) progress.StopProgressDialog();
  expanded.cancelled = walk.cancelled;
  expanded.over_limit = walk.over_limit;
  if (walk.cancelled || walk.over_limit) return expanded;

  std::vector<std::u16string>& programs = expanded.resolved.programs;
  std::set<std::u16string> programs_seen;
  for (const std::u16string& program : programs) programs_seen.insert(LowerWide(platform, program));
  for (const FolderFound& found : walk.folders) {
    FolderGroup group{found.folder, found.unreadable, programs.size(), 0, found.again};
    for (const std::u16string& program : found.programs) {
      if (!programs_seen.insert(LowerWide(platform, program)).second) continue;
      programs.push_back(program);
      ++group.count;
    }
    expanded.folders.push_back(std::move(group));
  }
  return expanded;
}

// The companion's own box when the folders hold too many programs: the
// folders follow, one a line.
std::u16string OverLimit(const Messages& messages, const std::vector<std::u16string>& folders) {
  std::u16string text = CountText(messages, IDS_OVER_LIMIT_ONE, kFolderProgramLimit);
  for (const std::u16string& folder : folders) text += u"\n" + folder;
  return text;
}

}  // namespace

std::u16string LookingForPrograms(const Messages& messages, std::size_t found) {
  return CountText(messages, IDS_WALK_LOOKING_ONE, found);
}

void ElevateSelection(const Platform& platform, const ShellPlatform& shell,
                      const ItemPlatform& items, const WorkerPlatform& progress,
                      std::u16string_view own_path, const ShellDrop& drop) {
  const Messages messages = MessagesFor(shell);
  if (drop.paths.empty()) {  // the drop could not be read: said, never lost
    shell.MessageBoxW(Text(messages, IDS_SELECTION_UNREAD).c_str(),
                      Text(messages, IDS_TITLE).c_str(), kBoxIconError | kBoxSetForeground);
    return;
  }
  // Meanwhile further clients are answered and their drops queued: the
  // next activation need not wait for a long selection.
  const std::function<void()> answer = [&shell] { shell.PeekMessageW(); };
  Expanded expanded;
  if (drop.folders) {
    expanded = Expand(platform, items, progress, messages, drop.paths, answer);
  } else {
    expanded.resolved = ResolveItems(platform, items, drop.paths, answer);
  }
  if (expanded.cancelled) return;
  if (expanded.over_limit) {
    if (!Unattended(platform)) {
      shell.MessageBoxW(OverLimit(messages, expanded.walked).c_str(),
                        Text(messages, IDS_TITLE).c_str(), kBoxIconError | kBoxSetForeground);
    }
    return;
  }
  const ResolvedItems& resolved = expanded.resolved;
  StartWorkers(platform, shell, progress, messages, own_path,
               ShellDrop{drop.verb, resolved.programs, drop.folders}, resolved.refused,
               expanded.folders, nullptr);
}

void StartWorkers(const Platform& platform, const ShellPlatform& shell,
                  const WorkerPlatform& worker, const Messages& messages,
                  std::u16string_view own_path, const ShellDrop& programs,
                  const std::vector<PathOutcome>& refused,
                  const std::vector<FolderGroup>& folders, std::vector<void*>* workers) {
  Elevation elevation{shell, worker, std::u16string(own_path), SystemDirectory(platform),
                      {}, {}, 0, 0, 0, 0, 0, workers};
  const bool went_on = StartRuns(elevation, programs, refused, folders, kMaxCommandLine);
  if (!went_on) return;
  const std::u16string text = Report(messages, elevation);
  if (text.empty()) return;
  // A warning when the worker took part of the selection, whose box follows.
  const std::uint32_t icon = elevation.started > 0 ? kBoxIconWarning : kBoxIconError;
  shell.MessageBoxW(text.c_str(), Text(messages, IDS_TITLE).c_str(), icon | kBoxSetForeground);
}
