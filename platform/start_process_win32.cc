/*
 * Turns the portable UTF-16 arguments into one CreateProcessW call and leaves the caller at most
 * the process handle to close.
 */
#include "platform/start_process_win32.h"

#include <windows.h>

#include "platform/wide_win32.h"

// The tables fix the parameters' order.
// NOLINTBEGIN(bugprone-easily-swappable-parameters)
bool StartProcessWin32(const char16_t* application, char16_t* command_line,
                       std::uint32_t creation_flags, std::uint32_t startup_flags,
                       std::uint16_t show, const char16_t* directory, void** process) {
  // NOLINTEND(bugprone-easily-swappable-parameters)
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = startup_flags;
  // Windows ignores this value unless startup_flags contains STARTF_USESHOWWINDOW.
  startup.wShowWindow = show;
  PROCESS_INFORMATION started{};
  // CreateProcessW may write into the command line, so its buffer must be modifiable; the child
  // inherits no handles.
  if (::CreateProcessW(Wide(application), Wide(command_line), nullptr, nullptr, FALSE,
                       creation_flags, nullptr, Wide(directory), &startup, &started) == FALSE) {
    // *process stays unwritten on this path.
    return false;
  }
  ::CloseHandle(started.hThread);
  if (process != nullptr) {
    *process = started.hProcess;
  } else {
    ::CloseHandle(started.hProcess);
  }
  return true;
}
