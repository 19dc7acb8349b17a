// Fuzzes the companion's worker command lines: a selection of paths and of
// refused items is cut into runs (BatchWorkerParameters) and each run's
// command line is read back as the worker reads it (SplitCommandLine,
// ParseWorkerCommand).
//
// Input: two bytes for the limit, then UTF-16LE units; unit U+FFFF separates
// the items. An item that starts with U+FFFE is a refused one (the rest is
// its path), its end chosen by its length among the five refusals and one
// end that is no refusal.
//
// Checks: every item is in exactly one run or left out, refusals first, each
// kind in order; an item is left out only when it holds a double quote, a
// NUL or a "|", cannot fit alone, or is a refusal with an empty path or
// without a refusal's end; every command line stays within the limit, and
// each run but the last is full; each run reads back as the verb and
// exactly its refusals (item and reason) and paths.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "shell/worker_command.h"

namespace {

constexpr char16_t kSeparator = 0xFFFF;
constexpr char16_t kRefusedMark = 0xFFFE;
const std::u16string kOwnPath = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";
constexpr PathEnd kEnds[] = {PathEnd::kRefusedFolder,    PathEnd::kRefusedMissing,
                             PathEnd::kRefusedNotProgram, PathEnd::kRefusedShortcut,
                             PathEnd::kRefusedUnreadable, PathEnd::kDone};

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "worker_command_fuzz: %s\n", what);
    std::abort();
  }
}

std::size_t Length(const std::u16string& parameters) {
  return kOwnPath.size() + 3 + parameters.size();
}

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
  ShellDrop selection{(data[0] & 1) != 0 ? u"block" : u"unblock", {}};
  std::vector<PathOutcome> refused;
  for (const std::u16string& item : items) {
    if (!item.empty() && item[0] == kRefusedMark) {
      PathOutcome outcome;
      outcome.path = item.substr(1);
      outcome.end = kEnds[item.size() % (sizeof kEnds / sizeof kEnds[0])];
      refused.push_back(outcome);
    } else {
      selection.paths.push_back(item);
    }
  }
  const WorkerBatches result = BatchWorkerParameters(kOwnPath, selection, limit, refused);
  const std::size_t alone = Length(std::u16string(kWorkerMode) + u" " + selection.verb) + 3;

  std::vector<int> paths_seen(selection.paths.size(), 0);
  std::vector<int> refused_seen(refused.size(), 0);
  for (const std::size_t index : result.left_out) {
    Require(index < paths_seen.size(), "a left-out index is out of range");
    ++paths_seen[index];
    const std::u16string& path = selection.paths[index];
    Require(Holds(path, u'"') || Holds(path, u'\0') || Holds(path, u'|') ||
                alone + path.size() > limit,
            "a path that fits was left out");
  }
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
    Require(!batch.paths.empty() || !batch.refused.empty(), "a run carries nothing");
    Require(Length(batch.parameters) <= limit, "a command line passes the limit");
    Require(ShellCommandLineLength(kOwnPath, batch.parameters) == Length(batch.parameters),
            "the command line length is miscounted");
    if (b + 1 < result.batches.size()) {
      const WorkerBatch& next_run = result.batches[b + 1];
      const std::u16string next = next_run.refused.empty()
                                      ? selection.paths[next_run.paths.front()]
                                      : Token(refused[next_run.refused.front()]);
      Require(Length(batch.parameters) + next.size() + 3 > limit, "a run is not full");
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
    Require(command->refused.size() == batch.refused.size(), "a run reads back other refusals");
    for (std::size_t i = 0; i < batch.refused.size(); ++i) {
      const PathOutcome& sent = refused[batch.refused[i]];
      Require(command->refused[i].path == sent.path, "a refused item changed on the way");
      Require(command->refused[i].end == sent.end, "a refusal's reason changed on the way");
    }
  }
  for (const int count : paths_seen) Require(count == 1, "a path is in no run or in two");
  for (const int count : refused_seen) Require(count == 1, "a refusal is in no run or in two");
  return 0;
}
