// The argument check: a verb and a program path as typed, turned into the
// text netsh is started with, or refused.
#ifndef VANTOREL_DRIVER_FIREWALL_REQUEST_H_
#define VANTOREL_DRIVER_FIREWALL_REQUEST_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "rules/firewall_command.h"

// Lower-cases verb and path. For the verb "block" or "unblock" and a path
// that can name a program file, the add or delete text for the path; nothing
// for a usage error: another verb, or a path that is empty, all blanks (units
// 1 to 32) or ends in a backslash or a slash (a folder, as Windows takes both
// as separators; a backslash there would also escape netsh's closing quote).
std::optional<std::u16string> NetshArgumentsForRequest(const Platform& platform,
                                                       std::u16string_view verb,
                                                       std::u16string_view path);

// Whether a lower-cased path can name a program file: not empty, not all
// blanks (units 1 to 32), not ending in a backslash or a slash.
bool CanNameAProgram(std::u16string_view lower_path);

#endif  // VANTOREL_DRIVER_FIREWALL_REQUEST_H_
