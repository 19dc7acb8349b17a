// The name of the rule a request's netsh text adds or deletes, for a caller
// that must tell requests' rules apart (the companion runs netsh side by
// side, never twice for one name at a time). A file of its own, so that
// Vantorel.exe, which never asks, does not carry it.
#ifndef VANTOREL_DRIVER_REQUEST_RULE_NAME_H_
#define VANTOREL_DRIVER_REQUEST_RULE_NAME_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

// Lower-cases path as NetshArgumentsForRequest does and gives the rule name
// its text holds for it, as UTF-16.
std::u16string RuleNameForRequest(const Platform& platform, std::u16string_view path);

#endif  // VANTOREL_DRIVER_REQUEST_RULE_NAME_H_
