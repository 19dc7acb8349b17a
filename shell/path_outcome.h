// What became of one path in a worker run.
#ifndef VANTOREL_SHELL_PATH_OUTCOME_H_
#define VANTOREL_SHELL_PATH_OUTCOME_H_

#include <cstdint>
#include <string>

enum class PathEnd {
  kDone,         // netsh ended with exit code 0
  kFailed,       // netsh ended with another exit code
  kTimedOut,     // netsh did not end within the time allowed
  kNotStarted,   // netsh could not be started
  kUnread,       // netsh was started, but how it ended could not be read
  kTooLong,      // netsh's command line would pass the limit Windows has
  kNotAProgram,  // the path cannot name a program file; nothing was started
};

struct PathOutcome {
  std::u16string path;         // as the worker got it
  PathEnd end = PathEnd::kNotStarted;
  std::uint32_t exit_code = 0;  // netsh's, for kFailed
};

#endif  // VANTOREL_SHELL_PATH_OUTCOME_H_
