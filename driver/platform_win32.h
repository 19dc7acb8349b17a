// The platform table that calls the real Windows API.
#ifndef VANTOREL_DRIVER_PLATFORM_WIN32_H_
#define VANTOREL_DRIVER_PLATFORM_WIN32_H_

#include "driver/platform.h"

const Platform& Win32Platform();

#endif  // VANTOREL_DRIVER_PLATFORM_WIN32_H_
