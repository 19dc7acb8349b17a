/*
 * Plays the worker's system calls against a simulated clock, so waits of any length take no real
 * time. WaitPumping asks SignalTime when each handle would be signalled and moves Shell().now_ms
 * to that moment or to the timeout. Named objects are rows in parallel vectors found by handle
 * value, and whether one still exists also depends on the handles the fake shell has recorded as
 * closed. Handle values start again after ResetWorker, so the fake shell has to be reset along
 * with it, or old closings would count against new handles.
 */
#include "tests/support/fake_worker_platform.h"

#include <algorithm>
#include <stdexcept>

#include "platform/shell_platform.h"
#include "tests/support/alloc_probe.h"
#include "tests/support/fake_shell_platform.h"

namespace {

FakeWorker state;
bool progress_shown = false;
// Named objects the worker holds handles to, by handle: their names and
// kinds, and for an event, which one it was made as.
enum class Kind { kMutex, kSemaphore, kEvent };
// The three vectors grow together in NamedHandle and keep closed handles' rows, so an index stays
// valid until ResetWorker.
std::vector<std::u16string> handle_names;
std::vector<Kind> handle_kinds;
std::vector<std::size_t> handle_events;
// How often this process owns each mutex now.
std::vector<std::pair<std::u16string, std::uint32_t>> owned;

// A wait loop that never ends would hang the test run instead of failing.
constexpr std::size_t kMostWaits = 100000;

// Into both records: the worker's own, and the shell's, where the order
// among all the companion's calls shows.
void Called(const char* name) {
  state.calls.emplace_back(name);
  Shell().calls.emplace_back(name);
}

void* JobHandle() { return reinterpret_cast<void*>(0x9000); }

void* NamedHandle(const std::u16string& name, Kind kind = Kind::kMutex) {
  handle_names.push_back(name);
  handle_kinds.push_back(kind);
  // The event's number is the size of events_made before its name is added, so Event must call
  // this first and add to events_made and event_times afterwards.
  handle_events.push_back(kind == Kind::kEvent ? state.events_made.size() : 0);
  // The size already counts the new row: the first handle is 0xA0004, the second 0xA0008.
  // HandleIndex, Exists and FakeNameOf rebuild the same value from n + 1, so the formula must
  // change in all of them together.
  return reinterpret_cast<void*>(0xA0000 + 4 * handle_names.size());
}

// The index of a handle the fake gave for a named object, or the count.
std::size_t HandleIndex(void* handle) {
  for (std::size_t n = 0; n < handle_names.size(); ++n) {
    if (reinterpret_cast<void*>(0xA0000 + 4 * (n + 1)) == handle) return n;
  }
  // Callers must compare the result with this count before using it as an index.
  return handle_names.size();
}

bool Closed(void* handle) {
  const std::vector<void*>& closed = Shell().closed_handles;
  return std::find(closed.begin(), closed.end(), handle) != closed.end();
}

// A name this process made is there while one of its handles is open; the
// names of other processes are there all along.
bool Exists(const std::u16string& name, Kind kind) {
  if (kind == Kind::kMutex && state.mutexes.count(name) != 0) return true;
  if (kind == Kind::kEvent &&
      std::find(state.events.begin(), state.events.end(), name) != state.events.end()) {
    return true;
  }
  // One open handle is enough, so a name opened twice goes on existing after the first is closed.
  // Kinds are kept apart: an event does not make a mutex of the same name exist.
  for (std::size_t n = 0; n < handle_names.size(); ++n) {
    if (handle_names[n] == name && handle_kinds[n] == kind &&
        !Closed(reinterpret_cast<void*>(0xA0000 + 4 * (n + 1)))) {
      return true;
    }
  }
  return false;
}

std::uint32_t& OwnedCount(const std::u16string& name) {
  for (auto& [owned_name, count] : owned) {
    if (owned_name == name) return count;
  }
  // Asking about an unknown name adds it with a count of 0, which FakeOwnedMutexes skips. The
  // reference is good only until another name is added, as owned may then move.
  return owned.emplace_back(name, 0).second;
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
  // If the start fails, Line and Progress still show in calls but keep no text or numbers, and
  // Cancelled answers false.
  progress_shown = state.progress_starts;
  return state.progress_starts;
}

void Line(std::uint32_t line, const char16_t* text) {
  AllocProbePause pause;
  Called("SetLine");
  if (!progress_shown) return;
  state.lines.push_back(std::u16string(1, static_cast<char16_t>(u'0' + line)) + u"|" + text);
}

void Progress(std::uint64_t completed, std::uint64_t total) {
  AllocProbePause pause;
  Called("SetProgress64");
  if (!progress_shown) return;
  state.progress_done.push_back(completed);
  state.progress_total.push_back(total);
}

bool Cancelled() {
  AllocProbePause pause;
  Called("HasUserCancelled");
  // The clock alone decides: once it reaches cancel_at_ms the answer stays true while the window
  // is shown.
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

void CloseJob(void* job) {
  {
    AllocProbePause pause;
    state.jobs_closed.push_back(job);
  }
  // After the block, so pause has ended before the fake shell's own entry runs.
  FakeShellPlatform().CloseHandle(job);
}

bool Assign(void* /*job*/, void* process) {
  AllocProbePause pause;
  Called("AssignProcessToJobObject");
  // Only recorded. Closing the job ends no process here; SignalTime looks at terminated alone.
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
      // Time 0 is never later than the clock, so a wait on an ended process succeeds without
      // moving it.
      return 0;
    }
    const std::uint64_t run = n < state.netsh_ms.size() ? state.netsh_ms[n] : kFakeNetshMs;
    // kFakeNever is the largest value and would wrap to a small time if a start were added, so it
    // is returned as it is. Otherwise a netsh started at 1000 with the usual 250 ms ends at 1250.
    return run == kFakeNever ? kFakeNever : shell.netsh_start_times[n] + run;
  }
  for (std::size_t n = 0; n < shell.shell_starts.size(); ++n) {
    if (FakeWorkerHandle(n) != handle) continue;
    const std::uint64_t lives = n < state.worker_lives_ms.size() ? state.worker_lives_ms[n] : kFakeNever;
    return lives == kFakeNever ? kFakeNever : shell.shell_start_times.at(n) + lives;
  }
  const std::size_t index = HandleIndex(handle);
  // A handle that is no process and no named object, such as the job's, is not signalled.
  if (index == handle_names.size()) return kFakeNever;
  if (handle_kinds[index] == Kind::kEvent) {
    const std::size_t event = handle_events[index];
    // An event made at 500 with 300 in queued_ms is signalled at 800. Signal has no part in this.
    const std::uint64_t after = event < state.queued_ms.size() ? state.queued_ms[event] : kFakeQueuedMs;
    return after == kFakeNever ? kFakeNever : state.event_times[event] + after;
  }
  const std::u16string& name = handle_names[index];
  // Comes before the look at mutexes, so a mutex left abandoned is not reported as such again
  // while this process owns it.
  if (OwnedCount(name) > 0) return 0;  // owned here: at once
  const auto found = state.mutexes.find(name);
  // No other process is listed as its holder, so it is free at once.
  if (found == state.mutexes.end()) return 0;
  *abandoned = found->second.abandoned;
  return found->second.held_until_ms;
}

