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
//       only handle (the worker table's CloseJob), and waits up to 10 s for the process. Prints "assigned
//       <0|1>" and "ended <0|1>"; ends a process still running.
//   win32_probe.exe start <program>
//       starts program through the shell table's CreateProcessW and prints
//       "result <its answer: 0, or Windows' error>".
//   win32_probe.exe sleep
//       waits 30 s, then ends with status 0.
//   win32_probe.exe classes
//       the shell table's class entries in this process: prints "registered
//       <0|1>", "held <n>" (the process references it holds then), "revoked
//       <n>" (held after CoRevokeClassObject), "again <0|1> again_held <n>"
//       (registered again, twice), "seen <0|1> left <0|1>" (MsgWaitForMultipleObjectsEx with a
//       message posted and already peeked at, and whether it is still
//       waiting), "dispatched <0|1>" (PeekMessageW took it) and "quiet <0|1>"
//       (MsgWaitForMultipleObjectsEx with none).
//   win32_probe.exe texts <count>
//       the shell table's text entries, with this program's copy of the
//       companion's string tables: prints "ui <UI language, hex>", "number
//       <count as GetNumberFormatEx gives it>" and "blocked <IDS_BLOCKED_*
//       for count, naming a.exe, through texts/messages.h>", texts as UTF-8
//       in hex.
//   win32_probe.exe hold <mutex name> [<ms>]
//       makes the mutex, owned, and holds it ms milliseconds (30 s by
//       default), as another process that squats a name, then ends with
//       status 0.
//   win32_probe.exe mutex <name>
//       the worker table's CreateMutexW(name, owned) while this program,
//       started with "hold", holds name: prints "squatted_existed <0|1>";
//       then of a new name (<name>.own) twice: "new_existed <0|1>" and
//       "again_existed <0|1>".
//   win32_probe.exe release <name>
//       while this program, started with "hold", holds name and ends: the
//       worker table's OpenMutexW, MsgWaitForMultipleObjects and
//       ReleaseMutex, as a worker waits for an earlier ticket: prints
//       "waited <0|1>", "released <0|1>" and "access <hex>", the rights the
//       handle was opened with (NtQueryObject), which Windows checks.
//   win32_probe.exe event <name>
//       the worker table's CreateEventW twice and SetEvent: prints
//       "made <0|1>", "again_made <0|1> again_existed <0|1>", "set <0|1>",
//       "signalled <0|1>" and "set_missing <0|1>" (SetEvent of a name no
//       event has).
//   win32_probe.exe wait-event <name> <ms>
//       makes the event through the worker table's CreateEventW, as the
//       companion does, and waits for it up to ms milliseconds: ends with
//       status 0 once it is set, 1 when the time passed, 2 when it could not
//       be made.
//   win32_probe.exe watchdog <still|beat|disarm> <ms>
//       arms the worker table's watchdog for 1 s, without a box, then for
//       ms milliseconds keeps still, calls Heartbeat every 100 ms, or first
//       disarms it; ends with status 0 when the watchdog did not end it
//       first (with status 3).
//   win32_probe.exe stall <ticket name> <keeper's process ID>
//       a worker that stands still: owns the ticket (the worker table's
//       CreateMutexW), starts two of this program with "sleep" through the
//       shell table into a job from the worker table, gives the keeper a
//       handle of that job and prints "job <its value there, hex>", arms the
//       watchdog for 1 s with the box "probe stalled" captioned
//       "Vantorel", then waits 30 s and ends with status 0.
//   win32_probe.exe stalled-box <ticket name>
//       starts this program with "stall", as its keeper, in a job of its
//       own whose completion port names each process that joins it, and
//       waits (60 s at most) for a box captioned "Vantorel" of one of them.
//       As soon as it is seen: "worker_status <the stalled one's exit
//       status, 259 while it runs>", "box_by_worker <0|1>", "box_in_job
//       <0|1>", "job_processes <n>" and "job_running <n>" (of the stalled
//       one's job, which the keeper's handle keeps from closing), "ticket
//       <hex>" (MsgWaitForMultipleObjects for the ticket, made or opened
//       through the worker table, not waiting) and "box_text <0|1>" (the
//       box says "probe stalled"); then closes the box and prints
//       "box_status <exit status of its process>".
//   win32_probe.exe watchdog-box
//       the worker table's ShowWatchdogBox, as the companion runs it.
//   win32_probe.exe read-held <file> <write|delete>
//       holds the file open as a download (writing) or an updater (to
//       delete or rename it) holds it, then reads its header through the
//       item table: prints "result <Win32 error>" and "program <0|1>".
//   win32_probe.exe identity <folder> <folder>
//       the item table's identities of both: prints "same <0|1>", and
//       "open <0|1>" whether the first handle given is still open, then
//       "closed <0|1>" once the table's CloseHandle closed it.
//   win32_probe.exe names <path>
//       "short <hex>": GetShortPathNameW's answer for path (what the tests
//       take for the 8.3 name Wine gives), or "short none"; "long_result
//       <Win32 error> long <hex>": the item table's GetLongPathNameW;
//       "found_result <Win32 error> found <hex>": its FindFirstFileW; texts
//       as the hex of their UTF-16LE units.
//   win32_probe.exe rule <name>
//       the shell table's Item: prints "result <HRESULT hex>", and on
//       success the rule's fields as "r0.<field> <value>" (below).
//   win32_probe.exe rules <name prefix> [blocks|names [<stop>]]
//       the shell table's EnumRules, with every program's block rules too
//       for "blocks", its go_on answering false at its <stop>-th question:
//       prints "result <HRESULT hex>", "count <n>", "asked <questions>"
//       and each rule's fields as "r<i>.<field> <value>": texts as the
//       hex of their UTF-16LE units, numbers in decimal, the interfaces'
//       names in hex joined by ",".
//   win32_probe.exe questions <name>...
//       Item of each name and a walk of "Vantorel-", twice inside
//       BeginFirewallQuestions .. EndFirewallQuestions (then "ended"), once
//       after: "item<n> <HRESULT hex>", "walk<n> <HRESULT hex> <count>".
//   win32_probe.exe profiles
//       the shell table's get_CurrentProfileTypes, get_LocalPolicyModifyState
//       and get_FirewallEnabled of each profile: "types_result <HRESULT hex>
//       types <bits>", "modify_result <HRESULT hex> modify <state>",
//       "enabled<bit>_result <HRESULT hex> enabled<bit> <0|1>".
//   win32_probe.exe exit
//       ends at once with status 0.
// Exit status 0, or 1 with a line "error <text>" for a bad request.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "explorer/folder_walk.h"
#include "explorer/resolve_items.h"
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
  WorkerWin32Platform().CloseJob(job);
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
              Hex(CountText(MessagesFor(shell), IDS_BLOCKED_ONE, count, {u"a.exe"})).c_str());
  return 0;
}

