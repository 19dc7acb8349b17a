/*
 * Checks RunNetshWaited against fakes that record starts, waits and closed handles and play back
 * scripted ends. One test compares the start with LaunchHidden's, one goes through the ways a
 * started or refused netsh can end, and one covers the limits beyond which nothing may start. The
 * records are global, so the shell's are reset before each run that is judged by them.
 */
#include "shell/netsh_waited.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/launch_hidden.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"

namespace {

const std::u16string kArguments =
    u"advfirewall firewall delete rule name=\"Vantorel-a.exe-0cc175b9c0f1b6a831c399e269772661\""
    u" program=\"c:\\a.exe\"";

// Flags, window state and directory count as much as the command line, so a visible window or
// another working directory makes two starts differ.
bool SameStart(const FakeStart& a, const FakeStart& b) {
  return a.application == b.application && a.command_line == b.command_line &&
         a.creation_flags == b.creation_flags && a.startup_flags == b.startup_flags &&
         a.show == b.show && a.directory == b.directory;
}

// The same start as Vantorel.exe's unwaited one, field for field.
TEST(RunNetshWaited, StartsNetshAsVantorelDoes) {
  ResetFake();
  ASSERT_TRUE(LaunchHidden(FakePlatform(), kArguments));
  ASSERT_EQ(Fake().starts.size(), 1u);
  // A copy, so that the comparison does not hang on what the ResetFake below does to the recorded
  // starts.
  const FakeStart unwaited = Fake().starts[0];
  ResetShell();
  ResetFake();
  RunNetshWaited(FakePlatform(), FakeShellPlatform(), kArguments);
  ASSERT_EQ(Shell().netsh_starts.size(), 1u);
  EXPECT_TRUE(SameStart(Shell().netsh_starts[0], unwaited));
  EXPECT_EQ(Shell().netsh_starts[0].application, u"C:\\Windows\\system32\\netsh.exe");
  EXPECT_EQ(Shell().netsh_starts[0].command_line,
            u"\"C:\\Windows\\system32\\netsh.exe\" " + kArguments);
}

TEST(RunNetshWaited, TheEndDecides) {
  const struct {
    const char* name;
    bool create_succeeds;
    // In order: what the wait returns, netsh's exit code, and whether that code can be read.
    FakeNetshEnd end;
    PathEnd expected;
    std::uint32_t exit_code;
  } cases[] = {
      {"exit code 0", true, {kWaitObject0, 0, true}, PathEnd::kDone, 0},
      {"exit code 1", true, {kWaitObject0, 1, true}, PathEnd::kFailed, 1},
      {"large exit code", true, {kWaitObject0, 0xC0000005, true}, PathEnd::kFailed, 0xC0000005},
      {"still running after the wait", true, {kWaitTimeout, 0, true}, PathEnd::kTimedOut, 0},
      {"waiting failed", true, {0xFFFFFFFF, 0, true}, PathEnd::kUnread, 0},
      {"abandoned wait", true, {0x80, 0, true}, PathEnd::kUnread, 0},
      {"exit code unreadable", true, {kWaitObject0, 0, false}, PathEnd::kUnread, 0},
      {"not started", false, {}, PathEnd::kNotStarted, 0},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().create_succeeds = c.create_succeeds;
    Shell().netsh_ends = {c.end};
    ResetFake();
    const PathOutcome outcome = RunNetshWaited(FakePlatform(), FakeShellPlatform(), kArguments);
    EXPECT_EQ(outcome.end, c.expected) << c.name;
    // PathOutcome gives exit_code a meaning for kFailed alone, so the other ends leave it
    // unchecked.
    if (c.expected == PathEnd::kFailed) {
      EXPECT_EQ(outcome.exit_code, c.exit_code) << c.name;
    }
    // The fake records a refused start as well, so the count is 1 even for the case that is not
    // started.
    EXPECT_EQ(Shell().netsh_starts.size(), 1u) << c.name;
    if (c.create_succeeds) {
      // Waited for with the bound, and the handle closed once, last.
      EXPECT_EQ(Shell().wait_times, std::vector<std::uint32_t>{kNetshTimeoutMs}) << c.name;
      EXPECT_EQ(Shell().closed_handles, std::vector<void*>{FakeProcessHandle(0)}) << c.name;
      EXPECT_EQ(Shell().calls.back(), "CloseHandle") << c.name;
    } else {
      EXPECT_TRUE(Shell().wait_times.empty()) << c.name;
      EXPECT_TRUE(Shell().closed_handles.empty()) << c.name;
    }
  }
}

TEST(RunNetshWaited, NothingStartedWithoutAFittingCommandLine) {
  const std::u16string head = u"\"C:\\Windows\\system32\\netsh.exe\" ";
  // The quoted path and its space take 32 characters, and this fills the line to exactly
  // kMaxCommandLine. That still starts, as only a longer line is refused; the one extra letter
  // further down tips it over.
  const std::u16string fits(kMaxCommandLine - head.size(), u'a');
  ResetShell();
  ResetFake();
  EXPECT_EQ(RunNetshWaited(FakePlatform(), FakeShellPlatform(), fits).end, PathEnd::kDone);
  EXPECT_EQ(Shell().netsh_starts.size(), 1u);

  ResetShell();
  EXPECT_EQ(RunNetshWaited(FakePlatform(), FakeShellPlatform(), fits + u"a").end,
            PathEnd::kTooLong);
  EXPECT_TRUE(Shell().netsh_starts.empty());

  ResetShell();
  // Without a system directory the run ends before it builds a path, so netsh is not looked for
  // anywhere else.
  Fake().system_directory.clear();
  EXPECT_EQ(RunNetshWaited(FakePlatform(), FakeShellPlatform(), kArguments).end,
            PathEnd::kNotStarted);
  EXPECT_TRUE(Shell().netsh_starts.empty());
}

}  // namespace
