// A recording stand-in for the Windows operations, for tests of the flow.
//
// FakePlatform() is a table whose entries act on the one FakeWindows state
// returned by Fake(); ResetFake() puts that state back to a healthy,
// interactive machine with the ANSI code page 1252.
#ifndef VANTOREL_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define VANTOREL_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/support/code_pages.h"

struct FakeStart {
  std::u16string application;
  std::u16string command_line;
  std::uint32_t creation_flags;
  std::uint32_t startup_flags;
  std::uint16_t show;
  std::u16string directory;  // "(null)" when none was passed
};

struct FakeBox {
  std::string text;
  std::string caption;
};

struct FakeWindows {
  // What the machine answers.
  std::u16string command_line;
  std::u16string own_path = u"C:\\Program Files\\Vantorel\\Vantorel.exe";
  std::u16string system_directory = u"C:\\Windows\\system32";  // empty: the call fails
  FakeCodePage code_page = FakeCodePage::k1252;
  bool has_default_dll_directories = true;  // false: kernel32 lacks the call
  bool create_succeeds = true;
  bool window_station_readable = true;
  std::uint32_t window_station_flags = kWindowStationVisible;
  // What the flow did, in order.
  std::vector<std::string> calls;  // names of the operations called
  std::vector<std::uint32_t> lowered_lengths;
  std::vector<std::u16string> dll_directories;
  std::vector<std::uint32_t> default_dll_directories;
  std::vector<std::uint32_t> ansi_conversion_flags;  // of each WideCharToMultiByte
  std::vector<FakeStart> starts;
  std::vector<FakeBox> boxes;
  std::vector<std::uint32_t> exits;
  long live_allocations_at_exit = -1;  // see alloc_probe.h
};

FakeWindows& Fake();
void ResetFake();
const Platform& FakePlatform();

// Runs RunCommand on command_line against a freshly reset fake with the
// given code page.
FakeWindows& RunOn(const std::u16string& command_line,
                   FakeCodePage code_page = FakeCodePage::k1252);

#endif  // VANTOREL_TESTS_SUPPORT_FAKE_PLATFORM_H_