// This program again, started with arguments; null when it cannot start.
HANDLE StartSelf(const std::wstring& arguments) {
  std::wstring own(MAX_PATH, L'\0');
  own.resize(::GetModuleFileNameW(nullptr, own.data(), MAX_PATH));
  std::wstring command_line = L"\"";
  command_line.append(own).append(L"\" ").append(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (::CreateProcessW(own.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &process) == FALSE) {
    return nullptr;
  }
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

std::wstring HoldArguments(const wchar_t* name) {
  std::wstring arguments = L"hold ";
  return arguments.append(name);
}

// Waits until the mutex of that name exists (made by a process started
// with "hold"); false after 10 s.
bool WaitUntilMade(const wchar_t* name) {
  for (int tries = 0; tries < 200; ++tries) {
    const HANDLE mutex = ::OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (mutex != nullptr) {
      ::CloseHandle(mutex);
      return true;
    }
    ::Sleep(50);
  }
  return false;
}

int Hold(const wchar_t* name, DWORD hold_ms) {
  const HANDLE mutex = ::CreateMutexW(nullptr, TRUE, name);
  if (mutex == nullptr) return 1;
  ::Sleep(hold_ms);
  ::ReleaseMutex(mutex);
  return 0;
}

int Mutex(const wchar_t* name) {
  const WorkerPlatform& worker = WorkerWin32Platform();
  const HANDLE holder = StartSelf(HoldArguments(name));
  if (holder == nullptr || !WaitUntilMade(name)) return Fail("holder");
  bool existed = false;
  void* squatted = worker.CreateMutexW(reinterpret_cast<const char16_t*>(name), true, &existed);
  std::printf("squatted_existed %d\n", squatted != nullptr && existed ? 1 : 0);
  if (squatted != nullptr) ::CloseHandle(static_cast<HANDLE>(squatted));
  ::TerminateProcess(holder, 0);
  ::CloseHandle(holder);
  std::u16string own = Narrow16(name);
  own.append(u".own");
  void* made = worker.CreateMutexW(own.c_str(), true, &existed);
  std::printf("new_existed %d\n", made != nullptr && existed ? 1 : 0);
  void* again = worker.CreateMutexW(own.c_str(), true, &existed);
  std::printf("again_existed %d\n", again != nullptr && existed ? 1 : 0);
  return 0;
}

// The rights a handle was opened with, as Windows keeps them for it
// (PUBLIC_OBJECT_BASIC_INFORMATION's GrantedAccess); 0 when unknown.
ACCESS_MASK GrantedAccess(HANDLE handle) {
  struct BasicInformation {
    ULONG attributes;
    ACCESS_MASK granted_access;
    ULONG handle_count;
    ULONG pointer_count;
    ULONG reserved[10];
  };
  using QueryObject = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto query = ntdll == nullptr ? nullptr
                                      : reinterpret_cast<QueryObject>(reinterpret_cast<void (*)()>(
                                            ::GetProcAddress(ntdll, "NtQueryObject")));
  BasicInformation information{};
  if (query == nullptr || query(handle, 0, &information, sizeof information, nullptr) < 0) return 0;
  return information.granted_access;
}

// The earlier ticket's holder ends after a while: its mutex is then free
// (abandoned), and the waiter owns it until it lets it go.
int Release(const wchar_t* name) {
  const WorkerPlatform& worker = WorkerWin32Platform();
  const HANDLE holder = StartSelf(HoldArguments(name));
  if (holder == nullptr || !WaitUntilMade(name)) return Fail("holder");
  void* earlier = worker.OpenMutexW(reinterpret_cast<const char16_t*>(name));
  if (earlier == nullptr) return Fail("open");
  std::printf("access %lx\n", static_cast<unsigned long>(GrantedAccess(static_cast<HANDLE>(earlier))));
  ::TerminateProcess(holder, 0);
  ::CloseHandle(holder);
  constexpr std::uint32_t kWaitMs = 10000;
  const std::uint32_t waited = worker.MsgWaitForMultipleObjects(1, &earlier, kWaitMs);
  const bool got = waited == kWaitObject0 || waited == kWaitAbandoned0;
  std::printf("waited %d\nreleased %d\n", got ? 1 : 0, got && worker.ReleaseMutex(earlier) ? 1 : 0);
  ::CloseHandle(static_cast<HANDLE>(earlier));
  return 0;
}

int Event(const wchar_t* name) {
  const WorkerPlatform& worker = WorkerWin32Platform();
  const char16_t* event_name = reinterpret_cast<const char16_t*>(name);
  bool existed = false;
  void* event = worker.CreateEventW(event_name, &existed);
  std::printf("made %d\n", event != nullptr && !existed ? 1 : 0);
  bool again_existed = false;
  void* again = worker.CreateEventW(event_name, &again_existed);
  std::printf("again_made %d again_existed %d\n", again != nullptr ? 1 : 0, again_existed ? 1 : 0);
  const bool set = worker.SetEvent(event_name);
  std::printf("set %d\n", set ? 1 : 0);
  std::printf("signalled %d\n", event != nullptr && ::WaitForSingleObject(static_cast<HANDLE>(event), 0) == WAIT_OBJECT_0 ? 1 : 0);
  std::u16string missing = Narrow16(name);
  missing.append(u".missing");
  std::printf("set_missing %d\n", worker.SetEvent(missing.c_str()) ? 1 : 0);
  return 0;
}

// The process references this process holds (COM's server count).
LONG ServerReferences() {
  const ULONG count = ::CoAddRefServerProcess();
  ::CoReleaseServerProcess();
  return static_cast<LONG>(count) - 1;
}

int Classes() {
  const ShellPlatform& shell = ShellWin32Platform();
  const bool registered = shell.CoRegisterClassObject();
  std::printf("registered %d\n", registered ? 1 : 0);
  std::printf("held %ld\n", ServerReferences());
  shell.CoRevokeClassObject();
  std::printf("revoked %ld\n", ServerReferences());
  const bool again = shell.CoRegisterClassObject();
  const bool twice = shell.CoRegisterClassObject();
  std::printf("again %d again_held %ld\n", again && twice ? 1 : 0, ServerReferences());
  ::PostThreadMessageW(::GetCurrentThreadId(), WM_APP, 0, 0);
  MSG message;
  ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // seen once already
  const bool seen = shell.MsgWaitForMultipleObjectsEx(0);
  const bool left = ::PeekMessageW(&message, nullptr, WM_APP, WM_APP, PM_NOREMOVE) != FALSE;
  std::printf("seen %d left %d\n", seen ? 1 : 0, left ? 1 : 0);
  shell.PeekMessageW();
  std::printf("dispatched %d\n", ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) ? 0 : 1);
  constexpr std::uint32_t kQuietMs = 50;
  std::printf("quiet %d\n", shell.MsgWaitForMultipleObjectsEx(kQuietMs) ? 0 : 1);
  shell.CoRevokeClassObject();
  return 0;
}

int WaitEvent(const wchar_t* name, DWORD wait_ms) {
  bool existed = false;
  void* event = WorkerWin32Platform().CreateEventW(reinterpret_cast<const char16_t*>(name), &existed);
  if (event == nullptr) return 2;
  return ::WaitForSingleObject(static_cast<HANDLE>(event), wait_ms) == WAIT_OBJECT_0 ? 0 : 1;
}

int Watchdog(const std::wstring& how, DWORD ms) {
  constexpr std::uint32_t kArmMs = 1000;
  constexpr DWORD kBeatMs = 100;
  const WorkerPlatform& worker = WorkerWin32Platform();
  worker.SetWatchdog(kArmMs, u"probe", u"probe", false);
  if (how == L"disarm") worker.SetWatchdog(0, u"", u"", false);
  if (how == L"beat") {
    for (DWORD slept = 0; slept < ms; slept += kBeatMs) {
      ::Sleep(kBeatMs);
      worker.Heartbeat();
    }
    worker.SetWatchdog(0, u"", u"", false);
  } else {
    ::Sleep(ms);
  }
  return 0;
}

std::wstring OwnPath() {
  std::wstring own(MAX_PATH, L'\0');
  own.resize(::GetModuleFileNameW(nullptr, own.data(), MAX_PATH));
  return own;
}

int Stall(const wchar_t* ticket, DWORD keeper) {
  constexpr std::uint32_t kArmMs = 1000;
  constexpr DWORD kStillMs = 30000;
  constexpr int kSleepers = 2;
  const WorkerPlatform& worker = WorkerWin32Platform();
  const ShellPlatform& shell = ShellWin32Platform();
  bool existed = false;
  if (worker.CreateMutexW(reinterpret_cast<const char16_t*>(ticket), true, &existed) == nullptr ||
      existed) {
    return Fail("ticket");
  }
  void* job = worker.CreateJobObjectW();
  if (job == nullptr) return Fail("job");
  const std::wstring own = OwnPath();
  for (int n = 0; n < kSleepers; ++n) {
    std::u16string command_line = u"\"" + Narrow16(own.c_str()) + u"\" sleep";
    void* process = nullptr;
    if (shell.CreateProcessW(reinterpret_cast<const char16_t*>(own.c_str()), command_line.data(),
                             kCreateNoWindow, kUseShowWindow, kShowHidden, nullptr, &process) !=
            kErrorSuccess ||
        !worker.AssignProcessToJobObject(job, process)) {
      return Fail("start");
    }
  }
  // The keeper's handle keeps the job from closing with this process.
  const HANDLE keeper_process = ::OpenProcess(PROCESS_DUP_HANDLE, FALSE, keeper);
  HANDLE kept = nullptr;
  if (keeper_process == nullptr ||
      ::DuplicateHandle(::GetCurrentProcess(), static_cast<HANDLE>(job), keeper_process, &kept, 0,
                        FALSE, DUPLICATE_SAME_ACCESS) == FALSE) {
    return Fail("keeper");
  }
  std::printf("job %llx\n", static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(kept)));
  std::fflush(stdout);
  worker.SetWatchdog(kArmMs, u"probe stalled", u"Vantorel", true);
  ::Sleep(kStillMs);
  return 0;
}

