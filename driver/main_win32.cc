// Process entry of the Windows build.
#include <windows.h>

#include "platform/platform_win32.h"
#include "driver/run_command.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  RunCommand(Win32Platform());  // ends the process
  return kExitFault;
}
