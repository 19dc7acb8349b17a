// A recording stand-in for the Windows operations, for tests of the flow.
//
// FakePlatform() is a table whose entries act on the one FakeWindows state
// returned by Fake(); ResetFake() puts that state back to a healthy machine.
#ifndef VANTOREL_DRIVER_FAKE_PLATFORM_H_
#define VANTOREL_DRIVER_FAKE_PLATFORM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "driver/platform.h"

struct FakeStart {
  bool operation_null;
  std::string file;
  std::string parameters;
  bool directory_null;
  int show;
};

struct FakeBox {
  std::string text;
  std::string caption;
};

struct FakeWindows {
  // What the machine answers.
  std::string command_line;
  std::string own_path = "C:\\Program Files\\Vantorel\\Vantorel.exe";
  std::string system_directory = "C:\\Windows\\system32";  // empty: the call fails
  std::intptr_t shell_result = 42;                          // above 32: started
  // What the flow did, in order.
  std::vector<std::string> calls;  // names of the operations called
  std::vector<std::uint32_t> lowered_lengths;
  std::vector<std::string> dll_directories;
  std::vector<FakeStart> starts;
  std::vector<FakeBox> boxes;
  std::vector<std::uint32_t> exits;
  long live_allocations_at_exit = -1;  // see alloc_probe.h
};

FakeWindows& Fake();
void ResetFake();
const Platform& FakePlatform();

// The code page 1252 lower-case mapping of one byte, as CharLowerBuffA has it.
unsigned char Lower1252(unsigned char byte);

// Runs RunCommand on command_line against a freshly reset fake.
FakeWindows& RunOn(const std::string& command_line);

#endif  // VANTOREL_DRIVER_FAKE_PLATFORM_H_
