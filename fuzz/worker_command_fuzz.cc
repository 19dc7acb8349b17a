// Fuzzes the companion's worker command lines: a selection of paths is cut
// into runs (BatchWorkerParameters) and each run's command line is read back
// as the worker reads it (SplitCommandLine, ParseWorkerCommand).
//
// Input: two bytes for the limit, then UTF-16LE units; unit U+FFFF separates
// the paths.
//
// Checks: every path is in exactly one run or left out, in order; a path is
// left out only when it holds a double quote or a NUL, or cannot fit alone;
// every command line stays within the limit, and each run but the last is
// full; each run reads back as the verb and exactly its paths.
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
const std::u16string kOwnPath = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "worker_command_fuzz: %s\n", what);
    std::abort();
  }
}

std::size_t Length(const std::u16string& parameters) {
  return kOwnPath.size() + 3 + parameters.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // From a little over the head alone to a little over Windows' limit.
  const std::size_t limit = 60 + (static_cast<std::size_t>(data[0] | (data[1] << 8)) % 33000);
  ShellDrop selection{(data[0] & 1) != 0 ? u"block" : u"unblock", {std::u16string()}};
  for (std::size_t i = 2; i + 1 < size; i += 2) {
    const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == kSeparator) {
      selection.paths.emplace_back();
    } else {
      selection.paths.back().push_back(unit);
    }
  }
  const WorkerBatches result = BatchWorkerParameters(kOwnPath, selection, limit);
  const std::size_t alone = Length(std::u16string(kWorkerMode) + u" " + selection.verb) + 3;

  std::vector<int> seen(selection.paths.size(), 0);
  for (const std::size_t index : result.left_out) {
    Require(index < seen.size(), "a left-out index is out of range");
    ++seen[index];
    const std::u16string& path = selection.paths[index];
    Require(path.find(u'"') != std::u16string::npos || path.find(u'\0') != std::u16string::npos ||
                alone + path.size() > limit,
            "a path that fits was left out");
  }
  std::size_t last = 0;
  bool first = true;
  for (std::size_t b = 0; b < result.batches.size(); ++b) {
    const WorkerBatch& batch = result.batches[b];
    Require(!batch.paths.empty(), "a run carries no path");
    Require(Length(batch.parameters) <= limit, "a command line passes the limit");
    Require(ShellCommandLineLength(kOwnPath, batch.parameters) == Length(batch.parameters),
            "the command line length is miscounted");
    if (b + 1 < result.batches.size()) {
      const std::u16string& next = selection.paths[result.batches[b + 1].paths.front()];
      Require(Length(batch.parameters) + next.size() + 3 > limit, "a run is not full");
    }
    for (const std::size_t index : batch.paths) {
      Require(index < seen.size(), "a run's index is out of range");
      Require(first || index > last, "runs are out of order");
      first = false;
      last = index;
      ++seen[index];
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
  }
  for (const int count : seen) Require(count == 1, "a path is in no run or in two");
  return 0;
}
