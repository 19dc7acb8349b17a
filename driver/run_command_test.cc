/*
 * Drives whole runs of RunCommand on the fake platform, from a typed command line to the recorded
 * exit status, process starts and message boxes. A table of cases covers what is started and what
 * is refused; the tests after it change the fake's answers, make allocations fail, or swap one
 * entry of the platform table to raise a fault. They share the state behind Fake(), so it is reset
 * and its answers are set before a run. The fake's ExitProcess returns, which lets the tests read
 * the records afterwards.
 */
#include "driver/run_command.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/alloc_probe.h"
#include "tests/support/fake_platform.h"

namespace {

const char16_t kNetsh[] = u"\"C:\\Windows\\system32\\netsh.exe\" ";

// Expected wherever C:\Apps\Tool.EXE is blocked under code page 1252, whatever the case of the
// verb; name and program both hold the path in lower case.
const char16_t kBlockToolExe[] =
    u"advfirewall firewall add rule name=\"Vantorel-tool.exe-c179f4e03976c7d16a344db0dba428c2\""
    u" dir=out action=block program=\"c:\\apps\\tool.exe\"";

// The arguments netsh was started with: its command line after the quoted
// path of netsh.exe and a blank.
std::u16string NetshArguments(const FakeStart& start) {
  const std::u16string head = kNetsh;
  // EXPECT, since ASSERT cannot be used in a function that returns a value. The test therefore
  // goes on after a wrong head, and a line shorter than the head's 32 units makes the last substr
  // throw.
  EXPECT_EQ(start.command_line.substr(0, head.size()), head);
  return start.command_line.substr(head.size());
}

// One command line with its whole expected outcome; name is only printed when a check fails. In
// the table below, empty arguments go together with kExitUsage.
struct Case {
  const char* name;
  std::u16string command_line;
  FakeCodePage code_page;
  ExitStatus status;
  std::u16string arguments;  // empty: nothing may be started
};

// Digests from an independent MD5: of the ANSI bytes where the code page
// holds the path, of its UTF-8 elsewhere.
const Case kCases[] = {
    {"block, folded to lower case", u"Vantorel.exe BLOCK C:\\Apps\\Tool.EXE",
     FakeCodePage::k1252, kExitStarted, kBlockToolExe},
    {"unblock of a quoted path with blanks",
     u"Vantorel.exe Unblock \"C:\\Program Files\\App\\app.exe\"", FakeCodePage::k1252,
     kExitStarted,
     u"advfirewall firewall delete rule name=\"Vantorel-app.exe-67ce5ef35ac8271c074bed995d840a4c\""
     u" program=\"c:\\program files\\app\\app.exe\""},
    {"quoted program name and a tab",
     u"\"C:\\Program Files\\Vantorel\\Vantorel.exe\" block\tC:\\x.exe", FakeCodePage::k1252,
     kExitStarted,
     u"advfirewall firewall add rule name=\"Vantorel-x.exe-f1408e94459c1a38d573667d377c4888\""
     u" dir=out action=block program=\"c:\\x.exe\""},
    {"doubled quote vanishes from the path", u"Vantorel.exe block C:\\a\"\"b.exe",
     FakeCodePage::k1252, kExitStarted,
     u"advfirewall firewall add rule name=\"Vantorel-ab.exe-a456c9a5c8abeb2a0f3e26a668994fd3\""
     u" dir=out action=block program=\"c:\\ab.exe\""},
    {"held by 1252: the name earlier versions gave", u"Vantorel.exe block \"C:\\CAFÉ\\ÉTÉ.EXE\"",
     FakeCodePage::k1252, kExitStarted,
     u"advfirewall firewall add rule name=\"Vantorel-été.exe-12f25e3a7d21e08df373644e5b14dd7e\""
     u" dir=out action=block program=\"c:\\café\\été.exe\""},
    {"outside 1252: named from UTF-8",
     u"Vantorel.exe block C:\\Users\\Łukasz\\AppData\\Local\\app.exe", FakeCodePage::k1252,
     kExitStarted,
     u"advfirewall firewall add rule name=\"Vantorel-app.exe-889a0d5088f4d7d720ce2f22a827ee86\""
     u" dir=out action=block program=\"c:\\users\\łukasz\\appdata\\local\\app.exe\""},
    {"fullwidth letters stay themselves in 932", u"Vantorel.exe unblock C:\\x\\ＡＰＰ.exe",
     FakeCodePage::k932, kExitStarted,
     u"advfirewall firewall delete rule name=\"Vantorel-ａｐｐ.exe-5486ace354adb4a406f9e68db996f713\""
     u" program=\"c:\\x\\ａｐｐ.exe\""},
    {"yen stays a yen in 932", u"Vantorel.exe block C:\\x\\a¥b.exe", FakeCodePage::k932,
     kExitStarted,
     u"advfirewall firewall add rule name=\"Vantorel-a¥b.exe-f5c6a0cd1058882b220cb2d2104f1c4f\""
     u" dir=out action=block program=\"c:\\x\\a¥b.exe\""},
    {"a lower case the code page lacks", u"Vantorel.exe block C:\\x\\Ⅰ.exe", FakeCodePage::k932,
     kExitStarted,
     u"advfirewall firewall add rule name=\"Vantorel-ⅰ.exe-ddba54a22291e0c395efbcb47eae39d6\""
     u" dir=out action=block program=\"c:\\x\\ⅰ.exe\""},
    {"no arguments", u"Vantorel.exe", FakeCodePage::k1252, kExitUsage, u""},
    {"verb only", u"Vantorel.exe block", FakeCodePage::k1252, kExitUsage, u""},
    {"three arguments", u"Vantorel.exe block a b", FakeCodePage::k1252, kExitUsage, u""},
    {"unknown verb", u"Vantorel.exe remove C:\\a.exe", FakeCodePage::k1252, kExitUsage, u""},
    {"verb with a blank inside quotes", u"Vantorel.exe \"block \" C:\\a.exe", FakeCodePage::k1252,
     kExitUsage, u""},
    {"fullwidth verb", u"Vantorel.exe ＢＬＯＣＫ C:\\a.exe", FakeCodePage::k932, kExitUsage, u""},
    {"empty path would match every program", u"Vantorel.exe block \"\"", FakeCodePage::k1252,
     kExitUsage, u""},
    {"empty path, unblock", u"Vantorel.exe unblock \"\"", FakeCodePage::k1252, kExitUsage, u""},
    {"path of one blank", u"Vantorel.exe block \" \"", FakeCodePage::k1252, kExitUsage, u""},
    {"path of blanks and control units", u"Vantorel.exe unblock \"\t \x01\x1f\"",
     FakeCodePage::k1252, kExitUsage, u""},
    {"path ending in a backslash", u"Vantorel.exe block \"C:\\Some Folder\\\"",
     FakeCodePage::k1252, kExitUsage, u""},
    {"path of a backslash", u"Vantorel.exe unblock \\", FakeCodePage::k1252, kExitUsage, u""},
    {"path ending in a slash", u"Vantorel.exe block C:\\Tools/", FakeCodePage::k1252, kExitUsage,
     u""},
    {"path of a slash", u"Vantorel.exe unblock /", FakeCodePage::k1252, kExitUsage, u""},
};

// No case may show a box, not even a refused one: a usage error is an ordinary return value of the
// flow and is told by status 2 alone.
TEST(RunCommand, WhatIsStartedForEachCommandLine) {
  for (const Case& c : kCases) {
    const FakeWindows& run = RunOn(c.command_line, c.code_page);
    EXPECT_EQ(run.exits, std::vector<std::uint32_t>{c.status}) << c.name;
    EXPECT_TRUE(run.boxes.empty()) << c.name;
    if (c.arguments.empty()) {
      EXPECT_TRUE(run.starts.empty()) << c.name;
      continue;
    }
    // ASSERT, because starts[0] is read below and must exist.
    ASSERT_EQ(run.starts.size(), 1u) << c.name;
    EXPECT_EQ(NetshArguments(run.starts[0]), c.arguments) << c.name;
    // The program to start is given as a full path in the system directory, not as a bare name
    // that would have to be searched for.
    EXPECT_EQ(run.starts[0].application, u"C:\\Windows\\system32\\netsh.exe") << c.name;
    EXPECT_EQ(run.starts[0].show, kShowHidden) << c.name;
  }
}

// A path that only looks like a blank, or ends in a look-alike of a
// backslash, is an ordinary path and reaches netsh as it is.
TEST(RunCommand, LookAlikesOfBlanksAndBackslashesNameAPath) {
  // IsBlank ends at unit 32, so 0x3000 and 0xA0 count as ordinary characters. The check of the
  // last unit looks for the plain backslash 0x5C and lets the fullwidth 0xFF3C pass.
  const struct {
    std::u16string typed;
    std::u16string program;
  } cases[] = {{u"\u3000", u"\u3000"}, {u"\u00a0", u"\u00a0"}, {u"C:\\Dir＼", u"c:\\dir＼"}};
  for (const auto& c : cases) {
    const FakeWindows& run = RunOn(u"v.exe block \"" + c.typed + u"\"");
    EXPECT_EQ(run.exits, std::vector<std::uint32_t>{kExitStarted});
    ASSERT_EQ(run.starts.size(), 1u);
    // Only the end of the line is compared, which leaves out the rule name and its digest.
    const std::u16string tail = u" program=\"" + c.program + u"\"";
    const std::u16string& line = run.starts[0].command_line;
    // Without this the subtraction below would wrap round for a line shorter than the tail.
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
  }
}

TEST(RunCommand, LongPathIsPassedWhole) {
  // 5011 units: 3 for the drive, 5000 for the folder and 8 for the file. The fixed buffer of
  // kMaxPath units in run_command.cc is for the executable's own path only and must not limit this
  // one.
  const std::u16string path = u"c:\\" + std::u16string(5000, u'd') + u"\\app.exe";
  const FakeWindows& run = RunOn(u"v.exe unblock \"" + path + u"\"");
  ASSERT_EQ(run.starts.size(), 1u);
  EXPECT_EQ(NetshArguments(run.starts[0]),
            u"advfirewall firewall delete rule name=\"Vantorel-app.exe-f1997a16c57b587d0dc1020f19afd394\""
            u" program=\"" + path + u"\"");
}

// Neither failure is a fault: the flow returns kExitNotStarted instead of throwing, so the status
// is 1, not 3, and no box appears.
TEST(RunCommand, StartFailuresEndWithStatusOne) {
  ResetFake();
  Fake().command_line = u"v.exe block C:\\Apps\\Tool.EXE";
  Fake().create_succeeds = false;
  RunCommand(FakePlatform());
  EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kExitNotStarted});
  // The fake records the attempt although it fails, and a second one would show here.
  EXPECT_EQ(Fake().starts.size(), 1u);
  EXPECT_TRUE(Fake().boxes.empty());

  ResetFake();
  Fake().command_line = u"v.exe block C:\\Apps\\Tool.EXE";
  // With no system directory there is no full path to netsh.exe, so the run has to give up before
  // it tries a start.
  Fake().system_directory.clear();
  RunCommand(FakePlatform());
  EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kExitNotStarted});
  EXPECT_TRUE(Fake().starts.empty());
  EXPECT_TRUE(Fake().boxes.empty());
}

