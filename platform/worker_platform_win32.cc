#include "platform/worker_platform_win32.h"

#include <windows.h>
#include <sddl.h>
#include <shlguid.h>
#include <shlobj.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/export_win32.h"
#include "platform/watchdog_box.h"
#include "platform/wide_win32.h"

namespace {

// The one progress window of the process, and whether it made COM ready.
IProgressDialog* progress = nullptr;
bool progress_initialized_com = false;

bool StartProgress(const char16_t* title, const char16_t* cancel_text) {
  const HRESULT initialized = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // S_FALSE, for a thread that already has COM, counts as success and also needs its
  // CoUninitialize. A failure such as RPC_E_CHANGED_MODE must not be balanced, yet COM is usable
  // then, so the dialog is tried either way.
  progress_initialized_com = SUCCEEDED(initialized);
  if (FAILED(::CoCreateInstance(CLSID_ProgressDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IProgressDialog, reinterpret_cast<void**>(&progress)))) {
    progress = nullptr;
  } else {
    progress->SetTitle(Wide(title));
    progress->SetCancelMsg(Wide(cancel_text), nullptr);
    if (FAILED(progress->StartProgressDialog(nullptr, nullptr, PROGDLG_NORMAL | PROGDLG_NOMINIMIZE,
                                             nullptr))) {
      progress->Release();
      progress = nullptr;
    }
  }
  // StopProgress returns at once when there is no window, so COM has to be given back here.
  if (progress == nullptr && progress_initialized_com) ::CoUninitialize();
  return progress != nullptr;
}

// Line 3 holds a path, shortened with an ellipsis where it does not fit.
void Line(std::uint32_t line, const char16_t* text) {
  if (progress != nullptr) progress->SetLine(line, Wide(text), line == 3 ? TRUE : FALSE, nullptr);
}

void Progress(std::uint64_t completed, std::uint64_t total) {
  if (progress != nullptr) progress->SetProgress64(completed, total);
}

bool Cancelled() { return progress != nullptr && progress->HasUserCancelled() != FALSE; }

void StopProgress() {
  if (progress == nullptr) return;
  progress->StopProgressDialog();
  progress->Release();
  progress = nullptr;
  if (progress_initialized_com) ::CoUninitialize();
}

void KeepForTheWatchdog(HANDLE job);
void CloseJob(void* job);

void* Job() {
  const HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                sizeof limits) == FALSE) {
    ::CloseHandle(job);
    return nullptr;
  }
  KeepForTheWatchdog(job);
  return job;
}

bool Assign(void* job, void* process) {
  return ::AssignProcessToJobObject(static_cast<HANDLE>(job), static_cast<HANDLE>(process)) !=
         FALSE;
}

bool Terminate(void* process, std::uint32_t exit_code) {
  return ::TerminateProcess(static_cast<HANDLE>(process), exit_code) != FALSE;
}

std::uint32_t WaitPumping(std::uint32_t count, void* const* handles, std::uint32_t milliseconds) {
  // The end is fixed once, so messages do not lengthen the wait: of 500 ms, a message after 200
  // leaves 300 for the next round.
  const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
  for (;;) {
    const ULONGLONG now = ::GetTickCount64();
    const DWORD left = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    const DWORD woken = ::MsgWaitForMultipleObjectsEx(
        count, reinterpret_cast<const HANDLE*>(handles), left, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // The value just past the handles means that messages are waiting: with 2 handles, 0 and 1 are
    // theirs and 2 is the queue's. Other results, a failure included, go to the caller as they
    // are.
    if (woken != WAIT_OBJECT_0 + count) return woken;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    // The handles were just checked with no time left. Without this exit a steady flow of messages
    // could keep the loop going past the deadline.
    if (left == 0) return WAIT_TIMEOUT;
  }
}

// Only Administrators and SYSTEM may open what the worker names, and the
// descriptor is protected from inherited entries.
struct AdminsOnly {
  AdminsOnly() {
    if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;;GA;;;BA)(A;;GA;;;SY)", SDDL_REVISION_1, &descriptor, nullptr) == FALSE) {
      descriptor = nullptr;
    }
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
  }
  ~AdminsOnly() {
    if (descriptor != nullptr) ::LocalFree(descriptor);
  }
  // attributes points at the descriptor this object frees, so a copy would free it twice. For the
  // same reason the object must live until the create call has returned.
  AdminsOnly(const AdminsOnly&) = delete;
  AdminsOnly& operator=(const AdminsOnly&) = delete;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{};
};

template <typename Function>
Function Kernel32(const char* name) {
  return ExportOf<Function>(::GetModuleHandleW(L"kernel32.dll"), name);
}

