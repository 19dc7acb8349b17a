#include "driver/run_command.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "driver/alloc_probe.h"
#include "driver/fake_platform.h"

namespace {

const char kBlockToolExe[] =
    "advfirewall firewall add rule name=\"Vantorel-tool.exe-c179f4e03976c7d16a344db0dba428c2\""
    " dir=out action=block program=\"c:\\apps\\tool.exe\"";

TEST(RunCommand, WhatIsStartedForEachCommandLine) {
  const struct {
    const char* name;
    std::string command_line;
    ExitStatus status;
    const char* parameters;  // null: nothing may be started
  } cases[] = {
      {"block, folded to lower case", "Vantorel.exe BLOCK C:\\Apps\\Tool.EXE", kExitStarted,
       kBlockToolExe},
      {"unblock of a quoted path with blanks",
       "Vantorel.exe Unblock \"C:\\Program Files\\App\\app.exe\"", kExitStarted,
       "advfirewall firewall delete rule name=\"Vantorel-app.exe-67ce5ef35ac8271c074bed995d840a4c\""
       " program=\"c:\\program files\\app\\app.exe\""},
      {"quoted program name and a tab",
       "\"C:\\Program Files\\Vantorel\\Vantorel.exe\" block\tC:\\x.exe", kExitStarted,
       "advfirewall firewall add rule name=\"Vantorel-x.exe-f1408e94459c1a38d573667d377c4888\""
       " dir=out action=block program=\"c:\\x.exe\""},
      {"doubled quote vanishes from the path", "Vantorel.exe block C:\\a\"\"b.exe", kExitStarted,
       "advfirewall firewall add rule name=\"Vantorel-ab.exe-a456c9a5c8abeb2a0f3e26a668994fd3\""
       " dir=out action=block program=\"c:\\ab.exe\""},
      {"code page 1252 letters", "Vantorel.exe block \"C:\\CAF\xc9\\\xc9T\xc9.EXE\"", kExitStarted,
       "advfirewall firewall add rule name=\"Vantorel-\xe9t\xe9.exe-12f25e3a7d21e08df373644e5b14dd7e\""
       " dir=out action=block program=\"c:\\caf\xe9\\\xe9t\xe9.exe\""},
      {"no arguments", "Vantorel.exe", kExitUsage, nullptr},
      {"verb only", "Vantorel.exe block", kExitUsage, nullptr},
      {"three arguments", "Vantorel.exe block a b", kExitUsage, nullptr},
      {"unknown verb", "Vantorel.exe remove C:\\a.exe", kExitUsage, nullptr},
      {"verb with a blank inside quotes", "Vantorel.exe \"block \" C:\\a.exe", kExitUsage, nullptr},
      {"empty path would match every program", "Vantorel.exe block \"\"", kExitUsage, nullptr},
      {"empty path, unblock", "Vantorel.exe unblock \"\"", kExitUsage, nullptr},
  };
  for (const auto& c : cases) {
    const FakeWindows& run = RunOn(c.command_line);
    EXPECT_EQ(run.exits, std::vector<std::uint32_t>{c.status}) << c.name;
    EXPECT_TRUE(run.boxes.empty()) << c.name;
    if (c.parameters == nullptr) {
      EXPECT_TRUE(run.starts.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(run.starts.size(), 1u) << c.name;
    EXPECT_EQ(run.starts[0].parameters, c.parameters) << c.name;
    EXPECT_EQ(run.starts[0].file, "C:\\Windows\\system32\\netsh.exe") << c.name;
    EXPECT_EQ(run.starts[0].show, kShowHidden) << c.name;
  }
}

TEST(RunCommand, LongPathIsPassedWhole) {
  const std::string path = "c:\\" + std::string(5000, 'd') + "\\app.exe";
  const FakeWindows& run = RunOn("v.exe unblock \"" + path + "\"");
  ASSERT_EQ(run.starts.size(), 1u);
  EXPECT_EQ(run.starts[0].parameters,
            "advfirewall firewall delete rule name=\"Vantorel-app.exe-f1997a16c57b587d0dc1020f19afd394\""
            " program=\"" + path + "\"");
}

TEST(RunCommand, StartFailuresEndWithStatusOne) {
  ResetFake();
  Fake().command_line = "v.exe block C:\\Apps\\Tool.EXE";
  Fake().shell_result = 2;  // ERROR_FILE_NOT_FOUND
  RunCommand(FakePlatform());
  EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kExitNotStarted});
  EXPECT_EQ(Fake().starts.size(), 1u);
  EXPECT_TRUE(Fake().boxes.empty());

  ResetFake();
  Fake().command_line = "v.exe block C:\\Apps\\Tool.EXE";
  Fake().system_directory.clear();
  RunCommand(FakePlatform());
  EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kExitNotStarted});
  EXPECT_TRUE(Fake().starts.empty());
  EXPECT_TRUE(Fake().boxes.empty());
}

