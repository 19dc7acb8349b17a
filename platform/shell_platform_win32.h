// The companion's platform table that calls the real Windows API.
#ifndef VANTOREL_PLATFORM_SHELL_PLATFORM_WIN32_H_
#define VANTOREL_PLATFORM_SHELL_PLATFORM_WIN32_H_

#include "platform/shell_platform.h"

const ShellPlatform& ShellWin32Platform();

#endif  // VANTOREL_PLATFORM_SHELL_PLATFORM_WIN32_H_
