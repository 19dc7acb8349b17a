// A DLL's export looked up at run time, for functions that not every
// Windows the program runs on has, or DLLs it does not import.
#ifndef VANTOREL_PLATFORM_EXPORT_WIN32_H_
#define VANTOREL_PLATFORM_EXPORT_WIN32_H_

#include <windows.h>

// The export name of module, as the function type it has; nullptr where
// the module or the export is missing.
template <typename Function>
Function ExportOf(HMODULE module, const char* name) {
  if (module == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name)));
}

#endif  // VANTOREL_PLATFORM_EXPORT_WIN32_H_