TEST(RunCommand, DllSearchIsNarrowedFirstAndExitIsLast) {
  // Once with SetDefaultDllDirectories present and once without, as on older Windows systems.
  for (const bool has_default_dll_directories : {true, false}) {
    ResetFake();
    Fake().command_line = u"v.exe block C:\\Apps\\Tool.EXE";
    Fake().has_default_dll_directories = has_default_dll_directories;
    RunCommand(FakePlatform());
    const FakeWindows& run = Fake();
    // Two narrowing calls and the exit are the least a run makes; the indexing below relies on it.
    ASSERT_GE(run.calls.size(), 3u);
    EXPECT_EQ(run.calls[0], "SetDllDirectoryW");
    EXPECT_EQ(run.calls[1], "SetDefaultDllDirectories");
    // The empty string, not null: null would bring back the default search order, which includes
    // the current directory.
    EXPECT_EQ(run.dll_directories, std::vector<std::u16string>{u""});
    if (has_default_dll_directories) {
      EXPECT_EQ(run.default_dll_directories, std::vector<std::uint32_t>{0x800});  // system32
    }
    // Where the call is missing the run goes on as before.
    EXPECT_EQ(run.exits, std::vector<std::uint32_t>{kExitStarted});
    EXPECT_EQ(run.starts.size(), 1u);
    // On Windows ExitProcess does not return, so work placed after it would be lost there.
    EXPECT_EQ(run.calls.back(), "ExitProcess");
  }
}

