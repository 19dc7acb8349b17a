// The companion's elevated worker: one firewall change per path of its own
// command line, then one box that says how it went.
#ifndef VANTOREL_SHELL_WORKER_H_
#define VANTOREL_SHELL_WORKER_H_

#include <cstdint>

#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "shell/worker_command.h"

enum WorkerStatus : std::uint32_t {
  kWorkerAllDone = 0,        // every program is blocked or restored (or already was)
  kWorkerSomeFailed = 1,     // at least one path failed (the box names it)
  kWorkerUsage = 2,          // not a worker command line: nothing was done
  kWorkerFault = 3,          // a runtime fault, reported in a message box
  kWorkerPolicyIgnores = 4,  // every rule was added, but group policy makes Windows ignore them (or may)
};

// For each path in turn: the netsh text Vantorel.exe gives for it (the same
// core code, so the same rule name), netsh started the same way and waited
// for, unless the firewall says the wanted state holds already. For
// "block", then whether local rules take effect and the firewall is on.
// Shows the summary in one message box captioned "Vantorel" and returns the
// status. Writes no file and does nothing else.
WorkerStatus RunWorker(const Platform& platform, const ShellPlatform& shell,
                       const WorkerCommand& command);

#endif  // VANTOREL_SHELL_WORKER_H_
