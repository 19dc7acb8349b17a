// A recording stand-in for the worker's Windows operations
// (platform/worker_platform.h), used together with fake_shell_platform.h:
// its clock is Shell().now_ms, its netsh processes are the ones the fake
// shell's CreateProcessW started, and its handles are closed through the
// fake shell's CloseHandle.
//
// FakeWorkerPlatform() acts on the one FakeWorker state returned by
// Worker(); ResetWorker() puts it back to a healthy machine: the progress
// window and the job can be made, private namespaces exist, no name is
// taken, every netsh runs kFakeNetshMs and the user never cancels.
//
// Its named mutexes behave as Windows' do for one thread: a name made
// here exists (CreateMutexW says so, OpenMutexW finds it) while a handle to
// it is open; a wait for a mutex this process owns succeeds at once and
// owns it once more, each ReleaseMutex undoes one, and ReleaseMutex of a
// mutex it does not own fails. Closing a handle does not give up
// ownership.
//
// For the companion's side, each event made stands for the worker started
// next: it is set kFakeQueuedMs (at once) after it was made (queued_ms says otherwise
// per event), and the n-th worker started with ShellExecuteExW ends when
// worker_lives_ms[n] has passed after its start (never by default).
//
// The watchdog only records: each SetWatchdog and Heartbeat, with the
// clock's time; ShowWatchdogBox is only a call among calls.
#ifndef VANTOREL_TESTS_SUPPORT_FAKE_WORKER_PLATFORM_H_
#define VANTOREL_TESTS_SUPPORT_FAKE_WORKER_PLATFORM_H_

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/worker_platform.h"

constexpr std::uint64_t kFakeNever = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kFakeNetshMs = 250;
constexpr std::uint64_t kFakeQueuedMs = 0;

// A named mutex as another process left it.
struct FakeMutex {
  std::uint64_t held_until_ms = 0;  // its holder releases it then (kFakeNever: never)
  bool abandoned = false;           // its holder ends without releasing it
};

// One call to the watchdog: SetWatchdog's arguments, or a Heartbeat
// (heartbeat true, the rest empty); at the clock's now_ms.
struct FakeWatchdogCall {
  std::uint64_t at_ms = 0;
  bool heartbeat = false;
  std::uint32_t milliseconds = 0;
  std::u16string text;
  bool show = false;
};

struct FakeWorker {
  // What the machine answers.
  bool progress_starts = true;
  std::uint64_t cancel_at_ms = kFakeNever;  // HasUserCancelled answers true from then on
  std::vector<std::uint64_t> netsh_ms;      // each started netsh's run time; kFakeNetshMs after
  bool job_made = true;
  bool private_namespace = true;
  bool waits_fail = false;                   // every MsgWaitForMultipleObjects fails
  std::map<std::u16string, FakeMutex> mutexes;  // names other processes hold or held
  std::map<std::u16string, std::uint32_t> semaphores;  // counts of existing semaphores
  std::vector<std::u16string> refused_names;  // names no object can be made or opened under
  std::vector<std::u16string> events;          // names of events other processes made
  std::vector<std::uint64_t> queued_ms;        // each event made is set this long after; kFakeQueuedMs after
  std::vector<std::uint64_t> worker_lives_ms;  // each started worker ends this long after its start

  // What the worker did, in order.
  std::vector<std::string> calls;  // also added to Shell().calls
  std::vector<std::u16string> lines;  // "<line>|<text>" of each SetLine
  std::vector<std::uint64_t> progress_done;   // each SetProgress64's completed
  std::vector<std::uint64_t> progress_total;  // and its total
  std::vector<void*> jobs_closed;     // each job CloseJob closed (through the shell's CloseHandle)
  std::vector<void*> assigned;        // each process put into the job
  std::vector<void*> terminated;
  std::vector<std::vector<void*>> waits;   // the handles of each MsgWaitForMultipleObjects
  std::vector<std::u16string> made;        // "<name>" of each mutex made, owned or not ("+" first when owned)
  std::vector<std::u16string> released;    // names of each ReleaseMutex that released
  std::vector<std::u16string> opened;      // names of each OpenMutexW that found one
  std::vector<std::u16string> events_made;  // names of each event made
  std::vector<std::uint64_t> event_times;   // now_ms when each was made
  std::vector<std::u16string> events_set;   // names of each SetEvent that set one
  std::vector<FakeWatchdogCall> watchdog;   // each SetWatchdog and Heartbeat
};

FakeWorker& Worker();
void ResetWorker();
const WorkerPlatform& FakeWorkerPlatform();

// The job handle the fake gives.
void* FakeJobHandle();
// The name behind a handle the fake gave for a named object, or "".
std::u16string FakeNameOf(void* handle);
// The names of the mutexes this process owns now, in the order first owned.
std::vector<std::u16string> FakeOwnedMutexes();

#endif  // VANTOREL_TESTS_SUPPORT_FAKE_WORKER_PLATFORM_H_
