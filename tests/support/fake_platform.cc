/*
 * Stands in for the Windows calls behind RunCommand: each operation answers from the settings in
 * one shared state and appends what it was asked to that state's records. RunOn() resets the
 * state, sets the command line and code page, runs the flow and returns the same state for
 * inspection, so a second run overwrites what the first one returned. Each operation pauses the
 * allocation probe, which keeps the fake's own records out of the counts and out of reach of the
 * injected failure.
 */
#include "tests/support/fake_platform.h"

#include <algorithm>

#include "driver/run_command.h"
#include "tests/support/alloc_probe.h"

namespace {

FakeWindows state;

// Copies text and its NUL into buffer when it fits; returns its length, or
// the size needed when it does not fit.
std::uint32_t CopyOut(const std::u16string& text, char16_t* buffer, std::uint32_t size) {
  // The two results can be told apart by comparing them with size. For the 19 units of
  // "C:\Windows\system32", a buffer of 20 is filled and gives 19, while a buffer of 19 is left
  // untouched and gives 20.
  if (text.size() + 1 > size) return static_cast<std::uint32_t>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = u'\0';
  return static_cast<std::uint32_t>(text.size());
}

const char16_t* CommandLine() {
  AllocProbePause pause;
  state.calls.emplace_back("GetCommandLineW");
  // The pointer leads into the state itself, so it holds only until command_line is next changed
  // or reset.
  return state.command_line.c_str();
}

std::uint32_t ModuleFileName(char16_t* buffer, std::uint32_t size) {
  AllocProbePause pause;
  state.calls.emplace_back("GetModuleFileNameW");
  // Like Windows: a path that does not fit is cut short and size returned.
  const std::size_t length = std::min<std::size_t>(state.own_path.size(), size);
  std::copy_n(state.own_path.begin(), length, buffer);
  // A result equal to size means there is no NUL: the default own_path has 38 units, so size 38
  // returns 38 unterminated and size 39 returns 38 with its NUL.
  if (length < size) buffer[length] = u'\0';
  return static_cast<std::uint32_t>(length);
}

std::uint32_t LowerBuffer(char16_t* buffer, std::uint32_t length) {
  AllocProbePause pause;
  state.calls.emplace_back("CharLowerBuffW");
  state.lowered_lengths.push_back(length);
  std::transform(buffer, buffer + length, buffer, FakeLower);
  return length;
}

int ToAnsi(std::uint32_t code_page, std::uint32_t flags, const char16_t* text, int length,
           char* bytes, int size, bool* used_default) {
  AllocProbePause pause;
  state.calls.emplace_back("WideCharToMultiByte");
  state.ansi_conversion_flags.push_back(flags);
  // The flags are recorded even for a refused code page, but used_default is then not written.
  if (code_page != kCodePageAnsi) return 0;
  return FakeWideToAnsi(state.code_page, flags, text, length, bytes, size, used_default);
}

int FromAnsi(std::uint32_t code_page, std::uint32_t /*flags*/, const char* bytes, int length,
             char16_t* text, int size) {
  AllocProbePause pause;
  state.calls.emplace_back("MultiByteToWideChar");
  if (code_page != kCodePageAnsi) return 0;
  return FakeAnsiToWide(state.code_page, bytes, length, text, size);
}

std::uint32_t SystemDirectory(char16_t* buffer, std::uint32_t size) {
  AllocProbePause pause;
  state.calls.emplace_back("GetSystemDirectoryW");
  if (state.system_directory.empty()) return 0;
  return CopyOut(state.system_directory, buffer, size);
}

void DllDirectory(const char16_t* path) {
  AllocProbePause pause;
  state.calls.emplace_back("SetDllDirectoryW");
  // The placeholder keeps a null path distinct from an empty one, as the two mean different things
  // to SetDllDirectoryW.
  state.dll_directories.emplace_back(path == nullptr ? u"(null)" : path);
}

bool DefaultDllDirectories(std::uint32_t flags) {
  AllocProbePause pause;
  state.calls.emplace_back("SetDefaultDllDirectories");
  if (!state.has_default_dll_directories) return false;
  state.default_dll_directories.push_back(flags);
  return true;
}

bool Create(const char16_t* application, char16_t* command_line, std::uint32_t creation_flags,
            std::uint32_t startup_flags, std::uint16_t show, const char16_t* directory) {
  AllocProbePause pause;
  state.calls.emplace_back("CreateProcessW");
  // Recorded whether or not the start succeeds, and copied now because the caller may change its
  // command-line buffer afterwards.
  state.starts.push_back(FakeStart{application == nullptr ? u"(null)" : application,
                                   command_line == nullptr ? u"(null)" : command_line,
                                   creation_flags, startup_flags, show,
                                   directory == nullptr ? u"(null)" : directory});
  return state.create_succeeds;
}

bool WindowStation(std::uint32_t* flags) {
  AllocProbePause pause;
  state.calls.emplace_back("GetUserObjectInformationW");
  if (!state.window_station_readable) return false;
  *flags = state.window_station_flags;
  return true;
}

void Box(const char* text, const char* caption) {
  AllocProbePause pause;
  state.calls.emplace_back("MessageBoxA");
  state.boxes.push_back(FakeBox{text, caption});
}

void Exit(std::uint32_t status) {
  // Blocks handed out while the probe was armed and not freed at this moment. Unlike ExitProcess
  // this function returns, so frees that happen while the flow unwinds come too late to change the
  // figure.
  const long live = LiveAllocations();
  AllocProbePause pause;
  state.calls.emplace_back("ExitProcess");
  state.exits.push_back(status);
  state.live_allocations_at_exit = live;
}

}  // namespace

FakeWindows& Fake() { return state; }

void ResetFake() { state = FakeWindows{}; }

const Platform& FakePlatform() {
  static const Platform platform{CommandLine,  ModuleFileName, LowerBuffer,
                                 ToAnsi,       FromAnsi,       SystemDirectory,
                                 DllDirectory, DefaultDllDirectories, Create,
                                 WindowStation, Box,           Exit};
  return platform;
}

FakeWindows& RunOn(const std::u16string& command_line, FakeCodePage code_page) {
  // Must come first, as it would wipe the two settings below. For the same reason a test that
  // needs another setting, such as create_succeeds = false, has to set it after ResetFake() and
  // call RunCommand itself.
  ResetFake();
  state.command_line = command_line;
  state.code_page = code_page;
  RunCommand(FakePlatform());
  return state;
}
