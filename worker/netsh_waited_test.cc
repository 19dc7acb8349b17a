#include "worker/netsh_waited.h"

#include <gtest/gtest.h>

#include <optional>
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

// Windows refuses a start now and then under load for want of resources:
// such a start is made once more after a pause, any other refusal is final.
TEST(StartNetsh, AStartShortOfResourcesIsMadeOnceMore) {
  const struct {
    const char* name;
    std::vector<std::uint32_t> errors;  // CreateProcessW's answers in turn, 0 after
    std::size_t starts;
    std::optional<std::uint32_t> refused;  // the error reported; none: started
  } cases[] = {
      {"internal error, then started", {1359}, 2, std::nullopt},
      {"no system resources, then started", {1450}, 2, std::nullopt},
      {"not enough memory, then started", {8}, 2, std::nullopt},
      {"out of memory, then started", {14}, 2, std::nullopt},
      {"short of resources twice", {1359, 1450}, 2, 1450u},
      {"short of resources, then refused otherwise", {1359, 5}, 2, 5u},
      {"access denied is final", {5, 0}, 1, 5u},
      {"a missing file is final", {2, 0}, 1, 2u},
      {"a bad image is final", {193, 0}, 1, 193u},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetFake();
    Shell().create_errors = c.errors;
    void* process = nullptr;
    const std::optional<PathOutcome> refused =
        StartNetsh(FakePlatform(), FakeShellPlatform(), kArguments, &process);
    ASSERT_EQ(Shell().netsh_starts.size(), c.starts) << c.name;
    EXPECT_TRUE(SameStart(Shell().netsh_starts.back(), Shell().netsh_starts.front())) << c.name;
    if (c.starts == 2) {
      // The pause comes between the two starts.
      const std::vector<std::string> expected = {"CreateProcessW", "Sleep", "CreateProcessW"};
      EXPECT_EQ(Shell().calls, expected) << c.name;
      EXPECT_EQ(Shell().sleeps, std::vector<std::uint32_t>{kNetshRestartPauseMs}) << c.name;
    } else {
      EXPECT_TRUE(Shell().sleeps.empty()) << c.name;
    }
    if (c.refused) {
      ASSERT_TRUE(refused.has_value()) << c.name;
      EXPECT_EQ(refused->end, PathEnd::kNotStarted) << c.name;
      EXPECT_EQ(refused->error, *c.refused) << c.name;
    } else {
      EXPECT_EQ(refused, std::nullopt) << c.name;
      EXPECT_EQ(process, FakeProcessHandle(1)) << c.name;
    }
  }
}

}  // namespace