// Failing each allocation of a run in turn: every one is reported once under
// "Error", ends with status 3, starts nothing and leaves no text behind.
TEST(RunCommand, EveryAllocationFailureIsReportedAndReleased) {
  // The code page decides how the rule is named and so which allocations a run makes; each gets a
  // full sweep and its own count of failures.
  for (const FakeCodePage code_page : {FakeCodePage::k1252, FakeCodePage::k932}) {
    long failures = 0;
    // The number of allocations need not be known. If a run makes 5, fail_at 0 to 4 each break one
    // of them, and 5 lies past the last, so that run succeeds and ends the sweep.
    for (long fail_at = 0;; ++fail_at) {
      ResetFake();
      Fake().code_page = code_page;
      // Held by 932, not by 1252: both forms of the name are made.
      Fake().command_line = u"v.exe block C:\\Apps\\ＡＰＰ.EXE";
      // Armed only now, since resetting the fake and setting the command line may allocate too and
      // would shift the count.
      ArmAllocProbe(fail_at);
      RunCommand(FakePlatform());
      // Disarmed before the checks, which may allocate themselves.
      DisarmAllocProbe();
      const FakeWindows& run = Fake();
      // Holds for failed and successful runs alike: the strings of the flow are locals of Run and
      // its callees, gone by return or unwinding before RunCommand calls ExitProcess.
      EXPECT_EQ(run.live_allocations_at_exit, 0) << "allocation " << fail_at;
      if (AllocationsSeen() <= fail_at) {  // the run got through
        EXPECT_EQ(run.exits, std::vector<std::uint32_t>{kExitStarted});
        EXPECT_EQ(run.starts.size(), 1u);
        break;
      }
      ++failures;
      EXPECT_EQ(run.exits, std::vector<std::uint32_t>{kExitFault}) << "allocation " << fail_at;
      EXPECT_TRUE(run.starts.empty()) << "allocation " << fail_at;
      ASSERT_EQ(run.boxes.size(), 1u) << "allocation " << fail_at;
      EXPECT_EQ(run.boxes[0].caption, "Error");
      // Tells the bad_alloc message from those of the other handlers. That handler passes a
      // literal, so it needs no memory to build its text.
      EXPECT_NE(run.boxes[0].text.find("memory"), std::string::npos);
    }
    EXPECT_GT(failures, 0);  // the run does allocate, so the probe was exercised
  }
}

