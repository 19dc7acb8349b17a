// Process entry of VantorelShell.exe, the Explorer companion.
#include <windows.h>

#include "platform/item_platform_win32.h"
#include "platform/platform_win32.h"
#include "platform/shell_platform_win32.h"
#include "platform/window_platform_win32.h"
#include "platform/worker_platform_win32.h"
#include "shell/run_shell.h"
#include "worker/worker.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  RunShell(Win32Platform(), ShellWin32Platform(), WorkerWin32Platform(), ItemWin32Platform(),
           WindowWin32Platform());  // ends the process
  return kWorkerFault;
}
