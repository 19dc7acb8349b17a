// Calls the product's real platform tables (platform_win32.cc and
// shell_platform_win32.cc) one entry at a time and prints what came of it,
// so that the end-to-end tests can hold the Windows edge itself to account.
//
//   win32_probe.exe dll-search <dll name> <guarded|unguarded>
//       guarded: the DLL search set up as both programs do at start
//       (SetDllDirectoryW(""), SetDefaultDllDirectories(system32 only));
//       then LoadLibraryW(<dll name>). Prints "loaded 1" or "loaded 0".
//   win32_probe.exe handles <count> <core|shell>
//       starts this program (with "exit") count times through the core
//       table's CreateProcessW, or the shell table's, whose process handle it
//       waits for and closes through that table. Prints "before <n>" and
//       "after <n>", the handles this process held around the starts.
//   win32_probe.exe policy <subkey> <value>
//       the shell table's RegGetValueW of HKLM\<subkey>: prints
//       "result <Win32 error> data <value read, or none>".
//   win32_probe.exe walk <folder>
//       WalkFolders over the item table: prints "found <n>", "unreadable
//       <n>" and "programs <the programs' paths below folder, joined by |>".
//   win32_probe.exe job
//       starts this program (with "sleep") through the shell table, puts it
//       in a job from the worker table's CreateJobObjectW, closes the job's
//       only handle, and waits up to 10 s for the process. Prints "assigned
//       <0|1>" and "ended <0|1>"; ends a process still running.
//   win32_probe.exe start <program>
//       starts program through the shell table's CreateProcessW and prints
//       "result <its answer: 0, or Windows' error>".
//   win32_probe.exe sleep
//       waits 30 s, then ends with status 0.
//   win32_probe.exe texts <count>
//       the shell table's text entries, with this program's copy of the
//       companion's string tables: prints "ui <UI language, hex>", "number
//       <count as GetNumberFormatEx gives it>" and "blocked <IDS_BLOCKED_*
//       for count, through texts/messages.h>", texts as UTF-8 in hex.
//   win32_probe.exe rule <name>
//       the shell table's Item: prints "result <HRESULT hex>", and on
//       success the rule's fields as "r0.<field> <value>" (below).
//   win32_probe.exe rules <name prefix>
//       the shell table's EnumRules: prints "result <HRESULT hex>", "count
//       <n>" and each rule's fields as "r<i>.<field> <value>": texts as the
//       hex of their UTF-16LE units, numbers in decimal, the interfaces'
//       names in hex joined by ",".
//   win32_probe.exe profiles
//       the shell table's get_CurrentProfileTypes, get_LocalPolicyModifyState
//       and get_FirewallEnabled of each profile: "types_result <HRESULT hex>
//       types <bits>", "modify_result <HRESULT hex> modify <state>",
//       "enabled<bit>_result <HRESULT hex> enabled<bit> <0|1>".
//   win32_probe.exe exit
//       ends at once with status 0.
// Exit status 0, or 1 with a line "error <text>" for a bad request.
#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "explorer/folder_walk.h"
#include "platform/item_platform_win32.h"
#include "platform/platform_win32.h"
#include "platform/shell_platform_win32.h"
#include "platform/worker_platform_win32.h"
#include "rules/utf8.h"
#include "texts/messages.h"

