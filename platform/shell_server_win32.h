// The COM local server behind the companion's table: the class factories of
// the block and restore drop targets, and the wait in the message loop.
#ifndef VANTOREL_PLATFORM_SHELL_SERVER_WIN32_H_
#define VANTOREL_PLATFORM_SHELL_SERVER_WIN32_H_

#include <cstdint>

#include "platform/shell_platform.h"

// ShellPlatform::CoRegisterClassObject, CoRevokeClassObject, GetMessageW,
// MsgWaitForMultipleObjectsEx and PeekMessageW.
bool RegisterDropTargetClasses();
void RevokeDropTargetClasses();
ServerActivity WaitForServerActivity(std::uint32_t timeout_ms);
bool WaitForServerCall(std::uint32_t timeout_ms);
void DispatchServerCalls();

#endif  // VANTOREL_PLATFORM_SHELL_SERVER_WIN32_H_