// A message box captioned "Vantorel" of one of the processes watched.
struct BoxSearch {
  const std::map<DWORD, HANDLE>* watched = nullptr;
  HWND box = nullptr;
  DWORD process = 0;
};

BOOL CALLBACK FindBox(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<BoxSearch*>(context);
  wchar_t name[16];
  wchar_t caption[16];
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (search.watched->count(process) == 0 || ::GetClassNameW(window, name, 16) == 0 ||
      std::wstring(name) != L"#32770" || ::GetWindowTextW(window, caption, 16) == 0 ||
      std::wstring(caption) != L"Vantorel") {
    return TRUE;
  }
  search.box = window;
  search.process = process;
  return FALSE;
}

// The processes that joined the job since last asked, opened at once (null
// for one gone already).
void Joined(HANDLE port, std::map<DWORD, HANDLE>& watched) {
  DWORD message = 0;
  ULONG_PTR key = 0;
  OVERLAPPED* value = nullptr;
  while (::GetQueuedCompletionStatus(port, &message, &key, &value, 0) != FALSE) {
    if (message != JOB_OBJECT_MSG_NEW_PROCESS) continue;
    const auto id = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(value));
    if (watched.count(id) == 0) {
      watched[id] = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    }
  }
}

// The stalled one's job, as it printed it: a handle of this process.
HANDLE StalledJob(HANDLE output) {
  std::string line;
  char c = 0;
  DWORD got = 0;
  while (::ReadFile(output, &c, 1, &got, nullptr) != FALSE && got == 1 && c != '\n') line += c;
  if (line.rfind("job ", 0) != 0) return nullptr;
  return reinterpret_cast<HANDLE>(
      static_cast<ULONG_PTR>(std::strtoull(line.c_str() + 4, nullptr, 16)));
}