// Looked up at run time: Wine lacks AddSIDToBoundaryDescriptor, and an
// import of it would keep the program from starting there.
bool PrivateNamespace() {
  static HANDLE space = nullptr;
  if (space != nullptr) return true;
  using CreateBoundary = HANDLE(WINAPI*)(LPCWSTR, ULONG);
  using AddSid = BOOL(WINAPI*)(HANDLE*, PSID);
  using DeleteBoundary = VOID(WINAPI*)(HANDLE);
  using CreateSpace = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPVOID, LPCWSTR);
  using OpenSpace = HANDLE(WINAPI*)(LPVOID, LPCWSTR);
  const auto create_boundary = Kernel32<CreateBoundary>("CreateBoundaryDescriptorW");
  const auto add_sid = Kernel32<AddSid>("AddSIDToBoundaryDescriptor");
  const auto delete_boundary = Kernel32<DeleteBoundary>("DeleteBoundaryDescriptor");
  const auto create_space = Kernel32<CreateSpace>("CreatePrivateNamespaceW");
  const auto open_space = Kernel32<OpenSpace>("OpenPrivateNamespaceW");
  if (create_boundary == nullptr || add_sid == nullptr || delete_boundary == nullptr ||
      create_space == nullptr || open_space == nullptr) {
    return false;
  }
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sid_size = sizeof sid;
  if (::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &sid_size) == FALSE) {
    return false;
  }
  HANDLE boundary = create_boundary(L"Vantorel", 0);
  if (boundary == nullptr) return false;
  // add_sid takes the address because it may put another handle in boundary; that one is used and
  // deleted from here on.
  if (add_sid(&boundary, sid) != FALSE) {
    AdminsOnly admins;
    space = create_space(admins.descriptor != nullptr ? &admins.attributes : nullptr, boundary,
                         L"Vantorel");
    if (space == nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS) {
      space = open_space(boundary, L"Vantorel");
    }
  }
  delete_boundary(boundary);
  return space != nullptr;
}

void* Mutex(const char16_t* name, bool initial_owner, bool* existed) {
  AdminsOnly admins;
  // An existing mutex ignores initial_owner, so a caller that asked for ownership has it only
  // where *existed is false. The last error is read straight after the call, before another
  // Windows call can change it.
  const HANDLE mutex = ::CreateMutexW(admins.descriptor != nullptr ? &admins.attributes : nullptr,
                                      initial_owner ? TRUE : FALSE, Wide(name));
  *existed = mutex != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS;
  return mutex;
}

void* OpenMutex(const char16_t* name) {
  return ::OpenMutexW(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, Wide(name));
}

bool Release(void* mutex) { return ::ReleaseMutex(static_cast<HANDLE>(mutex)) != FALSE; }

void* Semaphore(const char16_t* name) {
  AdminsOnly admins;
  constexpr LONG kMostTickets = 0x7FFFFFFF;  // never reached: the count starts again at 0
  return ::CreateSemaphoreW(admins.descriptor != nullptr ? &admins.attributes : nullptr, 0,
                            kMostTickets, Wide(name));
}

bool Count(void* semaphore, std::uint32_t* previous) {
  LONG before = 0;
  // The count before the release serves as a rising number as long as nobody waits on the
  // semaphore: on a new one the first call gives 0, the next 1.
  if (::ReleaseSemaphore(static_cast<HANDLE>(semaphore), 1, &before) == FALSE) return false;
  *previous = static_cast<std::uint32_t>(before);
  return true;
}

// Made by the companion, which runs as the user; set by its elevated
// worker. Nobody else needs to open it: a process without administrator
// rights cannot set it early.
void* Event(const char16_t* name, bool* existed) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(
          L"D:P(A;;GA;;;BA)(A;;GA;;;SY)", SDDL_REVISION_1, &descriptor, nullptr) == FALSE) {
    return nullptr;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  // The creator's handle has full access whatever the descriptor says, so the companion can wait
  // on it without administrator rights. Manual reset keeps the event set once it is signalled.
  HANDLE event = ::CreateEventW(&attributes, TRUE, FALSE, Wide(name));
  *existed = event != nullptr && ::GetLastError() == ERROR_ALREADY_EXISTS;
  ::LocalFree(descriptor);
  // An event that was there already may have been set by someone else, so its handle is not handed
  // out.
  if (*existed) {
    ::CloseHandle(event);
    event = nullptr;
  }
  return event;
}

bool Signal(const char16_t* name) {
  const HANDLE event = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, Wide(name));
  if (event == nullptr) return false;
  const bool set = ::SetEvent(event) != FALSE;
  ::CloseHandle(event);
  return set;
}

