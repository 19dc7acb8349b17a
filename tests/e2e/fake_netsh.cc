// A recording stand-in for netsh.exe: each start appends one line to
// "<own full path>.log" and ends with status 0.
//
// The line is "cmd=<hex> flags=<hex> show=<hex> cwd=<hex>": the UTF-16LE
// bytes of GetCommandLineW, the dwFlags and wShowWindow fields of
// GetStartupInfoW and the UTF-16LE bytes of the current directory, so that
// any unit survives.
#include <windows.h>

#include <string>

namespace {

void AppendHex(std::string& line, const char* bytes, DWORD length) {
  static const char kDigits[] = "0123456789abcdef";
  for (DWORD i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    line.push_back(kDigits[byte >> 4]);
    line.push_back(kDigits[byte & 15]);
  }
}

void AppendNumber(std::string& line, DWORD value) {
  const char text[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                        static_cast<char>(value >> 8), static_cast<char>(value)};
  AppendHex(line, text, 4);
}

void AppendWide(std::string& line, const wchar_t* text, size_t length) {
  AppendHex(line, reinterpret_cast<const char*>(text), static_cast<DWORD>(length * sizeof(wchar_t)));
}

std::wstring CurrentDirectory() {
  std::wstring directory(MAX_PATH, L'\0');
  DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(directory.size()), directory.data());
  if (length >= directory.size()) {
    directory.resize(length);
    length = GetCurrentDirectoryW(length, directory.data());
  }
  directory.resize(length < directory.size() ? length : 0);
  return directory;
}

std::wstring OwnPath() {
  std::wstring path(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  return path;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::wstring own_path = OwnPath();
  if (own_path.empty()) return 2;

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  const wchar_t* command_line = GetCommandLineW();
  const std::wstring directory = CurrentDirectory();

  std::string line = "cmd=";
  AppendWide(line, command_line, lstrlenW(command_line));
  line += " flags=";
  AppendNumber(line, startup.dwFlags);
  line += " show=";
  AppendNumber(line, startup.wShowWindow);
  line += " cwd=";
  AppendWide(line, directory.data(), directory.size());
  line += '\n';

  // One append-only write per record, so records of concurrent starts never
  // interleave.
  const HANDLE log = CreateFileW((own_path + L".log").c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return 3;
  DWORD written = 0;
  const BOOL ok = WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(log);
  return ok && written == line.size() ? 0 : 4;
}
