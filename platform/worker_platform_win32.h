// The worker's platform table that calls the real Windows API.
#ifndef VANTOREL_PLATFORM_WORKER_PLATFORM_WIN32_H_
#define VANTOREL_PLATFORM_WORKER_PLATFORM_WIN32_H_

#include "platform/worker_platform.h"

const WorkerPlatform& WorkerWin32Platform();

#endif  // VANTOREL_PLATFORM_WORKER_PLATFORM_WIN32_H_
