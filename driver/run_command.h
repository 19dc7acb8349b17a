// One whole run: the command line in, at most one firewall command started,
// the process ended with a status that tells the caller what happened.
#ifndef VANTOREL_DRIVER_RUN_COMMAND_H_
#define VANTOREL_DRIVER_RUN_COMMAND_H_

#include <cstdint>

#include "platform/platform.h"

enum ExitStatus : std::uint32_t {
  kExitStarted = 0,     // the firewall command was started
  kExitNotStarted = 1,  // netsh could not be started
  kExitUsage = 2,       // not "block|unblock <path>": nothing was started
  kExitFault = 3,       // a runtime fault, reported in a message box
};

// Keeps DLLs loaded by name out of the current and the executable's folder,
// splits the command line, and for "block <path>" or "unblock <path>" starts
// netsh hidden with the add or delete text for the lower-cased path. Ends
// through platform.ExitProcess; every text is released before that call. A
// fault is shown in a message box only on an interactive window station.
void RunCommand(const Platform& platform);

#endif  // VANTOREL_DRIVER_RUN_COMMAND_H_
