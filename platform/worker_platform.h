// The operations through which the companion's elevated worker reaches
// Windows beyond platform.h and shell_platform.h: its progress window (also
// the one the non-elevated companion shows while it walks folders), the
// job that ends its netsh runs with it, and the named objects that keep
// selections in the order their workers started (also the event by which
// a worker tells the companion that it has its place).
//
// As in the other tables, each entry keeps the name of the Windows function
// (or COM method) it stands for and promises only what the worker needs.
#ifndef VANTOREL_PLATFORM_WORKER_PLATFORM_H_
#define VANTOREL_PLATFORM_WORKER_PLATFORM_H_

#include <cstdint>

struct WorkerPlatform {
  // IProgressDialog (CLSID_ProgressDialog): shows the standard progress
  // window with title, a Cancel button and cancel_text shown once it is
  // pressed. False when it cannot be made; the other progress entries then
  // do nothing.
  bool (*StartProgressDialog)(const char16_t* title, const char16_t* cancel_text);
  // Sets text line 1, 2 or 3 of the progress window.
  void (*SetLine)(std::uint32_t line, const char16_t* text);
  void (*SetProgress64)(std::uint64_t completed, std::uint64_t total);
  // True once the user has pressed Cancel.
  bool (*HasUserCancelled)();
  void (*StopProgressDialog)();

  // A job object whose processes end when its last handle is closed (also
  // when the worker itself ends in any way); null when it cannot be made.
  // Until CloseJob, the watchdog ends its processes should it fire.
  void* (*CreateJobObjectW)();
  // CloseHandle of such a job: its processes end. Once the watchdog has
  // fired, does not return (the watchdog is ending the job).
  void (*CloseJob)(void* job);
  bool (*AssignProcessToJobObject)(void* job, void* process);
  bool (*TerminateProcess)(void* process, std::uint32_t exit_code);

  // Waits until one of count handles is signalled or milliseconds pass,
  // dispatching the thread's window messages meanwhile. Returns
  // kWaitObject0 + i or kWaitAbandoned0 + i for handle i, kWaitTimeout,
  // anything else when waiting failed.
  std::uint32_t (*MsgWaitForMultipleObjects)(std::uint32_t count, void* const* handles,
                                             std::uint32_t milliseconds);

  // Creates, or opens when it exists, the private namespace "Vantorel"
  // whose boundary holds the Administrators group, for the rest of the
  // process; names "Vantorel\<name>" are then in it. False where the system
  // lacks private namespaces (Wine) or refuses.
  bool (*CreatePrivateNamespaceW)();
  // A mutex of that name (owned at once when initial_owner) or the one that
  // exists (*existed tells), made with a security descriptor that lets only
  // Administrators and SYSTEM open it. Null on failure.
  void* (*CreateMutexW)(const char16_t* name, bool initial_owner, bool* existed);
  // The existing mutex of that name (for waiting and ReleaseMutex), or null.
  void* (*OpenMutexW)(const char16_t* name);
  bool (*ReleaseMutex)(void* mutex);
  // A semaphore of that name, count 0, made as CreateMutexW makes mutexes,
  // or the one that exists. Null on failure.
  void* (*CreateSemaphoreW)(const char16_t* name);
  // Adds 1 to the count; *previous is the count before. False on failure.
  bool (*ReleaseSemaphore)(void* semaphore, std::uint32_t* previous);

  // A new manual-reset event of that name, not set, that only
  // Administrators and SYSTEM may open (to set it); the handle returned may
  // be waited for. Null on failure, and when the name exists already
  // (*existed tells).
  void* (*CreateEventW)(const char16_t* name, bool* existed);
  // OpenEventW of the existing event of that name, with the right to set it
  // only, then SetEvent and CloseHandle. False when it cannot be opened or
  // set.
  bool (*SetEvent)(const char16_t* name);

  // The worker's watchdog, a thread of its own: should milliseconds pass
  // without a further SetWatchdog or Heartbeat, it ends the processes of
  // every job CreateJobObjectW made and CloseJob did not close, waits (a few
  // seconds at most) for them to end, then, when show, starts this program with
  // kWatchdogBoxArgument alone and writes caption and text to its standard
  // input, then ends its own process with exit status 3, whatever the
  // worker's own thread is waiting for: the box waits for that end (and so
  // for the tickets its threads owned to be let go) before it appears.
  // SetWatchdog arms it with a text (milliseconds 0 disarms it); Heartbeat
  // starts its time again. Once it has fired, neither returns: the process
  // is ending.
  void (*SetWatchdog)(std::uint32_t milliseconds, const char16_t* text, const char16_t* caption,
                      bool show);
  void (*Heartbeat)();
  // In the process the watchdog started: reads the caption and text from
  // standard input up to its end, which comes when the process that wrote
  // them has ended, and shows them in a box. Shows nothing for any other
  // input (none, cut short, too long).
  void (*ShowWatchdogBox)();
};

// The only argument of the process that shows the watchdog's box.
constexpr char16_t kWatchdogBoxArgument[] = u"watchdog-box";

constexpr std::uint32_t kWaitAbandoned0 = 0x80;  // WAIT_ABANDONED_0

#endif  // VANTOREL_PLATFORM_WORKER_PLATFORM_H_
