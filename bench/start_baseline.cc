// The least a program doing Vantorel's job can do: lower-case the path with
// CharLowerBuffW (which loads user32, as in Vantorel) and start netsh hidden
// with a fixed argument text, the one Vantorel builds for the path bench.sh
// uses, the way Vantorel starts it. bench.sh times Vantorel.exe against this.
#include <windows.h>

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  wchar_t path[] = L"C:\\Program Files\\Example\\bin\\example.exe";
  CharLowerBuffW(path, lstrlenW(path));
  wchar_t command_line[] =
      L"\"C:\\windows\\system32\\netsh.exe\" advfirewall firewall add rule"
      L" name=\"Vantorel-example.exe-577a2c2c6e2b8c9484e8b657fe578832\""
      L" dir=out action=block program=\"c:\\program files\\example\\bin\\example.exe\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(L"C:\\windows\\system32\\netsh.exe", command_line, nullptr, nullptr, FALSE,
                      CREATE_NO_WINDOW, nullptr, L"C:\\windows\\system32", &startup, &process)) {
    return 1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return 0;
}
