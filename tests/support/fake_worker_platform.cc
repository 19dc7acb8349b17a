#include "tests/support/fake_worker_platform.h"

#include <algorithm>
#include <stdexcept>

#include "platform/shell_platform.h"
#include "tests/support/alloc_probe.h"
#include "tests/support/fake_shell_platform.h"

namespace {

FakeWorker state;
bool progress_shown = false;
// Named objects the worker holds handles to, by handle.
std::vector<std::u16string> handle_names;

// A wait loop that never ends would hang the test run instead of failing.
constexpr std::size_t kMostWaits = 100000;

// Into both records: the worker's own, and the shell's, where the order
// among all the companion's calls shows.
void Called(const char* name) {
  state.calls.emplace_back(name);
  Shell().calls.emplace_back(name);
}

void* JobHandle() { return reinterpret_cast<void*>(0x9000); }

void* NamedHandle(const std::u16string& name) {
  handle_names.push_back(name);
  return reinterpret_cast<void*>(0xA0000 + 4 * handle_names.size());
}

bool Refused(const std::u16string& name) {
  return std::find(state.refused_names.begin(), state.refused_names.end(), name) !=
         state.refused_names.end();
}

bool StartProgress(const char16_t* title, const char16_t* cancel_text) {
  AllocProbePause pause;
  Called("StartProgressDialog");
  state.lines.push_back(u"title|" + std::u16string(title));
  state.lines.push_back(u"cancel|" + std::u16string(cancel_text));
  progress_shown = state.progress_starts;
  return state.progress_starts;
}

void Line(std::uint32_t line, const char16_t* text) {
  AllocProbePause pause;
  Called("SetLine");
  if (!progress_shown) return;
  state.lines.push_back(std::u16string(1, static_cast<char16_t>(u'0' + line)) + u"|" + text);
}

void Progress(std::uint64_t completed, std::uint64_t /*total*/) {
  AllocProbePause pause;
  Called("SetProgress64");
  if (progress_shown) state.progress_done.push_back(completed);
}

bool Cancelled() {
  AllocProbePause pause;
  Called("HasUserCancelled");
  return progress_shown && Shell().now_ms >= state.cancel_at_ms;
}

void StopProgress() {
  AllocProbePause pause;
  Called("StopProgressDialog");
  progress_shown = false;
}

void* Job() {
  AllocProbePause pause;
  Called("CreateJobObjectW");
  return state.job_made ? JobHandle() : nullptr;
}

bool Assign(void* /*job*/, void* process) {
  AllocProbePause pause;
  Called("AssignProcessToJobObject");
  state.assigned.push_back(process);
  return true;
}

bool Terminate(void* process, std::uint32_t /*exit_code*/) {
  AllocProbePause pause;
  Called("TerminateProcess");
  state.terminated.push_back(process);
  return true;
}

// When handle is signalled (kFakeNever: not while the test runs), and
// whether as abandoned.
std::uint64_t SignalTime(void* handle, bool* abandoned) {
  *abandoned = false;
  const FakeShell& shell = Shell();
  for (std::size_t n = 0; n < shell.netsh_starts.size(); ++n) {
    if (FakeProcessHandle(n) != handle) continue;
    if (std::find(state.terminated.begin(), state.terminated.end(), handle) !=
        state.terminated.end()) {
      return 0;
    }
    const std::uint64_t run = n < state.netsh_ms.size() ? state.netsh_ms[n] : kFakeNetshMs;
    return run == kFakeNever ? kFakeNever : shell.netsh_start_times[n] + run;
  }
  const std::u16string name = FakeNameOf(handle);
  const auto found = state.mutexes.find(name);
  if (found == state.mutexes.end()) return 0;
  *abandoned = found->second.abandoned;
  return found->second.held_until_ms;
}

std::uint32_t WaitPumping(std::uint32_t count, void* const* handles, std::uint32_t milliseconds) {
  AllocProbePause pause;
  Called("MsgWaitForMultipleObjects");
  state.waits.emplace_back(handles, handles + count);
  if (state.waits.size() > kMostWaits) throw std::logic_error("the wait loop does not end");
  if (state.waits_fail) return 0xFFFFFFFF;  // WAIT_FAILED
  std::uint64_t& now = Shell().now_ms;
  std::uint64_t earliest = kFakeNever;
  std::uint32_t first = 0;
  bool first_abandoned = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    bool abandoned = false;
    const std::uint64_t at = SignalTime(handles[i], &abandoned);
    if (at < earliest) {
      earliest = at;
      first = i;
      first_abandoned = abandoned;
    }
  }
  if (earliest != kFakeNever && earliest <= now + milliseconds) {
    now = std::max(now, earliest);
    return (first_abandoned ? kWaitAbandoned0 : kWaitObject0) + first;
  }
  now += milliseconds;
  return kWaitTimeout;
}

bool PrivateNamespace() {
  AllocProbePause pause;
  Called("CreatePrivateNamespaceW");
  return state.private_namespace;
}

void* Mutex(const char16_t* name, bool initial_owner, bool* existed) {
  AllocProbePause pause;
  Called("CreateMutexW");
  if (Refused(name)) return nullptr;
  *existed = state.mutexes.count(name) != 0;
  state.made.push_back((initial_owner ? u"+" : u"") + std::u16string(name));
  return NamedHandle(name);
}

void* OpenMutex(const char16_t* name) {
  AllocProbePause pause;
  Called("OpenMutexW");
  if (Refused(name) || state.mutexes.count(name) == 0) return nullptr;
  state.opened.emplace_back(name);
  return NamedHandle(name);
}

bool Release(void* mutex) {
  AllocProbePause pause;
  Called("ReleaseMutex");
  state.released.push_back(FakeNameOf(mutex));
  return true;
}

void* Semaphore(const char16_t* name) {
  AllocProbePause pause;
  Called("CreateSemaphoreW");
  if (Refused(name)) return nullptr;
  state.semaphores.emplace(name, 0);
  return NamedHandle(name);
}

bool Count(void* semaphore, std::uint32_t* previous) {
  AllocProbePause pause;
  Called("ReleaseSemaphore");
  const auto found = state.semaphores.find(FakeNameOf(semaphore));
  if (found == state.semaphores.end()) return false;
  *previous = found->second++;
  return true;
}

}  // namespace

FakeWorker& Worker() { return state; }

void ResetWorker() {
  state = FakeWorker{};
  progress_shown = false;
  handle_names.clear();
}

void* FakeJobHandle() { return JobHandle(); }

std::u16string FakeNameOf(void* handle) {
  for (std::size_t n = 0; n < handle_names.size(); ++n) {
    if (reinterpret_cast<void*>(0xA0000 + 4 * (n + 1)) == handle) return handle_names[n];
  }
  return u"";
}

const WorkerPlatform& FakeWorkerPlatform() {
  static const WorkerPlatform platform{
      StartProgress, Line,       Progress,         Cancelled, StopProgress,
      Job,           Assign,     Terminate,        WaitPumping, PrivateNamespace,
      Mutex,         OpenMutex,  Release,          Semaphore, Count};
  return platform;
}
