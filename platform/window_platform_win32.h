// The window's platform table that calls the real Windows API.
#ifndef VANTOREL_PLATFORM_WINDOW_PLATFORM_WIN32_H_
#define VANTOREL_PLATFORM_WINDOW_PLATFORM_WIN32_H_

#include "platform/window_platform.h"

const WindowPlatform& WindowWin32Platform();

#endif  // VANTOREL_PLATFORM_WINDOW_PLATFORM_WIN32_H_
