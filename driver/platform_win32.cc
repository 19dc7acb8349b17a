/*
 * Fills the platform table with thin wrappers that pass their arguments straight to the ANSI
 * Windows functions and add the fixed ones, such as a null owner window.
 */
#include "driver/platform_win32.h"

#include <windows.h>
#include <shellapi.h>

namespace {

const char* CommandLine() { return ::GetCommandLineA(); }

std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) {
  // A null module stands for the executable of this process.
  return ::GetModuleFileNameA(nullptr, buffer, size);
}

void LowerBuffer(char* buffer, std::uint32_t length) { ::CharLowerBuffA(buffer, length); }

std::uint32_t SystemDirectory(char* buffer, std::uint32_t size) {
  return ::GetSystemDirectoryA(buffer, size);
}

void DllDirectory(const char* path) { ::SetDllDirectoryA(path); }

std::intptr_t Shell(const char* operation, const char* file, const char* parameters,
                    const char* directory, int show) {
  // The HINSTANCE returned is no real handle but a number, to be compared with 32.
  return reinterpret_cast<std::intptr_t>(
      ::ShellExecuteA(nullptr, operation, file, parameters, directory, show));
}

void Box(const char* text, const char* caption) {
  ::MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

void Exit(std::uint32_t status) { ::ExitProcess(status); }

}  // namespace

const Platform& Win32Platform() {
  // The order must be that of Platform's fields, as entries of equal type could be swapped
  // unnoticed.
  static const Platform platform{CommandLine, ModuleFileName, LowerBuffer, SystemDirectory,
                                 DllDirectory, Shell,         Box,         Exit};
  return platform;
}
