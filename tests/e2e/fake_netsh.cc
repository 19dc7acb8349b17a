// A recording stand-in for netsh.exe: each start appends one line to
// "<own full path>.log" and ends with status 0 (see the firewall's state
// below for the exception).
//
// The line is "cmd=<hex> flags=<hex> show=<hex> cwd=<hex> parent=<hex>": the
// UTF-16LE bytes of GetCommandLineW, the dwFlags and wShowWindow fields of
// GetStartupInfoW, the UTF-16LE bytes of the current directory, so that any
// unit survives, and the ID of the process that started it.
//
// A test picks other exit statuses with "<own full path>.exits": a line
// "<status> <hex>" makes each start whose command line holds the text of the
// hex (UTF-16LE bytes) end with that status.
//
// Times, for tests of runs side by side: each record also has "pid=<hex>
// start=<hex>", its process ID and the system time (milliseconds, from
// GetSystemTimeAsFileTime) when it began. "<own full path>.sleep" makes
// starts sleep before they end: a line "<ms>" (decimal; 4294967295: for
// ever) for every start, "<ms> <hex>" for those whose command line holds the
// text of the hex; the first line that fits decides. After a sleep the start
// appends "end pid=<hex> at=<hex>".
//
// The firewall's state: where the prefix has the firewall double's store
// (tests/firewall/store_win32.h), a start whose exit status no ".exits" line
// chose applies its command to the store as netsh would
// (tests/firewall/netsh_firewall.h) once its sleep is over, ends with
// netsh's exit code and appends "fw pid=<hex> exit=<hex> text=<hex>", the
// UTF-16LE bytes of what netsh prints; a command it cannot read appends
// "fw pid=<hex> error=<hex>" instead and ends with 1.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/firewall/netsh_firewall.h"
#include "tests/firewall/store_win32.h"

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

DWORD ParentProcessId() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  DWORD parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == GetCurrentProcessId()) parent = entry.th32ParentProcessID;
  }
  CloseHandle(snapshot);
  return parent;
}

std::string ReadAll(const std::wstring& path) {
  std::string bytes;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  CloseHandle(file);
  return bytes;
}

std::wstring FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16)));
  }
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
}

// The value of the first "<value> <hex>" line of lines whose text the
// command line holds; a line without a text fits every command line when
// any_line. Nothing fits: fallback.
DWORD ChosenValue(const std::string& lines, const std::wstring& command_line, bool any_line,
                  DWORD fallback) {
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    const std::string line = lines.substr(start, end - start);
    start = end + 1;
    const size_t blank = line.find(' ');
    if (blank == std::string::npos) {
      if (any_line && !line.empty()) return std::strtoul(line.c_str(), nullptr, 10);
      continue;
    }
    const std::wstring text = FromHex(line.substr(blank + 1));
    if (!text.empty() && command_line.find(text) != std::wstring::npos) {
      return std::strtoul(line.substr(0, blank).c_str(), nullptr, 10);
    }
  }
  return fallback;
}

// Milliseconds since 1601, as the system clock tells.
ULONGLONG NowMs() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return ((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
}

void AppendTime(std::string& line, ULONGLONG ms) {
  AppendNumber(line, static_cast<DWORD>(ms >> 32));
  AppendNumber(line, static_cast<DWORD>(ms));
}

// One append-only write per line, under a mutex: Wine's appends are a seek
// and a write, so lines of concurrent starts could land on each other.
bool AppendLine(const std::wstring& own_path, const std::string& line) {
  const HANDLE turn = CreateMutexW(nullptr, FALSE, L"Local\\VantorelNetshStandInLog");
  if (turn == nullptr || WaitForSingleObject(turn, 10000) == WAIT_TIMEOUT) return false;
  const HANDLE log = CreateFileW((own_path + L".log").c_str(), FILE_APPEND_DATA,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = false;
  if (log != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    ok = WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
         written == line.size();
    CloseHandle(log);
  }
  ReleaseMutex(turn);
  CloseHandle(turn);
  return ok;
}

// Applies the command to the firewall double's store and records the
// outcome; netsh's exit code.
int ApplyToStore(const std::wstring& own_path, const wchar_t* command_line) {
  int count = 0;
  wchar_t** tokens = CommandLineToArgvW(command_line, &count);
  std::vector<std::u16string> arguments;
  for (int n = 1; tokens != nullptr && n < count; ++n) {
    arguments.emplace_back(reinterpret_cast<const char16_t*>(tokens[n]));
  }
  LocalFree(tokens);
  NetshOutcome outcome;
  if (!ChangeDoubleStore([&](Store& store) {
        outcome = ApplyNetsh(arguments, store);
        return outcome.understood && outcome.exit_code == 0;
      })) {
    outcome = NetshOutcome{false, 1, u"the store could not be read or written"};
  }
  std::string line = "fw pid=";
  AppendNumber(line, GetCurrentProcessId());
  line += outcome.understood ? " exit=" : " error=";
  if (outcome.understood) {
    AppendNumber(line, outcome.exit_code);
    line += " text=";
  }
  AppendHex(line, reinterpret_cast<const char*>(outcome.message.data()),
            static_cast<DWORD>(outcome.message.size() * sizeof(char16_t)));
  line += '\n';
  if (!AppendLine(own_path, line)) return 4;
  return static_cast<int>(outcome.exit_code);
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
  line += " parent=";
  AppendNumber(line, ParentProcessId());
  line += " pid=";
  AppendNumber(line, GetCurrentProcessId());
  line += " start=";
  AppendTime(line, NowMs());
  line += '\n';
  if (!AppendLine(own_path, line)) return 3;

  constexpr DWORD kNoSleep = 0xFFFFFFFE;
  const DWORD sleep = ChosenValue(ReadAll(own_path + L".sleep"), command_line, true, kNoSleep);
  if (sleep != kNoSleep) {
    Sleep(sleep);
    std::string end = "end pid=";
    AppendNumber(end, GetCurrentProcessId());
    end += " at=";
    AppendTime(end, NowMs());
    end += '\n';
    if (!AppendLine(own_path, end)) return 4;
  }
  const DWORD chosen = ChosenValue(ReadAll(own_path + L".exits"), command_line, false, 0);
  if (chosen != 0 || !DoubleStoreExists()) return static_cast<int>(chosen);
  return ApplyToStore(own_path, command_line);
}
