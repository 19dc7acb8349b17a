#include "rules/launch_hidden.h"

#include <gtest/gtest.h>

#include "driver/fake_platform.h"

namespace {

class LaunchHiddenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFake(); }
};

TEST_F(LaunchHiddenTest, StartsNetshFromTheSystemDirectoryHidden) {
  EXPECT_TRUE(LaunchHidden(FakePlatform(), "advfirewall x"));
  ASSERT_EQ(Fake().starts.size(), 1u);
  const FakeStart& start = Fake().starts[0];
  EXPECT_TRUE(start.operation_null);
  EXPECT_EQ(start.file, "C:\\Windows\\system32\\netsh.exe");
  EXPECT_EQ(start.parameters, "advfirewall x");
  EXPECT_TRUE(start.directory_null);
  EXPECT_EQ(start.show, 0);  // SW_HIDE
}

TEST_F(LaunchHiddenTest, NetshPathForEverySystemDirectory) {
  const std::string deep = "D:\\" + std::string(400, 'w') + "\\system32";
  const struct {
    std::string directory;
    std::string netsh;
  } cases[] = {
      {"C:\\Windows\\system32", "C:\\Windows\\system32\\netsh.exe"},
      {"C:\\", "C:\\netsh.exe"},
      {deep, deep + "\\netsh.exe"},  // longer than the first buffer
      {"", ""},                      // unreadable
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake().system_directory = c.directory;
    EXPECT_EQ(NetshPath(FakePlatform()), c.netsh) << c.directory;
  }
}

TEST_F(LaunchHiddenTest, NoSystemDirectoryStartsNothing) {
  Fake().system_directory.clear();
  EXPECT_FALSE(LaunchHidden(FakePlatform(), "x"));
  EXPECT_TRUE(Fake().starts.empty());
}

// "C:\Windows\system32\netsh.exe" quoted, and a blank take 32 characters.
TEST_F(LaunchHiddenTest, CommandLinesOverTheLimitAreNotStarted) {
  const std::size_t fits = kMaxCommandLine - 32;
  EXPECT_TRUE(LaunchHidden(FakePlatform(), std::string(fits, 'a')));
  ASSERT_EQ(Fake().starts.size(), 1u);
  EXPECT_EQ(Fake().starts[0].parameters.size(), fits);

  ResetFake();
  EXPECT_FALSE(LaunchHidden(FakePlatform(), std::string(fits + 1, 'a')));
  EXPECT_TRUE(Fake().starts.empty());
}

TEST_F(LaunchHiddenTest, ResultsOf32AndBelowAreFailures) {
  const struct {
    std::intptr_t result;
    bool started;
  } cases[] = {{0, false}, {2, false}, {5, false}, {32, false}, {33, true}, {0x400000, true}};
  for (const auto& c : cases) {
    ResetFake();
    Fake().shell_result = c.result;
    EXPECT_EQ(LaunchHidden(FakePlatform(), "x"), c.started) << c.result;
  }
}

}  // namespace