std::uint32_t WaitPumping(std::uint32_t count, void* const* handles, std::uint32_t milliseconds) {
  AllocProbePause pause;
  Called("MsgWaitForMultipleObjects");
  // Recorded before the limit and the failure below, so failed waits are in waits too.
  state.waits.emplace_back(handles, handles + count);
  if (state.waits.size() > kMostWaits) throw std::logic_error("the wait loop does not end");
  // The pump runs before the handles are looked at, so what it changes already counts in this
  // wait.
  FakeShellPump();
  if (state.waits_fail) return 0xFFFFFFFF;  // WAIT_FAILED
  std::uint64_t& now = Shell().now_ms;
  std::uint64_t earliest = kFakeNever;
  std::uint32_t first = 0;
  bool first_abandoned = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    bool abandoned = false;
    const std::uint64_t at = SignalTime(handles[i], &abandoned);
    // Strictly earlier: on a tie the lower index wins, and a handle at kFakeNever is not picked.
    if (at < earliest) {
      earliest = at;
      first = i;
      first_abandoned = abandoned;
    }
  }
  // At 1000 with a timeout of 200, a handle due at 1150 ends the wait with the clock at 1150; one
  // due at 1300 gives a timeout at 1200. One due exactly at 1200 still counts as signalled.
  if (earliest != kFakeNever && earliest <= now + milliseconds) {
    // A handle signalled in the past must not turn the clock back.
    now = std::max(now, earliest);
    // A mutex waited for is owned once more.
    const std::size_t index = HandleIndex(handles[first]);
    if (index < handle_names.size() && handle_kinds[index] == Kind::kMutex) {
      ++OwnedCount(handle_names[index]);
    }
    // An abandoned mutex has been counted as owned above like any other; only the returned base
    // differs.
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

// An existing mutex is opened, and then not owned, whatever initial_owner.
void* Mutex(const char16_t* name, bool initial_owner, bool* existed) {
  AllocProbePause pause;
  Called("CreateMutexW");
  // A refused name returns before *existed is written, so the caller's value stays as it was.
  if (Refused(name)) return nullptr;
  *existed = Exists(name, Kind::kMutex);
  // The "+" tells that ownership was asked for, also when the name existed and none was given.
  // Existence is asked before NamedHandle below, whose new handle would make the name exist.
  state.made.push_back((initial_owner ? u"+" : u"") + std::u16string(name));
  if (!*existed && initial_owner) ++OwnedCount(name);
  return NamedHandle(name);
}

void* OpenMutex(const char16_t* name) {
  AllocProbePause pause;
  Called("OpenMutexW");
  if (Refused(name) || !Exists(name, Kind::kMutex)) return nullptr;
  state.opened.emplace_back(name);
  return NamedHandle(name);
}

bool Release(void* mutex) {
  AllocProbePause pause;
  Called("ReleaseMutex");
  const std::size_t index = HandleIndex(mutex);
  if (index == handle_names.size() || handle_kinds[index] != Kind::kMutex || Closed(mutex)) {
    return false;
  }
  std::uint32_t& count = OwnedCount(handle_names[index]);
  if (count == 0) return false;  // ERROR_NOT_OWNER
  --count;
  // Each successful call is recorded, also one that leaves the mutex owned: after two waits the
  // first release takes the count from 2 to 1.
  state.released.push_back(handle_names[index]);
  return true;
}

void* Semaphore(const char16_t* name) {
  AllocProbePause pause;
  Called("CreateSemaphoreW");
  if (Refused(name)) return nullptr;
  // emplace leaves an existing entry alone, so a semaphore that is already there keeps its count.
  state.semaphores.emplace(name, 0);
  return NamedHandle(name, Kind::kSemaphore);
}

bool Count(void* semaphore, std::uint32_t* previous) {
  AllocProbePause pause;
  Called("ReleaseSemaphore");
  // Found by name, so handles to the same name share one count. *previous gets the count before
  // this release: 0 the first time, then 1.
  const auto found = state.semaphores.find(FakeNameOf(semaphore));
  if (found == state.semaphores.end()) return false;
  *previous = found->second++;
  return true;
}

void* Event(const char16_t* name, bool* existed) {
  AllocProbePause pause;
  Called("CreateEventW");
  if (Refused(name)) return nullptr;
  *existed = Exists(name, Kind::kEvent);
  // An existing event gives no second handle: the caller gets null with *existed true, and
  // events_made does not grow.
  if (*existed) return nullptr;
  void* event = NamedHandle(name, Kind::kEvent);
  state.events_made.emplace_back(name);
  state.event_times.push_back(Shell().now_ms);
  return event;
}

bool Signal(const char16_t* name) {
  AllocProbePause pause;
  Called("SetEvent");
  if (Refused(name) || !Exists(name, Kind::kEvent)) return false;
  state.events_set.emplace_back(name);
  return true;
}

void Watchdog(std::uint32_t milliseconds, const char16_t* text, const char16_t* /*caption*/,
              bool show) {
  AllocProbePause pause;
  Called("SetWatchdog");
  state.watchdog.push_back(FakeWatchdogCall{Shell().now_ms, false, milliseconds, text, show});
}

void Heartbeat() {
  AllocProbePause pause;
  // Goes into watchdog only, not into calls, so the number of heartbeats does not disturb the
  // order of calls.
  state.watchdog.push_back(FakeWatchdogCall{Shell().now_ms, true, 0, u"", false});
}

void WatchdogBox() { Called("ShowWatchdogBox"); }

}  // namespace

