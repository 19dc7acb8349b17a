/*
 * Forwards each entry of the Platform table to the Windows function behind it, converting between
 * char16_t and wchar_t and between BOOL and bool on the way. The functions hold no state of their
 * own and mostly pass lengths and failure values through as Windows gives them. Callers reach them
 * through the one table that Win32Platform returns.
 */
#include "platform/platform_win32.h"

#include <windows.h>

#include "platform/export_win32.h"
#include "platform/start_process_win32.h"
#include "platform/wide_win32.h"

namespace {

const char16_t* CommandLine() { return reinterpret_cast<const char16_t*>(::GetCommandLineW()); }

std::uint32_t ModuleFileName(char16_t* buffer, std::uint32_t size) {
  return ::GetModuleFileNameW(nullptr, Wide(buffer), size);
}

std::uint32_t LowerBuffer(char16_t* buffer, std::uint32_t length) {
  return ::CharLowerBuffW(Wide(buffer), length);
}

int ToMultiByte(std::uint32_t code_page, std::uint32_t flags, const char16_t* text, int length,
                char* bytes, int size, bool* used_default) {
  // Starts as FALSE so that the answer is defined even if Windows leaves it unwritten.
  BOOL used = FALSE;
  // The default character may be asked about for code pages that have one
  // (not UTF-7 or UTF-8).
  const int written = ::WideCharToMultiByte(code_page, flags, Wide(text), length, bytes, size,
                                            nullptr, used_default != nullptr ? &used : nullptr);
  if (used_default != nullptr) *used_default = used != FALSE;
  return written;
}

int ToWide(std::uint32_t code_page, std::uint32_t flags, const char* bytes, int length,
           char16_t* text, int size) {
  return ::MultiByteToWideChar(code_page, flags, bytes, length, Wide(text), size);
}

std::uint32_t SystemDirectory(char16_t* buffer, std::uint32_t size) {
  return ::GetSystemDirectoryW(Wide(buffer), size);
}

void DllDirectory(const char16_t* path) { ::SetDllDirectoryW(Wide(path)); }

// Looked up at run time: Vista without KB2533623 lacks it.
bool DefaultDllDirectories(std::uint32_t flags) {
  using Function = BOOL(WINAPI*)(DWORD);
  // A missing export gives false just as a refusal does, so the caller cannot tell the two apart.
  const auto function =
      ExportOf<Function>(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  return function != nullptr && function(flags) != FALSE;
}

bool StartProcess(const char16_t* application, char16_t* command_line,
                  std::uint32_t creation_flags, std::uint32_t startup_flags, std::uint16_t show,
                  const char16_t* directory) {
  // The null last argument asks for no process handle: this table only reports whether the start
  // succeeded.
  return StartProcessWin32(application, command_line, creation_flags, startup_flags, show,
                           directory, nullptr);
}

bool WindowStationFlags(std::uint32_t* flags) {
  USEROBJECTFLAGS object{};
  DWORD needed = 0;
  // The handle from GetProcessWindowStation is borrowed from the process and must not be closed.
  if (::GetUserObjectInformationW(::GetProcessWindowStation(), UOI_FLAGS, &object,
                                  sizeof object, &needed) == FALSE) {
    return false;
  }
  *flags = object.dwFlags;
  return true;
}

void Box(const char* text, const char* caption) {
  ::MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONERROR);
}

void Exit(std::uint32_t status) { ::ExitProcess(status); }

}  // namespace

const Platform& Win32Platform() {
  // Entries are matched to the Platform fields by position. ModuleFileName, LowerBuffer and
  // SystemDirectory have the same signature, so swapping them would still compile.
  static const Platform platform{CommandLine,    ModuleFileName,  LowerBuffer,
                                 ToMultiByte,    ToWide,          SystemDirectory,
                                 DllDirectory,   DefaultDllDirectories, StartProcess,
                                 WindowStationFlags, Box,         Exit};
  return platform;
}
