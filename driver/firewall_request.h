// The argument check: a verb and a program path as typed, turned into the
// text netsh is started with, or refused.
#ifndef VANTOREL_DRIVER_FIREWALL_REQUEST_H_
#define VANTOREL_DRIVER_FIREWALL_REQUEST_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// Lower-cases verb and path. For the verb "block" or "unblock" and a path
// that can name a program file, the add or delete text for the path; nothing
// for a usage error: another verb, or a path that is empty, all blanks (units
// 1 to 32) or ends in a backslash (a folder, and a backslash there would
// escape netsh's closing quote).
std::optional<std::u16string> NetshArgumentsForRequest(const Platform& platform,
                                                       std::u16string_view verb,
                                                       std::u16string_view path);

#endif  // VANTOREL_DRIVER_FIREWALL_REQUEST_H_
