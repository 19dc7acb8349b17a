/*
 * Checks StartNetsh and EndedNetsh against the fakes. The start is compared with the one
 * LaunchHidden makes from the same arguments, so the two cannot drift apart unnoticed; then the
 * exit codes, the length limit and the refusals are tried. Shell() and Fake() hold state across
 * calls, so each step resets what it does not want to inherit.
 */
#include "worker/netsh_waited.h"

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

bool SameStart(const FakeStart& a, const FakeStart& b) {
  return a.application == b.application && a.command_line == b.command_line &&
         a.creation_flags == b.creation_flags && a.startup_flags == b.startup_flags &&
         a.show == b.show && a.directory == b.directory;
}

// The same start as Vantorel.exe's unwaited one, field for field, with the
// handle kept.
TEST(StartNetsh, StartsNetshAsVantorelDoes) {
  ResetFake();
  ASSERT_TRUE(LaunchHidden(FakePlatform(), kArguments));
  ASSERT_EQ(Fake().starts.size(), 1u);
  // A copy, so that it outlasts the ResetFake below.
  const FakeStart unwaited = Fake().starts[0];
  ResetShell();
  ResetFake();
  void* process = nullptr;
  EXPECT_EQ(StartNetsh(FakePlatform(), FakeShellPlatform(), kArguments, &process), std::nullopt);
  EXPECT_EQ(process, FakeProcessHandle(0));
  EXPECT_TRUE(Shell().closed_handles.empty());
  ASSERT_EQ(Shell().netsh_starts.size(), 1u);
  EXPECT_TRUE(SameStart(Shell().netsh_starts[0], unwaited));
  EXPECT_EQ(Shell().netsh_starts[0].application, u"C:\\Windows\\system32\\netsh.exe");
  EXPECT_EQ(Shell().netsh_starts[0].command_line,
            u"\"C:\\Windows\\system32\\netsh.exe\" " + kArguments);
}

TEST(EndedNetsh, TheExitCodeDecides) {
  const struct {
    const char* name;
    FakeNetshEnd end;
    PathEnd expected;
    std::uint32_t exit_code;
  } cases[] = {
      {"exit code 0", {kWaitObject0, 0, true}, PathEnd::kDone, 0},
      {"exit code 1", {kWaitObject0, 1, true}, PathEnd::kFailed, 1},
      {"large exit code", {kWaitObject0, 0xC0000005, true}, PathEnd::kFailed, 0xC0000005},
      {"exit code unreadable", {kWaitObject0, 0, false}, PathEnd::kUnread, 0},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetFake();
    // Set before the start; the last field of an end says whether the exit code can be read.
    Shell().netsh_ends = {c.end};
    void* process = nullptr;
    ASSERT_EQ(StartNetsh(FakePlatform(), FakeShellPlatform(), kArguments, &process), std::nullopt);
    const PathOutcome outcome = EndedNetsh(FakeShellPlatform(), process);
    EXPECT_EQ(outcome.end, c.expected) << c.name;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.name;
    EXPECT_EQ(Shell().calls.back(), "GetExitCodeProcess") << c.name;
    // The handle stays open after the code is read, as closing it is the caller's part.
    EXPECT_TRUE(Shell().closed_handles.empty()) << c.name;
  }
}

TEST(StartNetsh, NothingStartedWithoutAFittingCommandLine) {
  const std::u16string head = u"\"C:\\Windows\\system32\\netsh.exe\" ";
  // Fills the command line to exactly kMaxCommandLine: head has 32 characters, so fits has
  // kMaxCommandLine - 32. That length is still accepted, and the one character added below is
  // refused.
  const std::u16string fits(kMaxCommandLine - head.size(), u'a');
  void* process = nullptr;
  ResetShell();
  ResetFake();
  EXPECT_EQ(StartNetsh(FakePlatform(), FakeShellPlatform(), fits, &process), std::nullopt);
  EXPECT_EQ(Shell().netsh_starts.size(), 1u);

  ResetShell();
  std::optional<PathOutcome> refused =
      StartNetsh(FakePlatform(), FakeShellPlatform(), fits + u"a", &process);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->end, PathEnd::kTooLong);
  // Refused before CreateProcessW, so no attempt is recorded.
  EXPECT_TRUE(Shell().netsh_starts.empty());

  // Windows' reason travels on to the box.
  ResetShell();
  Shell().create_error = 5;  // ERROR_ACCESS_DENIED
  refused = StartNetsh(FakePlatform(), FakeShellPlatform(), kArguments, &process);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->end, PathEnd::kNotStarted);
  EXPECT_EQ(refused->error, 5u);
  // A failed start is recorded too: the call was made and Windows' error came back, unlike the
  // refusals by length or directory.
  EXPECT_EQ(Shell().netsh_starts.size(), 1u);

  ResetShell();
  // Without a system directory there is no full path to netsh, and a start by bare name is not
  // tried.
  Fake().system_directory.clear();
  refused = StartNetsh(FakePlatform(), FakeShellPlatform(), kArguments, &process);
  ASSERT_TRUE(refused.has_value());
  EXPECT_EQ(refused->end, PathEnd::kNotStarted);
  EXPECT_TRUE(Shell().netsh_starts.empty());
}

}  // namespace