// Faults other than memory: what they say is shown, and the run still ends
// with status 3 and nothing started.
TEST(RunCommand, OtherFaultsAreReported) {
  const struct {
    const char* name;
    // The fault is raised in the lower-casing because LowerWide calls it for the verb, before
    // anything can be started. In the last case 1 comes back for the 5 units of "block", and
    // LowerWide itself throws.
    std::uint32_t (*lower)(char16_t*, std::uint32_t);
    // Null where the wording is left open; the box then only has to hold some text.
    const char* text;
  } cases[] = {
      {"std::exception",
       [](char16_t*, std::uint32_t) -> std::uint32_t { throw std::runtime_error("disk on fire"); },
       "disk on fire"},
      {"anything else", [](char16_t*, std::uint32_t) -> std::uint32_t { throw 7; }, nullptr},
      {"lower-cased in part", [](char16_t*, std::uint32_t) -> std::uint32_t { return 1; }, nullptr},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake().command_line = u"v.exe block C:\\a.exe";
    // Swapped in a copy, so that later tests still get the fake's own lower-casing from
    // FakePlatform().
    Platform platform = FakePlatform();
    platform.CharLowerBuffW = c.lower;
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

// On a window station nobody sees (a deployment tool running as SYSTEM) a
// box would wait forever: the fault shows none and the status alone tells.
TEST(RunCommand, FaultBoxOnlyWhereSomeoneCanSeeIt) {
  // ReportFault drops the box only when the flags could be read and the visible bit is off. So
  // 0x6, with other bits set, shows none, while flags that cannot be read count as visible and the
  // box is shown.
  const struct {
    const char* name;
    bool readable;
    std::uint32_t flags;
    std::size_t boxes;
  } cases[] = {
      {"interactive", true, kWindowStationVisible, 1},
      {"not interactive", true, 0, 0},
      {"other flags only", true, 0x6, 0},
      {"flags unreadable", false, 0, 1},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake().command_line = u"v.exe block C:\\a.exe";
    Fake().window_station_readable = c.readable;
    Fake().window_station_flags = c.flags;
    Platform platform = FakePlatform();
    platform.CharLowerBuffW = [](char16_t*, std::uint32_t) -> std::uint32_t {
      throw std::runtime_error("fault");
    };
    RunCommand(platform);
    // The status is 3 with or without a box, as it may be all the caller gets.
    EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kExitFault}) << c.name;
    EXPECT_EQ(Fake().boxes.size(), c.boxes) << c.name;
    EXPECT_TRUE(Fake().starts.empty()) << c.name;
  }
}

TEST(RunCommand, OwnPathLongerThanTheBufferDoesNotMatter) {
  ResetFake();
  // 616 units against a buffer of kMaxPath, so OwnPath gets a path that was cut short.
  Fake().own_path = u"C:\\" + std::u16string(600, u'p') + u"\\Vantorel.exe";
  Fake().command_line = u"v.exe BLOCK C:\\Apps\\Tool.EXE";
  RunCommand(FakePlatform());
  ASSERT_EQ(Fake().starts.size(), 1u);
  // Verb and path come from the typed command line, so the arguments are the same as with a short
  // own path.
  EXPECT_EQ(NetshArguments(Fake().starts[0]), kBlockToolExe);
}

}  // namespace
