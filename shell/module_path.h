// The full path of the running executable.
#ifndef VANTOREL_SHELL_MODULE_PATH_H_
#define VANTOREL_SHELL_MODULE_PATH_H_

#include <string>

#include "platform/platform.h"

// GetModuleFileNameW's answer, whatever its length; empty when it fails.
std::u16string ModulePath(const Platform& platform);

#endif  // VANTOREL_SHELL_MODULE_PATH_H_
