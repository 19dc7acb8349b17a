// The operations through which the command flow reaches Windows.
//
// The flow itself is portable: it works on UTF-16 strings (char16_t, which is
// what Windows' wide characters are) and byte strings only. The Windows build
// supplies a table that calls the real API (platform_win32.cc); tests and
// other harnesses supply their own. Each entry keeps the name of the Windows
// function it stands for and promises only what the flow needs of it.
#ifndef VANTOREL_PLATFORM_PLATFORM_H_
#define VANTOREL_PLATFORM_PLATFORM_H_

#include <cstdint>

struct Platform {
  // The process command line, NUL-terminated UTF-16, as the process got it.
  const char16_t* (*GetCommandLineW)();
  // Writes the executable's own path into buffer; returns its length in
  // units (size when the path was cut short, 0 on failure).
  std::uint32_t (*GetModuleFileNameW)(char16_t* buffer, std::uint32_t size);
  // Lower-cases exactly length units in place; returns how many it did.
  std::uint32_t (*CharLowerBuffW)(char16_t* buffer, std::uint32_t length);
  // Converts length units of text to the code page; writes at most size
  // bytes and returns how many it wrote (0 on failure; with size 0, how many
  // it needs). used_default, when not null, tells whether a character had no
  // exact counterpart and the default character took its place.
  int (*WideCharToMultiByte)(std::uint32_t code_page, std::uint32_t flags, const char16_t* text,
                             int length, char* bytes, int size, bool* used_default);
  // Converts length bytes of the code page to UTF-16; writes at most size
  // units and returns how many it wrote (0 on failure; with size 0, how many
  // it needs).
  int (*MultiByteToWideChar)(std::uint32_t code_page, std::uint32_t flags, const char* bytes,
                             int length, char16_t* text, int size);
  // Writes the system directory into buffer and returns its length; returns
  // the size needed (more than size) when buffer is too small, 0 on failure.
  std::uint32_t (*GetSystemDirectoryW)(char16_t* buffer, std::uint32_t size);
  // Sets the extra DLL search folder; "" removes the current directory from
  // the DLL search order.
  void (*SetDllDirectoryW)(const char16_t* path);
  // Sets the default DLL search folders of the process; false where the
  // system lacks the call (Vista without its update) or refuses.
  bool (*SetDefaultDllDirectories)(std::uint32_t flags);
  // Starts application (a full path) with command_line (which it may write
  // to), creation_flags, the STARTUPINFO dwFlags startup_flags and
  // wShowWindow show, in directory; closes the handles it gets and does not
  // wait. True when the process was created.
  bool (*CreateProcessW)(const char16_t* application, char16_t* command_line,
                         std::uint32_t creation_flags, std::uint32_t startup_flags,
                         std::uint16_t show, const char16_t* directory);
  // The UOI_FLAGS dwFlags of the process's window station; false when they
  // cannot be read.
  bool (*GetUserObjectInformationW)(std::uint32_t* flags);
  // Shows text in a message box with an OK button, no owner window.
  void (*MessageBoxA)(const char* text, const char* caption);
  // Ends the process with status. Harnesses may record it and return.
  void (*ExitProcess)(std::uint32_t status);
};

// Windows' values for the flags and codes the flow passes.
constexpr std::uint32_t kCodePageAnsi = 0;                      // CP_ACP
constexpr std::uint32_t kNoBestFitChars = 0x400;                // WC_NO_BEST_FIT_CHARS
constexpr std::uint32_t kSearchSystem32 = 0x800;                // LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr std::uint32_t kCreateNoWindow = 0x08000000;           // CREATE_NO_WINDOW
constexpr std::uint32_t kUseShowWindow = 0x1;                   // STARTF_USESHOWWINDOW
constexpr std::uint16_t kShowHidden = 0;                        // SW_HIDE
constexpr std::uint32_t kWindowStationVisible = 0x1;            // WSF_VISIBLE

// The buffer size Windows' own paths usually fit in.
constexpr std::uint32_t kMaxPath = 260;  // MAX_PATH

#endif  // VANTOREL_PLATFORM_PLATFORM_H_
