// A netsh.exe that exits at once: put in the wine prefix's system32 by
// bench.sh so that timing Vantorel.exe never runs a real firewall command.
#include <windows.h>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  return 0;
}