TEST(RunCommand, DllSearchIsNarrowedFirstAndExitIsLast) {
  const FakeWindows& run = RunOn("v.exe block C:\\Apps\\Tool.EXE");
  ASSERT_GE(run.calls.size(), 2u);
  EXPECT_EQ(run.calls.front(), "SetDllDirectoryA");
  EXPECT_EQ(run.dll_directories, std::vector<std::string>{""});
  EXPECT_EQ(run.calls.back(), "ExitProcess");
  EXPECT_EQ(run.exits.size(), 1u);
}

// Failing each allocation of a run in turn: every one is reported once under
// "Error", ends with status 3, starts nothing and leaves no text behind.
TEST(RunCommand, EveryAllocationFailureIsReportedAndReleased) {
  long failures = 0;
  for (long fail_at = 0;; ++fail_at) {
    ResetFake();
    Fake().command_line = "v.exe block C:\\Apps\\Tool.EXE";
    ArmAllocProbe(fail_at);
    RunCommand(FakePlatform());
    DisarmAllocProbe();
    const FakeWindows& run = Fake();
    EXPECT_EQ(run.live_allocations_at_exit, 0) << "allocation " << fail_at;
    if (AllocationsSeen() <= fail_at) {  // the run got through
      EXPECT_EQ(run.exits, std::vector<std::uint32_t>{kExitStarted});
      ASSERT_EQ(run.starts.size(), 1u);
      EXPECT_EQ(run.starts[0].parameters, kBlockToolExe);
      break;
    }
    ++failures;
    EXPECT_EQ(run.exits, std::vector<std::uint32_t>{kExitFault}) << "allocation " << fail_at;
    EXPECT_TRUE(run.starts.empty()) << "allocation " << fail_at;
    ASSERT_EQ(run.boxes.size(), 1u) << "allocation " << fail_at;
    EXPECT_EQ(run.boxes[0].caption, "Error");
    EXPECT_NE(run.boxes[0].text.find("memory"), std::string::npos);
  }
  EXPECT_GT(failures, 0);  // the run does allocate, so the probe was exercised
}

// Faults other than memory: what they say is shown, and the run still ends
// with status 3 and nothing started.
TEST(RunCommand, OtherFaultsAreReported) {
  const struct {
    const char* name;
    void (*lower)(char*, std::uint32_t);
    const char* text;
  } cases[] = {
      {"std::exception", [](char*, std::uint32_t) { throw std::runtime_error("disk on fire"); },
       "disk on fire"},
      {"anything else", [](char*, std::uint32_t) { throw 7; }, nullptr},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake().command_line = "v.exe block C:\\a.exe";
    Platform platform = FakePlatform();
    platform.CharLowerBuffA = c.lower;
    RunCommand(platform);
    EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kExitFault}) << c.name;
    EXPECT_TRUE(Fake().starts.empty()) << c.name;
    ASSERT_EQ(Fake().boxes.size(), 1u) << c.name;
    EXPECT_EQ(Fake().boxes[0].caption, "Error") << c.name;
    if (c.text != nullptr) {
      EXPECT_EQ(Fake().boxes[0].text, c.text) << c.name;
    } else {
      EXPECT_FALSE(Fake().boxes[0].text.empty()) << c.name;
    }
  }
}

TEST(RunCommand, OwnPathLongerThanTheBufferDoesNotMatter) {
  ResetFake();
  Fake().own_path = "C:\\" + std::string(600, 'p') + "\\Vantorel.exe";
  Fake().command_line = "v.exe BLOCK C:\\Apps\\Tool.EXE";
  RunCommand(FakePlatform());
  ASSERT_EQ(Fake().starts.size(), 1u);
  EXPECT_EQ(Fake().starts[0].parameters, kBlockToolExe);
}

}  // namespace