namespace {

int Fail(const char* text) {
  std::printf("error %s\n", text);
  return 1;
}

std::u16string Narrow16(const wchar_t* text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

int DllSearch(const wchar_t* name, const std::wstring& mode) {
  if (mode == L"guarded") {
    Win32Platform().SetDllDirectoryW(u"");
    Win32Platform().SetDefaultDllDirectories(kSearchSystem32);
  } else if (mode != L"unguarded") {
    return Fail("mode");
  }
  const HMODULE module = ::LoadLibraryW(name);
  std::printf("loaded %d\n", module != nullptr ? 1 : 0);
  return 0;
}

// The handles this process holds, found by asking about every handle value
// in turn: Wine answers GetProcessHandleCount with 0.
DWORD HandleCount() {
  constexpr std::uintptr_t kStep = 4, kLast = 1 << 16;
  DWORD count = 0;
  for (std::uintptr_t value = kStep; value < kLast; value += kStep) {
    DWORD flags = 0;
    // NOLINTNEXTLINE(performance-no-int-to-ptr): handle values are numbers
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE) ++count;
  }
  return count;
}

int Handles(int count, const std::wstring& table) {
  std::wstring own(MAX_PATH, L'\0');
  own.resize(::GetModuleFileNameW(nullptr, own.data(), MAX_PATH));
  wchar_t directory[MAX_PATH];
  ::GetSystemDirectoryW(directory, MAX_PATH);
  const DWORD before = HandleCount();
  for (int i = 0; i < count; ++i) {
    std::u16string command_line = u"\"" + Narrow16(own.c_str()) + u"\" exit";
    const char16_t* application = reinterpret_cast<const char16_t*>(own.c_str());
    const char16_t* in = reinterpret_cast<const char16_t*>(directory);
    if (table == L"core") {
      if (!Win32Platform().CreateProcessW(application, command_line.data(), kCreateNoWindow,
                                          kUseShowWindow, kShowHidden, in)) {
        return Fail("start");
      }
    } else if (table == L"shell") {
      void* process = nullptr;
      const ShellPlatform& shell = ShellWin32Platform();
      if (shell.CreateProcessW(application, command_line.data(), kCreateNoWindow,
                               kUseShowWindow, kShowHidden, in, &process) != kErrorSuccess) {
        return Fail("start");
      }
      shell.WaitForSingleObject(process, INFINITE);
      shell.CloseHandle(process);
    } else {
      return Fail("table");
    }
  }
  std::printf("before %lu\nafter %lu\n", before, HandleCount());
  return 0;
}

int Policy(const wchar_t* subkey, const wchar_t* value) {
  std::uint32_t data = 0;
  const std::int32_t result =
      ShellWin32Platform().RegGetValueW(reinterpret_cast<const char16_t*>(subkey),
                                        reinterpret_cast<const char16_t*>(value), &data);
  if (result == 0) {
    std::printf("result %ld data %lu\n", static_cast<long>(result),
                static_cast<unsigned long>(data));
  } else {
    std::printf("result %ld data none\n", static_cast<long>(result));
  }
  return 0;
}

// A worker that ends, however it ends, closes its job: what runs in the job
// must end with it.
int Job() {
  constexpr DWORD kWaitMs = 10000;
  std::wstring own(MAX_PATH, L'\0');
  own.resize(::GetModuleFileNameW(nullptr, own.data(), MAX_PATH));
  std::u16string command_line = u"\"" + Narrow16(own.c_str()) + u"\" sleep";
  const ShellPlatform& shell = ShellWin32Platform();
  void* job = WorkerWin32Platform().CreateJobObjectW();
  if (job == nullptr) return Fail("job");
  wchar_t directory[MAX_PATH];
  ::GetSystemDirectoryW(directory, MAX_PATH);
  void* process = nullptr;
  if (shell.CreateProcessW(reinterpret_cast<const char16_t*>(own.c_str()), command_line.data(),
                           kCreateNoWindow, kUseShowWindow, kShowHidden,
                           reinterpret_cast<const char16_t*>(directory), &process) !=
      kErrorSuccess) {
    return Fail("start");
  }
  const bool assigned = WorkerWin32Platform().AssignProcessToJobObject(job, process);
  shell.CloseHandle(job);
  const bool ended = shell.WaitForSingleObject(process, kWaitMs) == WAIT_OBJECT_0;
  if (!ended) ::TerminateProcess(static_cast<HANDLE>(process), 1);
  shell.CloseHandle(process);
  std::printf("assigned %d\nended %d\n", assigned ? 1 : 0, ended ? 1 : 0);
  return 0;
}

int Start(const wchar_t* program) {
  std::u16string command_line = u"\"" + Narrow16(program) + u"\" exit";
  void* process = nullptr;
  const ShellPlatform& shell = ShellWin32Platform();
  const std::uint32_t result =
      shell.CreateProcessW(reinterpret_cast<const char16_t*>(program), command_line.data(),
                           kCreateNoWindow, kUseShowWindow, kShowHidden, nullptr, &process);
  if (result == kErrorSuccess) {
    shell.WaitForSingleObject(process, INFINITE);
    shell.CloseHandle(process);
  }
  std::printf("result %lu\n", static_cast<unsigned long>(result));
  return 0;
}

int Walk(const wchar_t* folder) {
  const std::u16string root = Narrow16(folder);
  const FolderWalk walk = WalkFolders(ItemWin32Platform(), {root}, kFolderProgramLimit,
                                      [](std::size_t) { return true; });
  std::string programs;
  for (const std::u16string& program : walk.folders.at(0).programs) {
    if (!programs.empty()) programs += '|';
    for (const char16_t unit : program.substr(root.size() + 1)) {
      programs += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
  }
  std::printf("found %lu\nunreadable %lu\nprograms %s\n", static_cast<unsigned long>(walk.found),
              static_cast<unsigned long>(walk.folders.at(0).unreadable), programs.c_str());
  return 0;
}

std::string Hex(const std::u16string& text) {
  std::string hex;
  for (const unsigned char byte : Utf8Of(text)) {
    constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

int Texts(const wchar_t* count_text) {
  const std::uint64_t count = std::wcstoull(count_text, nullptr, 10);
  const ShellPlatform& shell = ShellWin32Platform();
  std::u16string number;
  if (!shell.GetNumberFormatEx(Narrow16(count_text).c_str(), &number)) return Fail("number");
  std::printf("ui %04x\nnumber %s\nblocked %s\n", shell.GetUserDefaultUILanguage(),
              Hex(number).c_str(),
              Hex(CountText(MessagesFor(shell), IDS_BLOCKED_ONE, count)).c_str());
  return 0;
}

std::string Units(const std::u16string& text) {
  std::string hex;
  for (const char16_t unit : text) {
    constexpr char kDigits[] = "0123456789abcdef";
    for (const int shift : {4, 0, 12, 8}) hex += kDigits[(unit >> shift) & 0xF];
  }
  return hex;
}

void PrintRule(std::size_t n, const FirewallRuleSeen& rule) {
  const std::pair<const char*, const std::u16string*> texts[] = {
      {"name", &rule.name},
      {"application", &rule.application},
      {"local_addresses", &rule.local_addresses},
      {"remote_addresses", &rule.remote_addresses},
      {"local_ports", &rule.local_ports},
      {"remote_ports", &rule.remote_ports},
      {"icmp_types", &rule.icmp_types},
      {"interface_types", &rule.interface_types},
      {"service", &rule.service},
      {"package", &rule.package},
      {"local_user_owner", &rule.local_user_owner},
      {"local_user_authorized", &rule.local_user_authorized},
      {"remote_user_authorized", &rule.remote_user_authorized},
      {"remote_machine_authorized", &rule.remote_machine_authorized},
  };
  for (const auto& [field, text] : texts) {
    std::printf("r%zu.%s %s\n", n, field, Units(*text).c_str());
  }
  const std::pair<const char*, long> numbers[] = {
      {"direction", rule.direction}, {"action", rule.action},
      {"enabled", rule.enabled ? 1 : 0}, {"profiles", rule.profiles},
      {"protocol", rule.protocol}, {"secure_flags", rule.secure_flags},
  };
  for (const auto& [field, number] : numbers) std::printf("r%zu.%s %ld\n", n, field, number);
  std::string interfaces;
  for (const std::u16string& name : rule.interfaces) {
    if (!interfaces.empty()) interfaces += ',';
    interfaces += Units(name);
  }
  std::printf("r%zu.interfaces %s\n", n, interfaces.c_str());
}

int Rule(const wchar_t* name) {
  FirewallRuleSeen rule;
  const std::int32_t result = ShellWin32Platform().Item(reinterpret_cast<const char16_t*>(name),
                                                        &rule);
  std::printf("result %08lx\n", static_cast<unsigned long>(result));
  if (result >= 0) PrintRule(0, rule);
  return 0;
}

int Rules(const wchar_t* prefix) {
  std::vector<FirewallRuleSeen> rules;
  const std::int32_t result =
      ShellWin32Platform().EnumRules(reinterpret_cast<const char16_t*>(prefix), &rules);
  std::printf("result %08lx\ncount %zu\n", static_cast<unsigned long>(result), rules.size());
  for (std::size_t n = 0; n < rules.size(); ++n) PrintRule(n, rules[n]);
  return 0;
}

int Profiles() {
  const ShellPlatform& shell = ShellWin32Platform();
  std::int32_t types = -1;
  std::int32_t result = shell.get_CurrentProfileTypes(&types);
  std::printf("types_result %08lx types %ld\n", static_cast<unsigned long>(result),
              static_cast<long>(types));
  std::int32_t state = -1;
  result = shell.get_LocalPolicyModifyState(&state);
  std::printf("modify_result %08lx modify %ld\n", static_cast<unsigned long>(result),
              static_cast<long>(state));
  for (const std::int32_t profile : {kProfileDomain, kProfilePrivate, kProfilePublic}) {
    bool enabled = false;
    result = shell.get_FirewallEnabled(profile, &enabled);
    std::printf("enabled%ld_result %08lx enabled%ld %d\n", static_cast<long>(profile),
                static_cast<unsigned long>(result), static_cast<long>(profile), enabled ? 1 : 0);
  }
  return 0;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr || count < 2) return Fail("usage");
  const std::wstring what = arguments[1];
  if (what == L"exit") return 0;
  if (what == L"sleep") {
    constexpr DWORD kSleepMs = 30000;
    ::Sleep(kSleepMs);
    return 0;
  }
  if (what == L"job" && count == 2) return Job();
  if (what == L"start" && count == 3) return Start(arguments[2]);
  if (what == L"dll-search" && count == 4) return DllSearch(arguments[2], arguments[3]);
  if (what == L"handles" && count == 4) {
    return Handles(static_cast<int>(std::wcstol(arguments[2], nullptr, 10)), arguments[3]);
  }
  if (what == L"policy" && count == 4) return Policy(arguments[2], arguments[3]);
  if (what == L"walk" && count == 3) return Walk(arguments[2]);
  if (what == L"texts" && count == 3) return Texts(arguments[2]);
  if (what == L"rule" && count == 3) return Rule(arguments[2]);
  if (what == L"rules" && count == 3) return Rules(arguments[2]);
  if (what == L"profiles" && count == 2) return Profiles();
  return Fail("usage");
}
