/*
 * Plays the Windows calls on one in-memory state. An entry of the table logs its name in calls,
 * records what it was given and answers from fields a test can set beforehand. The order is to
 * reset the state, set the answers, run the flow and then read the records.
 */
#include "driver/fake_platform.h"

#include <cstring>

#include "driver/alloc_probe.h"
#include "driver/run_command.h"

namespace {

FakeWindows state;

const char* CommandLine() {
  AllocProbePause pause;
  state.calls.emplace_back("GetCommandLineA");
  // Points into the shared state, so it holds only until command_line is changed or the fake is
  // reset.
  return state.command_line.c_str();
}

std::uint32_t ModuleFileName(char* buffer, std::uint32_t size) {
  AllocProbePause pause;
  state.calls.emplace_back("GetModuleFileNameA");
  // Like Windows: a path that does not fit is cut short and size returned.
  const std::size_t length = state.own_path.size() < size ? state.own_path.size() : size;
  std::memcpy(buffer, state.own_path.data(), length);
  // A path of size bytes or more gets no NUL, so the caller must go by the returned length: with
  // size 4, "C:\a.exe" leaves "C:\a" and returns 4.
  if (length < size) buffer[length] = '\0';
  return static_cast<std::uint32_t>(length);
}

void LowerBuffer(char* buffer, std::uint32_t length) {
  AllocProbePause pause;
  state.calls.emplace_back("CharLowerBuffA");
  state.lowered_lengths.push_back(length);
  for (std::uint32_t i = 0; i < length; ++i) {
    buffer[i] = static_cast<char>(Lower1252(static_cast<unsigned char>(buffer[i])));
  }
}

std::uint32_t SystemDirectory(char* buffer, std::uint32_t size) {
  AllocProbePause pause;
  state.calls.emplace_back("GetSystemDirectoryA");
  const std::string& directory = state.system_directory;
  if (directory.empty()) return 0;
  // The size needed counts the NUL, the length on success does not: for the 19 bytes of
  // "C:\Windows\system32" a buffer of 19 stays untouched and 20 is returned, while a buffer of 20
  // is filled and 19 is returned.
  if (directory.size() + 1 > size) return static_cast<std::uint32_t>(directory.size() + 1);
  std::memcpy(buffer, directory.c_str(), directory.size() + 1);
  return static_cast<std::uint32_t>(directory.size());
}

void DllDirectory(const char* path) {
  AllocProbePause pause;
  state.calls.emplace_back("SetDllDirectoryA");
  // Null is kept apart from "", which has a meaning of its own, and a std::string cannot be made
  // from null.
  state.dll_directories.emplace_back(path == nullptr ? "(null)" : path);
}

std::intptr_t Shell(const char* operation, const char* file, const char* parameters,
                    const char* directory, int show) {
  AllocProbePause pause;
  state.calls.emplace_back("ShellExecuteA");
  state.starts.push_back(FakeStart{operation == nullptr, file, parameters,
                                   directory == nullptr, show});
  return state.shell_result;
}

void Box(const char* text, const char* caption) {
  AllocProbePause pause;
  state.calls.emplace_back("MessageBoxA");
  state.boxes.push_back(FakeBox{text, caption});
}

void Exit(std::uint32_t status) {
  // Read before the records below allocate, so they do not enter the count.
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
  // The order must be that of Platform's fields: ModuleFileName and SystemDirectory have the same
  // type, so swapping them would still compile.
  static const Platform platform{CommandLine, ModuleFileName, LowerBuffer, SystemDirectory,
                                 DllDirectory, Shell,         Box,         Exit};
  return platform;
}

unsigned char Lower1252(unsigned char byte) {
  // 0xC9 becomes 0xE9; 0xD7 is the multiplication sign, a letter in neither case, and is left out.
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
    return static_cast<unsigned char>(byte + 0x20);
  }
  switch (byte) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return byte;
  }
}

FakeWindows& RunOn(const std::string& command_line) {
  // Answers set before this call are lost; a test that needs others resets, sets them and calls
  // RunCommand itself.
  ResetFake();
  state.command_line = command_line;
  RunCommand(FakePlatform());
  return state;
}
