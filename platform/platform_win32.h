// The platform table that calls the real Windows API.
#ifndef VANTOREL_PLATFORM_PLATFORM_WIN32_H_
#define VANTOREL_PLATFORM_PLATFORM_WIN32_H_

#include "platform/platform.h"

const Platform& Win32Platform();

#endif  // VANTOREL_PLATFORM_PLATFORM_WIN32_H_
