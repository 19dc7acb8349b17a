// CreateProcessW for both programs' platform tables.
#ifndef VANTOREL_PLATFORM_START_PROCESS_WIN32_H_
#define VANTOREL_PLATFORM_START_PROCESS_WIN32_H_

#include <cstdint>

// Starts application with command_line, creation_flags, the STARTUPINFO
// dwFlags startup_flags and wShowWindow show, in directory. The thread handle
// is closed; the process handle goes to *process, or is closed when process is
// null. False when the process was not created.
bool StartProcessWin32(const char16_t* application, char16_t* command_line,
                       std::uint32_t creation_flags, std::uint32_t startup_flags,
                       std::uint16_t show, const char16_t* directory, void** process);

#endif  // VANTOREL_PLATFORM_START_PROCESS_WIN32_H_