// The watchdog's state, shared by the worker's thread and the watchdog's.
struct Watchdog {
  Watchdog() {
    ::InitializeCriticalSection(&lock);
    wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  CRITICAL_SECTION lock;
  HANDLE wake = nullptr;       // set when the deadline changes
  HANDLE thread = nullptr;
  ULONGLONG deadline = 0;      // 0: disarmed
  ULONGLONG period = 0;
  std::u16string input;        // the box's (watchdog_box.h)
  std::wstring program;        // this program's full path, for the box
  std::wstring command_line;   // the box's
  bool show = false;
  bool fired = false;
  std::vector<HANDLE> jobs;    // the jobs made and not yet closed
};

Watchdog& TheWatchdog() {
  static Watchdog watchdog;
  return watchdog;
}

// The job's own handle, not a copy: a copy would keep the job, and so its
// processes, alive after the worker closed it. Should it not be kept (no
// memory), the job still ends with the process.
void KeepForTheWatchdog(HANDLE job) {
  Watchdog& watchdog = TheWatchdog();
  ::EnterCriticalSection(&watchdog.lock);
  try {
    watchdog.jobs.push_back(job);
  } catch (...) {
  }
  ::LeaveCriticalSection(&watchdog.lock);
}

// Ends the processes of each job and waits for them: a process that
// TerminateJobObject ended may still be running for a moment.
void EndJobs(const std::vector<HANDLE>& jobs) {
  constexpr DWORD kEndMs = 5000;
  for (const HANDLE job : jobs) ::TerminateJobObject(job, 3);
  for (const HANDLE job : jobs) {
    struct {
      JOBOBJECT_BASIC_PROCESS_ID_LIST list;
      ULONG_PTR more[MAXIMUM_WAIT_OBJECTS];
    } ids{};
    ids.list.NumberOfAssignedProcesses = MAXIMUM_WAIT_OBJECTS;
    if (::QueryInformationJobObject(job, JobObjectBasicProcessIdList, &ids, sizeof ids,
                                    nullptr) == FALSE) {
      continue;
    }
    HANDLE processes[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    for (DWORD n = 0; n < ids.list.NumberOfProcessIdsInList && count < MAXIMUM_WAIT_OBJECTS; ++n) {
      const HANDLE process =
          ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(ids.list.ProcessIdList[n]));
      if (process != nullptr) processes[count++] = process;  // else it is gone already
    }
    if (count != 0) ::WaitForMultipleObjects(count, processes, TRUE, kEndMs);
    for (DWORD n = 0; n < count; ++n) ::CloseHandle(processes[n]);
  }
}

// The full path of this program, or "".
std::wstring OwnPath() {
  constexpr std::size_t kLongestPath = 32768;  // units, with its null: Windows' longest
  std::vector<wchar_t> path(kLongestPath);
  const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  return length == 0 || length >= path.size() ? std::wstring() : std::wstring(path.data(), length);
}

// Starts this program with kWatchdogBoxArgument, by its full path, its
// standard input the read end of a pipe that holds the box's input. The
// write end stays open, not inheritable: it closes when this process ends,
// and only then does the box appear. All was made when the watchdog was
// armed: the stuck thread may hold the heap's lock.
void StartBox(const std::wstring& program, std::wstring& command_line,
              const std::u16string& input) {
  if (program.empty()) return;
  const auto bytes = static_cast<DWORD>(input.size() * sizeof(char16_t));
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (::CreatePipe(&read_end, &write_end, &inherited, bytes) == FALSE) return;
  if (::SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0) == FALSE) {
    ::CloseHandle(read_end);
    ::CloseHandle(write_end);
    return;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = read_end;
  PROCESS_INFORMATION started{};
  const bool running = ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                                        0, nullptr, nullptr, &startup, &started) != FALSE;
  ::CloseHandle(read_end);
  if (!running) return;
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  DWORD written = 0;
  ::WriteFile(write_end, input.data(), bytes, &written, nullptr);
}

// Ends what the worker started, then the process, before any box: a box
// shown here would wait for a click while the worker's stuck thread kept
// its ticket (a mutex, let go only when that thread ends) and held up
// every later selection. The box is shown by another process, started
// first, that waits for this one's end. TerminateProcess, not ExitProcess:
// the waiting thread may hold a lock that the end of a DLL would need.
DWORD WINAPI Watch(void* /*unused*/) {
  Watchdog& watchdog = TheWatchdog();
  for (;;) {
    ::EnterCriticalSection(&watchdog.lock);
    const ULONGLONG now = ::GetTickCount64();
    const ULONGLONG deadline = watchdog.deadline;
    const bool due = deadline != 0 && now >= deadline;
    if (due) watchdog.fired = true;
    std::vector<HANDLE> jobs;
    if (due) jobs.swap(watchdog.jobs);
    ::LeaveCriticalSection(&watchdog.lock);
    if (!due) {
      ::WaitForSingleObject(watchdog.wake,
                            deadline == 0 ? INFINITE : static_cast<DWORD>(deadline - now));
      continue;
    }
    // From here only this thread touches the texts.
    EndJobs(jobs);
    if (watchdog.show) StartBox(watchdog.program, watchdog.command_line, watchdog.input);
    ::TerminateProcess(::GetCurrentProcess(), 3);
  }
}

