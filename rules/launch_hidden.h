// The hidden, unwaited start of the Windows network shell.
#ifndef VANTOREL_RULES_LAUNCH_HIDDEN_H_
#define VANTOREL_RULES_LAUNCH_HIDDEN_H_

#include <string>
#include <string_view>

#include "driver/platform.h"

// The full path of netsh.exe in the system directory; empty when the system
// directory cannot be read.
std::string NetshPath(const Platform& platform);

// Starts netsh.exe from the system directory, by full path so that no copy in
// the current or the program's own folder can stand in for it, with arguments
// and a hidden window; does not wait for it. True when the start succeeded.
bool LaunchHidden(const Platform& platform, const std::string& arguments);

#endif  // VANTOREL_RULES_LAUNCH_HIDDEN_H_