FakeWorker& Worker() { return state; }

void ResetWorker() {
  // The handle vectors must be cleared with state, because handle_events indexes its event_times.
  state = FakeWorker{};
  progress_shown = false;
  handle_names.clear();
  handle_kinds.clear();
  handle_events.clear();
  owned.clear();
}

std::vector<std::u16string> FakeOwnedMutexes() {
  std::vector<std::u16string> names;
  for (const auto& [name, count] : owned) {
    if (count > 0) names.push_back(name);
  }
  return names;
}

void* FakeJobHandle() { return JobHandle(); }

std::u16string FakeNameOf(void* handle) {
  for (std::size_t n = 0; n < handle_names.size(); ++n) {
    if (reinterpret_cast<void*>(0xA0000 + 4 * (n + 1)) == handle) return handle_names[n];
  }
  return u"";
}

const WorkerPlatform& FakeWorkerPlatform() {
  // Filled by position: entries of equal signature, such as StopProgress and Heartbeat, could be
  // swapped without a compile error.
  static const WorkerPlatform platform{
      StartProgress, Line,       Progress,         Cancelled, StopProgress,
      Job,           CloseJob,   Assign,     Terminate,        WaitPumping, PrivateNamespace,
      Mutex,         OpenMutex,  Release,          Semaphore, Count,
      Event,         Signal,     Watchdog,         Heartbeat, WatchdogBox};
  return platform;
}
