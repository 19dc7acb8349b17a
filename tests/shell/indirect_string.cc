// Prints what Explorer shows for an indirect string such as a verb's
// MUIVerb ("@C:\...\VantorelShell.exe,-100"): the user's UI language as
// four hex digits, a blank and SHLoadIndirectString's text in UTF-8. Exit
// status 1 when it cannot be resolved, after "error <HRESULT hex>".
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cstdio>
#include <string>

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 2) return 2;
  wchar_t text[1024] = {};
  const HRESULT result = SHLoadIndirectString(arguments[1], text, ARRAYSIZE(text), nullptr);
  if (FAILED(result)) {
    std::printf("error %08lx\n", static_cast<unsigned long>(result));
    return 1;
  }
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], bytes, nullptr, nullptr);
  std::printf("%04x %s\n", static_cast<unsigned>(GetUserDefaultUILanguage()), utf8.c_str());
  return 0;
}
