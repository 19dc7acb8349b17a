// The hidden, unwaited start of the Windows network shell.
#ifndef VANTOREL_RULES_LAUNCH_HIDDEN_H_
#define VANTOREL_RULES_LAUNCH_HIDDEN_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "driver/platform.h"

// The full path of netsh.exe in the system directory; empty when the system
// directory cannot be read.
std::string NetshPath(const Platform& platform);

// The longest command line Windows starts a program with, in characters,
// without the terminating NUL.
constexpr std::size_t kMaxCommandLine = 32766;

// Starts netsh.exe from the system directory, by full path so that no copy in
// the current or the program's own folder can stand in for it, with arguments
// and a hidden window; does not wait for it. True when the start succeeded.
// A command line longer than kMaxCommandLine is not started at all, since
// part of it would be a different rule.
bool LaunchHidden(const Platform& platform, const std::string& arguments);

#endif  // VANTOREL_RULES_LAUNCH_HIDDEN_H_