int StalledBox(const wchar_t* ticket) {
  constexpr ULONGLONG kGiveUpMs = 60000;
  constexpr DWORD kLookMs = 20;
  constexpr DWORD kBoxEndMs = 10000;
  const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  const HANDLE port = ::CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{job, port};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (job == nullptr || port == nullptr ||
      ::SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                                sizeof association) == FALSE ||
      ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                sizeof limits) == FALSE) {
    return Fail("job");
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE output = nullptr;
  HANDLE output_end = nullptr;
  if (::CreatePipe(&output, &output_end, &inherited, 0) == FALSE ||
      ::SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0) == FALSE) {
    return Fail("pipe");
  }
  const std::wstring own = OwnPath();
  std::wstring command_line = L"\"" + own + L"\" stall " + ticket + L" " +
                              std::to_wstring(::GetCurrentProcessId());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = output_end;
  startup.hStdError = output_end;
  PROCESS_INFORMATION stalled{};
  if (::CreateProcessW(own.c_str(), command_line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                       nullptr, nullptr, &startup, &stalled) == FALSE) {
    return Fail("start");
  }
  ::CloseHandle(output_end);
  if (::AssignProcessToJobObject(job, stalled.hProcess) == FALSE) {
    ::TerminateProcess(stalled.hProcess, 1);
    return Fail("assign");
  }
  ::ResumeThread(stalled.hThread);
  // Kept open here, the stalled one's job outlives it: only its watchdog
  // can end the job's processes.
  const HANDLE stalled_job = StalledJob(output);
  if (stalled_job == nullptr) return Fail("stall");
  std::map<DWORD, HANDLE> watched;
  BoxSearch search;
  search.watched = &watched;
  const ULONGLONG give_up = ::GetTickCount64() + kGiveUpMs;
  while (search.box == nullptr) {
    if (::GetTickCount64() > give_up) return Fail("no-box");
    ::Sleep(kLookMs);
    Joined(port, watched);
    ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
  }
  // What the box sees, before anything else.
  DWORD worker_status = 0;
  ::GetExitCodeProcess(stalled.hProcess, &worker_status);
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  if (::QueryInformationJobObject(stalled_job, JobObjectBasicAccountingInformation, &accounting,
                                  sizeof accounting, nullptr) == FALSE) {
    return Fail("accounting");
  }
  const WorkerPlatform& worker = WorkerWin32Platform();
  bool existed = false;
  void* next = worker.CreateMutexW(reinterpret_cast<const char16_t*>(ticket), false, &existed);
  const std::uint32_t taken =
      next == nullptr ? 0xFFFFFFFF : worker.MsgWaitForMultipleObjects(1, &next, 0);
  wchar_t text[64] = L"";
  ::GetDlgItemTextW(search.box, 0xFFFF, text, 64);
  std::printf("worker_status %lu\nbox_by_worker %d\nbox_in_job %d\njob_processes %lu\n"
              "job_running %lu\nticket %x\nbox_text %d\n",
              static_cast<unsigned long>(worker_status),
              search.process == stalled.dwProcessId ? 1 : 0,
              watched.count(search.process) != 0 ? 1 : 0,
              static_cast<unsigned long>(accounting.TotalProcesses),
              static_cast<unsigned long>(accounting.ActiveProcesses), taken,
              std::wstring(text) == L"probe stalled" ? 1 : 0);
  ::PostMessageW(search.box, WM_COMMAND, IDOK, 0);
  DWORD box_status = STILL_ACTIVE;
  const HANDLE box_process = watched[search.process];
  if (box_process != nullptr && ::WaitForSingleObject(box_process, kBoxEndMs) == WAIT_OBJECT_0) {
    ::GetExitCodeProcess(box_process, &box_status);
  }
  std::printf("box_status %lu\n", static_cast<unsigned long>(box_status));
  return 0;
}

