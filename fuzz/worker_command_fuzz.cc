// Fuzzes the companion's worker command lines: a selection of paths and of
// refused items is cut into runs (BatchWorkerParameters) and each run's
// command line is read back as the worker reads it (SplitCommandLine,
// ParseWorkerCommand).
//
// Input: two bytes for the limit, then UTF-16LE units; unit U+FFFF separates
// the items. An item that starts with U+FFFE is a refused one (the rest is
// its path), its end chosen by its length among the five refusals and one
// end that is no refusal. An item that starts with U+FFFD is a selected
// folder (the rest is its path, its unreadable count the item's length):
// the paths after it, up to the next folder, were found in it.
//
// Checks: every item is in exactly one run or left out, refusals first, each
// kind in order; an item is left out only when it holds a double quote, a
// NUL or a "|", cannot fit alone, or is a refusal with an empty path or
// without a refusal's end; every command line stays within the limit, and
// each run but the last is full; each run reads back as the verb and
// exactly its refusals (item and reason), paths and folder marks. A folder
// is left out only when its mark cannot travel (then all its paths are left
// out too); each path reads back in its own folder; a folder's unreadable
// count arrives once, in its first mark; a mark without paths is the last
// of a folder with no path carried at all.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "handoff/worker_command.h"

namespace {

constexpr char16_t kSeparator = 0xFFFF;
constexpr char16_t kRefusedMark = 0xFFFE;
constexpr char16_t kFolderMark = 0xFFFD;
constexpr std::size_t kNoFolder = static_cast<std::size_t>(-1);
const std::u16string kOwnPath = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";
constexpr PathEnd kEnds[] = {PathEnd::kRefusedFolder,     PathEnd::kRefusedMissing,
                             PathEnd::kRefusedNotProgram, PathEnd::kRefusedShortcut,
                             PathEnd::kRefusedUnreadable, PathEnd::kRefusedLink,
                             PathEnd::kDone};

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "worker_command_fuzz: %s\n", what);
    std::abort();
  }
}

std::size_t Length(const std::u16string& parameters) {
  return kOwnPath.size() + 3 + parameters.size();
}

