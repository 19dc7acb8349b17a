// The hidden, unwaited start of the Windows network shell.
#ifndef VANTOREL_RULES_LAUNCH_HIDDEN_H_
#define VANTOREL_RULES_LAUNCH_HIDDEN_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

// The system directory as Windows gives it; empty when it cannot be read.
std::u16string SystemDirectory(const Platform& platform);

// The full path of netsh.exe in system_directory.
std::u16string NetshPath(std::u16string_view system_directory);

// The longest command line Windows starts a program with, in UTF-16 units,
// without the terminating NUL.
constexpr std::size_t kMaxCommandLine = 32766;

// "<netsh>" <arguments>: the command line netsh is started with.
std::u16string NetshCommandLine(std::u16string_view netsh, std::u16string_view arguments);

// Starts netsh.exe from the system directory with arguments: by full path as
// the application (no search, no file association), hidden, without a
// console, with the system directory as its working directory; does not wait
// for it. True when the start succeeded. A command line longer than
// kMaxCommandLine is not started at all, since part of it would name a
// different rule.
bool LaunchHidden(const Platform& platform, std::u16string_view arguments);

#endif  // VANTOREL_RULES_LAUNCH_HIDDEN_H_
