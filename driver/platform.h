// The operations through which the command flow reaches Windows.
//
// The flow itself is portable and works on byte strings only; the Windows
// build supplies a table that calls the real API (platform_win32.cc), tests
// and other harnesses supply their own. Each entry keeps the name of the
// Windows function it stands for and promises only what the flow needs of it.
#ifndef VANTOREL_DRIVER_PLATFORM_H_
#define VANTOREL_DRIVER_PLATFORM_H_

#include <cstdint>

struct Platform {
  // The process command line, NUL-terminated, in the ANSI code page.
  const char* (*GetCommandLineA)();
  // Writes the executable's own path into buffer; returns its length in
  // bytes (size when the path was cut short, 0 on failure).
  std::uint32_t (*GetModuleFileNameA)(char* buffer, std::uint32_t size);
  // Lower-cases exactly length bytes in place by the ANSI mapping.
  void (*CharLowerBuffA)(char* buffer, std::uint32_t length);
  // Writes the system directory into buffer and returns its length; returns
  // the size needed (more than size) when buffer is too small, 0 on failure.
  std::uint32_t (*GetSystemDirectoryA)(char* buffer, std::uint32_t size);
  // Sets the extra DLL search folder; "" removes the current directory from
  // the DLL search order.
  void (*SetDllDirectoryA)(const char* path);
  // Starts file with parameters, no owner window; operation and directory
  // may be null. Returns a value above 32 on success.
  std::intptr_t (*ShellExecuteA)(const char* operation, const char* file,
                                 const char* parameters, const char* directory,
                                 int show);
  // Shows text in a message box with an OK button, no owner window.
  void (*MessageBoxA)(const char* text, const char* caption);
  // Ends the process with status. Harnesses may record it and return.
  void (*ExitProcess)(std::uint32_t status);
};

// The show command that keeps a started program's window hidden.
constexpr int kShowHidden = 0;  // SW_HIDE

// The buffer size Windows' own paths usually fit in.
constexpr std::uint32_t kMaxPath = 260;  // MAX_PATH

#endif  // VANTOREL_DRIVER_PLATFORM_H_