std::u16string Decimal(std::size_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

// "tree <unreadable>|<folder>", or "tree <unreadable> <again>|<folder>".
std::u16string Mark(const FolderGroup& folder) {
  return u"tree " + Decimal(folder.unreadable) +
         (folder.again != 0 ? u" " + Decimal(folder.again) : u"") + u"|" + folder.folder;
}

std::size_t MarkLength(const FolderGroup& folder) { return Mark(folder).size(); }

bool Holds(const std::u16string& text, char16_t unit) {
  return text.find(unit) != std::u16string::npos;
}

// The argument a refused item travels as; empty for an end that is none.
std::u16string Token(const PathOutcome& refused) {
  const char16_t* word = RefusalWord(refused.end);
  return word == nullptr ? std::u16string() : word + (u"|" + refused.path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // From a little over the head alone to a little over Windows' limit.
  const std::size_t limit = 60 + (static_cast<std::size_t>(data[0] | (data[1] << 8)) % 33000);
  std::vector<std::u16string> items{std::u16string()};
  for (std::size_t i = 2; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == kSeparator) {
      items.emplace_back();
    } else {
      items.back().push_back(unit);
    }
  }
  ShellDrop selection{(data[0] & 1) != 0 ? u"block" : u"unblock", {}, false};
  std::vector<PathOutcome> refused;
  std::vector<FolderGroup> folders;
  std::vector<std::size_t> folder_of;  // each path's folder, or kNoFolder
  for (const std::u16string& item : items) {
    if (!item.empty() && item[0] == kRefusedMark) {
      PathOutcome outcome;
      outcome.path = item.substr(1);
      outcome.end = kEnds[item.size() % (sizeof kEnds / sizeof kEnds[0])];
      refused.push_back(outcome);
    } else if (!item.empty() && item[0] == kFolderMark) {
      folders.push_back(
          FolderGroup{item.substr(1), item.size(), selection.paths.size(), 0, item.size() / 2 % 3});
      selection.folders = true;
    } else {
      selection.paths.push_back(item);
      folder_of.push_back(folders.empty() ? kNoFolder : folders.size() - 1);
      if (!folders.empty()) ++folders.back().count;
    }
  }
  // The window's removal of programs that no longer exist carries paths alone.
  if (refused.empty() && !selection.folders && (data[0] & 2) != 0) selection.verb = u"remove";
  const WorkerBatches result =
      BatchWorkerParameters(kOwnPath, selection, limit, refused, folders);
  const std::size_t alone = Length(std::u16string(kWorkerMode) + u" " + selection.verb) + 3;

  std::vector<int> paths_seen(selection.paths.size(), 0);
  std::vector<int> refused_seen(refused.size(), 0);
  std::vector<bool> folder_left_out(folders.size(), false);
  for (const std::size_t index : result.folders_left_out) {
    Require(index < folders.size(), "a left-out folder's index is out of range");
    Require(!folder_left_out[index], "a folder is left out twice");
    folder_left_out[index] = true;
    const std::u16string token = Mark(folders[index]);
    Require(folders[index].folder.empty() || Holds(token, u'"') || Holds(token, u'\0') ||
                Holds(folders[index].folder, u'|') || alone + token.size() > limit,
            "a folder that fits was left out");
  }
  for (const std::size_t index : result.left_out) {
    Require(index < paths_seen.size(), "a left-out index is out of range");
    ++paths_seen[index];
    const std::u16string& path = selection.paths[index];
    const std::size_t folder = folder_of[index];
    const std::size_t mark = folder == kNoFolder ? 0 : MarkLength(folders[folder]) + 3;
    Require(Holds(path, u'"') || Holds(path, u'\0') || Holds(path, u'|') ||
                (folder != kNoFolder && folder_left_out[folder]) ||
                alone + mark + path.size() > limit,
            "a path that fits was left out");
  }
  for (std::size_t i = 0; i < selection.paths.size(); ++i) {
    if (folder_of[i] != kNoFolder && folder_left_out[folder_of[i]]) {
      Require(paths_seen[i] == 1, "a path of a left-out folder travels");
    }
  }
  std::vector<std::size_t> carried(folders.size(), 0);     // paths carried per folder
  std::vector<std::size_t> marks_seen(folders.size(), 0);
  std::vector<std::size_t> unreadable(folders.size(), 0);
  std::vector<std::size_t> again(folders.size(), 0);
  for (std::size_t i = 0; i < selection.paths.size(); ++i) {
    if (folder_of[i] != kNoFolder && paths_seen[i] == 0) ++carried[folder_of[i]];
  }
  std::size_t next_mark = 0;  // folders are marked in order
  for (const std::size_t index : result.refused_left_out) {
    Require(index < refused_seen.size(), "a left-out refusal's index is out of range");
    ++refused_seen[index];
    const std::u16string token = Token(refused[index]);
    Require(token.empty() || refused[index].path.empty() || Holds(refused[index].path, u'|') ||
                Holds(token, u'"') || Holds(token, u'\0') || alone + token.size() > limit,
            "a refusal that fits was left out");
  }
  // The order every item travels in: refusals, then paths.
  std::size_t last = 0;
  bool first = true;
  bool paths_begun = false;
  for (std::size_t b = 0; b < result.batches.size(); ++b) {
    const WorkerBatch& batch = result.batches[b];
    Require(!batch.paths.empty() || !batch.refused.empty() || !batch.folders.empty(),
            "a run carries nothing");
    Require(Length(batch.parameters) <= limit, "a command line passes the limit");
    Require(ShellCommandLineLength(kOwnPath, batch.parameters) == Length(batch.parameters),
            "the command line length is miscounted");
    if (b + 1 < result.batches.size()) {
      // What the next run starts with would not have fitted: a refusal, a
      // path (selected directly, or going on with this run's last folder),
      // or a new folder's mark with its first path.
      const WorkerBatch& next_run = result.batches[b + 1];
      std::size_t next = 0;
      if (!next_run.refused.empty()) {
        next = Token(refused[next_run.refused.front()]).size() + 3;
      } else if (next_run.folders.empty() || next_run.folders.front().first != 0) {
        next = selection.paths[next_run.paths.front()].size() + 3;
      } else {
        const FolderGroup& head = next_run.folders.front();
        const std::size_t path = head.count > 0 ? next_run.paths.front() : kNoFolder;
        const bool goes_on = path != kNoFolder && !batch.paths.empty() &&
                             folder_of[batch.paths.back()] == folder_of[path];
        if (!goes_on) next = MarkLength(head) + 3;
        if (path != kNoFolder) next += selection.paths[path].size() + 3;
      }
      Require(Length(batch.parameters) + next > limit, "a run is not full");
    }
    for (const std::size_t index : batch.refused) {
      Require(index < refused_seen.size(), "a run's refusal index is out of range");
      Require(!paths_begun, "a refusal travels after a path");
      Require(first || index > last, "refusals are out of order");
      first = false;
      last = index;
      ++refused_seen[index];
    }
    for (const std::size_t index : batch.paths) {
      Require(index < paths_seen.size(), "a run's index is out of range");
      Require(!paths_begun || index > last, "runs are out of order");
      paths_begun = true;
      last = index;
      ++paths_seen[index];
    }
    const std::u16string command_line = u"\"" + kOwnPath + u"\" " + batch.parameters;
    const std::optional<WorkerCommand> command =
        ParseWorkerCommand(SplitCommandLine(command_line.c_str(), kOwnPath));
    Require(command.has_value(), "a run is not read back as a worker command line");
    Require(command->verb == selection.verb, "the verb changed");
    Require(command->paths.size() == batch.paths.size(), "a run reads back as other paths");
    for (std::size_t i = 0; i < batch.paths.size(); ++i) {
      Require(command->paths[i] == selection.paths[batch.paths[i]], "a path changed on the way");
    }
    Require(command->folders == batch.folders, "a run reads back other folder marks");
    for (std::size_t g = 0; g < batch.folders.size(); ++g) {
      const FolderGroup& group = batch.folders[g];
      // A mark with paths is theirs; one without is the next folder's.
      std::size_t folder = next_mark;
      if (group.count > 0) {
        Require(group.first < batch.paths.size(), "a mark's range is out of range");
        folder = folder_of[batch.paths[group.first]];
      } else {
        while (folder < folders.size() && folder_left_out[folder]) ++folder;
      }
      Require(folder < folders.size() && folders[folder].folder == group.folder &&
                  folder + 1 >= next_mark,
              "a mark names another folder, or folders out of order");
      next_mark = folder + 1;
      ++marks_seen[folder];
      Require(marks_seen[folder] == 1 || group.unreadable == 0, "unreadable counted twice");
      Require(marks_seen[folder] == 1 || group.again == 0, "folders met again counted twice");
      unreadable[folder] += group.unreadable;
      again[folder] += group.again;
      Require(group.first + group.count <= batch.paths.size(), "a mark's range is out of range");
      for (std::size_t i = group.first; i < group.first + group.count; ++i) {
        Require(folders[folder_of[batch.paths[i]]].folder == group.folder,
                "a path reads back in another folder");
      }
      Require(group.count > 0 || carried[folder] == 0, "a mark travels without its paths");
      Require(g + 1 == batch.folders.size() || group.first + group.count == batch.folders[g + 1].first,
              "marks do not follow one another");
    }
    if (!batch.folders.empty()) {
      Require(batch.folders.back().first + batch.folders.back().count == batch.paths.size(),
              "the last folder does not reach the end of its run");
    }
    for (std::size_t i = 0; i < batch.paths.size(); ++i) {
      const bool in_group = !batch.folders.empty() && i >= batch.folders.front().first;
      Require(in_group == (folder_of[batch.paths[i]] != kNoFolder),
              "a path travels outside its folder");
    }
    Require(command->refused.size() == batch.refused.size(), "a run reads back other refusals");
    for (std::size_t i = 0; i < batch.refused.size(); ++i) {
      const PathOutcome& sent = refused[batch.refused[i]];
      Require(command->refused[i].path == sent.path, "a refused item changed on the way");
      Require(command->refused[i].end == sent.end, "a refusal's reason changed on the way");
    }
  }
  for (const int count : paths_seen) Require(count == 1, "a path is in no run or in two");
  for (const int count : refused_seen) Require(count == 1, "a refusal is in no run or in two");
  for (std::size_t f = 0; f < folders.size(); ++f) {
    if (folder_left_out[f]) continue;
    Require(marks_seen[f] > 0, "a folder is in no run and not left out");
    Require(unreadable[f] == folders[f].unreadable, "a folder's unreadable count changed");
    Require(again[f] == folders[f].again, "a folder's count of folders met again changed");
  }
  return 0;
}
