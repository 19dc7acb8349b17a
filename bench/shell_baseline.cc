// The least a program doing Vantorel's job can do: start netsh hidden with a
// fixed argument text, the one Vantorel builds for the path bench.sh uses.
// bench.sh times Vantorel.exe against this.
#include <windows.h>
#include <shellapi.h>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(
      nullptr, nullptr, "C:\\windows\\system32\\netsh.exe",
      "advfirewall firewall add rule name=\"Vantorel-example.exe-577a2c2c6e2b8c9484e8b657fe578832\""
      " dir=out action=block program=\"c:\\program files\\example\\bin\\example.exe\"",
      nullptr, SW_HIDE));
  return result > 32 ? 0 : 1;
}