void ShowWatchdogBox() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return;
  std::string bytes;
  constexpr std::size_t kReadBytes = 4096;
  char buffer[kReadBytes];
  for (;;) {
    DWORD got = 0;
    if (::ReadFile(input, buffer, sizeof buffer, &got, nullptr) == FALSE) {
      if (::GetLastError() != ERROR_BROKEN_PIPE) return;  // not the writer's end
      break;
    }
    if (got == 0) break;
    bytes.append(buffer, got);
    if (bytes.size() > kMostWatchdogBoxBytes) return;
  }
  const std::optional<WatchdogBox> box = ReadWatchdogBox(bytes);
  if (!box) return;
  ::MessageBoxW(nullptr, Wide(box->text.c_str()), Wide(box->caption.c_str()),
                MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

// Once fired, the worker's thread stays here until the watchdog ends the
// process, so that it shows no box of its own meanwhile.
void StopIfFired(Watchdog& watchdog) {
  if (!watchdog.fired) return;
  ::LeaveCriticalSection(&watchdog.lock);
  for (;;) ::Sleep(INFINITE);
}

// The table's order of the box's text and caption, as MessageBoxW's.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
void SetWatchdog(std::uint32_t milliseconds, const char16_t* box_text, const char16_t* box_caption,
                 bool show) {
  Watchdog& watchdog = TheWatchdog();
  std::u16string kept_input =
      milliseconds != 0 && show ? WatchdogBoxInput(box_caption, box_text) : u"";
  std::wstring program;
  std::wstring command_line;
  if (milliseconds != 0 && watchdog.thread == nullptr) {
    program = OwnPath();
    command_line = L"\"" + program + L"\" " + Wide(kWatchdogBoxArgument);
  }
  ::EnterCriticalSection(&watchdog.lock);
  StopIfFired(watchdog);
  watchdog.input.swap(kept_input);
  watchdog.show = show;
  watchdog.period = milliseconds;
  watchdog.deadline = milliseconds != 0 ? ::GetTickCount64() + milliseconds : 0;
  if (watchdog.thread == nullptr && milliseconds != 0 && watchdog.wake != nullptr) {
    watchdog.program.swap(program);
    watchdog.command_line.swap(command_line);
    watchdog.thread = ::CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr);
  }
  ::LeaveCriticalSection(&watchdog.lock);
  if (watchdog.wake != nullptr) ::SetEvent(watchdog.wake);
}

// Under the watchdog's lock, so that the watchdog never ends a job by a
// handle already closed.
void CloseJob(void* job) {
  Watchdog& watchdog = TheWatchdog();
  ::EnterCriticalSection(&watchdog.lock);
  StopIfFired(watchdog);
  const auto kept = std::find(watchdog.jobs.begin(), watchdog.jobs.end(), job);
  if (kept != watchdog.jobs.end()) watchdog.jobs.erase(kept);
  ::CloseHandle(static_cast<HANDLE>(job));
  ::LeaveCriticalSection(&watchdog.lock);
}

void Heartbeat() {
  Watchdog& watchdog = TheWatchdog();
  ::EnterCriticalSection(&watchdog.lock);
  StopIfFired(watchdog);
  // No wake is needed, as the deadline only moves later: armed at 1000 for 5000 and renewed at
  // 4000, the thread wakes at 6000, finds 9000 and waits 3000 more. A disarmed watchdog stays
  // disarmed.
  if (watchdog.deadline != 0) watchdog.deadline = ::GetTickCount64() + watchdog.period;
  ::LeaveCriticalSection(&watchdog.lock);
}

}  // namespace

const WorkerPlatform& WorkerWin32Platform() {
  static const WorkerPlatform platform{
      StartProgress, Line,    Progress,   Cancelled, StopProgress,     Job,     CloseJob,
      Assign,        Terminate, WaitPumping, PrivateNamespace, Mutex, OpenMutex,
      Release,       Semaphore, Count,      Event,      Signal,           SetWatchdog,
      Heartbeat,     ShowWatchdogBox};
  return platform;
}
