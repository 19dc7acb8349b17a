// The command line of the companion's elevated worker,
//
//   "<VantorelShell.exe>" worker <verb> "<path>" "<path>" ...
//
// made by the non-elevated part for ShellExecuteExW and read back by the
// worker with SplitCommandLine (driver/command_line.h), whose rules the
// quoting follows: a quoted path keeps its blanks, and a backslash before
// the closing quote is an ordinary character.
#ifndef VANTOREL_SHELL_WORKER_COMMAND_H_
#define VANTOREL_SHELL_WORKER_COMMAND_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "platform/shell_platform.h"
#include "shell/path_outcome.h"

// The first argument of a worker's command line.
constexpr char16_t kWorkerMode[] = u"worker";

struct WorkerBatch {
  std::vector<std::size_t> paths;  // indices of its paths in the selection
  std::u16string parameters;       // worker <verb> "<path>"...
};

struct WorkerBatches {
  std::vector<WorkerBatch> batches;
  std::vector<std::size_t> left_out;  // indices of paths no command line can carry
};

// The length, in UTF-16 units, of the command line the shell starts file
// with: "<file>" <parameters>.
std::size_t ShellCommandLineLength(std::u16string_view file, std::u16string_view parameters);

// The selection's paths, in order, in as few runs of the worker own_path as
// fit: the command line of each run stays within limit units. A path that
// holds a double quote or a NUL, or that would not fit even alone, is in no
// run and listed in left_out.
WorkerBatches BatchWorkerParameters(std::u16string_view own_path, const ShellDrop& selection,
                                    std::size_t limit);

struct WorkerCommand {
  std::u16string verb;  // "block" or "unblock"
  std::vector<std::u16string> paths;  // the programs to change, in order
  std::vector<PathOutcome> refused;   // items the companion refused (PathEnd::kRefused*), in order
};

// For "worker block|unblock <path>..." with at least one path (the verb
// exactly as the non-elevated part writes it), the verb and the paths;
// nothing for any other argument list.
std::optional<WorkerCommand> ParseWorkerCommand(const ArgumentList& arguments);

#endif  // VANTOREL_SHELL_WORKER_COMMAND_H_