int ReadHeld(const wchar_t* path, const std::wstring& how) {
  DWORD access = 0;
  DWORD share = 0;
  if (how == L"write") {  // a download being written
    access = GENERIC_WRITE;
    share = FILE_SHARE_READ | FILE_SHARE_DELETE;
  } else if (how == L"delete") {  // an updater about to replace it
    access = GENERIC_READ | DELETE;
    share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  } else {
    return Fail("how");
  }
  const HANDLE held = ::CreateFileW(path, access, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return Fail("hold");
  std::uint8_t header[64] = {};
  std::uint32_t read = 0;
  const std::uint32_t result =
      ItemWin32Platform().ReadFile(reinterpret_cast<const char16_t*>(path), 0, header, sizeof header, &read);
  const bool program = !RefusalOfFile(ItemWin32Platform(), Narrow16(path)).has_value();
  ::CloseHandle(held);
  std::printf("result %lu\nprogram %d\n", static_cast<unsigned long>(result), program ? 1 : 0);
  return 0;
}

int Identity(const wchar_t* first, const wchar_t* second) {
  const ItemPlatform& items = ItemWin32Platform();
  FolderIdentity one;
  FolderIdentity two;
  void* first_handle = nullptr;
  void* second_handle = nullptr;
  if (items.GetFileInformationByHandleEx(reinterpret_cast<const char16_t*>(first), &one, &first_handle) != 0 ||
      items.GetFileInformationByHandleEx(reinterpret_cast<const char16_t*>(second), &two, &second_handle) != 0) {
    return Fail("identity");
  }
  const bool same = !(one < two) && !(two < one);
  DWORD flags = 0;
  const bool open = ::GetHandleInformation(static_cast<HANDLE>(first_handle), &flags) != FALSE;
  items.CloseHandle(first_handle);
  items.CloseHandle(second_handle);
  const bool closed = ::GetHandleInformation(static_cast<HANDLE>(first_handle), &flags) == FALSE;
  std::printf("same %d\nopen %d\nclosed %d\n", same ? 1 : 0, open ? 1 : 0, closed ? 1 : 0);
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

int Names(const wchar_t* path) {
  constexpr DWORD kLongest = 32768;
  std::wstring short_path(kLongest, L'\0');
  const DWORD length = ::GetShortPathNameW(path, short_path.data(), kLongest);
  if (length == 0 || length >= kLongest) {
    std::printf("short none\n");
  } else {
    std::printf("short %s\n", Units(Narrow16(short_path.c_str())).c_str());
  }
  std::u16string long_path;
  const std::uint32_t result = ItemWin32Platform().GetLongPathNameW(
      reinterpret_cast<const char16_t*>(path), &long_path);
  std::printf("long_result %lu long %s\n", static_cast<unsigned long>(result),
              result == 0 ? Units(long_path).c_str() : "none");
  std::u16string name;
  const std::uint32_t found = ItemWin32Platform().FindFirstFileW(
      reinterpret_cast<const char16_t*>(path), &name);
  std::printf("found_result %lu found %s\n", static_cast<unsigned long>(found),
              found == 0 ? Units(name).c_str() : "none");
  return 0;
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

// The walk of rules choice takes; go_on answers false at its stop_at-th
// question (never for 0).
int Rules(const wchar_t* prefix, bool program_blocks, unsigned long stop_at) {
  std::vector<FirewallRuleSeen> rules;
  unsigned long asked = 0;
  const std::int32_t result = ShellWin32Platform().EnumRules(
      RuleChoice{reinterpret_cast<const char16_t*>(prefix), program_blocks},
      [&rules](const FirewallRuleSeen& rule) { rules.push_back(rule); },
      [&asked, stop_at] { return ++asked != stop_at; });
  std::printf("result %08lx\ncount %zu\nasked %lu\n", static_cast<unsigned long>(result),
              rules.size(), asked);
  for (std::size_t n = 0; n < rules.size(); ++n) PrintRule(n, rules[n]);
  return 0;
}

// A run of questions: each name's rule, then a walk of the prefix, twice,
// between BeginFirewallQuestions and EndFirewallQuestions; then the same
// once more outside it. Prints "item<n> <HRESULT hex>" for each Item, and
// "walk<n> <HRESULT hex>" and "found<n> <count>" for each walk.
int Questions(int count, wchar_t** names) {
  const ShellPlatform& shell = ShellWin32Platform();
  int asked = 0;
  const auto ask = [&] {
    for (int n = 0; n < count; ++n) {
      FirewallRuleSeen rule;
      std::printf("item%d %08lx\n", asked++,
                  static_cast<unsigned long>(shell.Item(reinterpret_cast<const char16_t*>(names[n]), &rule)));
    }
    std::size_t found = 0;
    const std::int32_t result = shell.EnumRules(
        RuleChoice{u"Vantorel-", false}, [&found](const FirewallRuleSeen&) { ++found; },
        [] { return true; });
    std::printf("walk%d %08lx\nfound%d %zu\n", asked, static_cast<unsigned long>(result), asked,
                found);
    ++asked;
  };
  shell.BeginFirewallQuestions();
  ask();
  ask();
  shell.EndFirewallQuestions();
  std::printf("ended\n");
  std::fflush(stdout);
  ask();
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
  if (what == L"classes" && count == 2) return Classes();
  if (what == L"start" && count == 3) return Start(arguments[2]);
  if (what == L"dll-search" && count == 4) return DllSearch(arguments[2], arguments[3]);
  if (what == L"handles" && count == 4) {
    return Handles(static_cast<int>(std::wcstol(arguments[2], nullptr, 10)), arguments[3]);
  }
  if (what == L"policy" && count == 4) return Policy(arguments[2], arguments[3]);
  if (what == L"walk" && count == 3) return Walk(arguments[2]);
  if (what == L"texts" && count == 3) return Texts(arguments[2]);
  if (what == L"rule" && count == 3) return Rule(arguments[2]);
  if (what == L"rules" && count >= 3 && count <= 5) {
    return Rules(arguments[2], count >= 4 && std::wstring(arguments[3]) == L"blocks",
                 count == 5 ? std::wcstoul(arguments[4], nullptr, 10) : 0);
  }
  if (what == L"questions" && count >= 3) return Questions(count - 2, arguments + 2);
  if (what == L"profiles" && count == 2) return Profiles();
  if (what == L"hold" && count == 3) return Hold(arguments[2], 30000);
  if (what == L"hold" && count == 4) {
    return Hold(arguments[2], static_cast<DWORD>(std::wcstoul(arguments[3], nullptr, 10)));
  }
  if (what == L"mutex" && count == 3) return Mutex(arguments[2]);
  if (what == L"release" && count == 3) return Release(arguments[2]);
  if (what == L"event" && count == 3) return Event(arguments[2]);
  if (what == L"stall" && count == 4) {
    return Stall(arguments[2], static_cast<DWORD>(std::wcstoul(arguments[3], nullptr, 10)));
  }
  if (what == L"stalled-box" && count == 3) return StalledBox(arguments[2]);
  if (what == L"watchdog-box" && count == 2) {
    WorkerWin32Platform().ShowWatchdogBox();
    return 3;
  }
  if (what == L"read-held" && count == 4) return ReadHeld(arguments[2], arguments[3]);
  if (what == L"watchdog" && count == 4) {
    return Watchdog(arguments[2], static_cast<DWORD>(std::wcstoul(arguments[3], nullptr, 10)));
  }
  if (what == L"wait-event" && count == 4) {
    return WaitEvent(arguments[2], static_cast<DWORD>(std::wcstoul(arguments[3], nullptr, 10)));
  }
  if (what == L"identity" && count == 4) return Identity(arguments[2], arguments[3]);
  if (what == L"names" && count == 3) return Names(arguments[2]);
  return Fail("usage");
}
