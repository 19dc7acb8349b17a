/*
 * Checks, against a fake platform, what reaches the process call when netsh is started and when
 * that call is not made at all. Each test first sets the fake's state, then calls LaunchHidden or
 * the helpers it is built from, and last reads the starts the fake has recorded. The fixture
 * resets the fake before each test, so neither records nor settings carry over.
 */
#include "rules/launch_hidden.h"

#include <gtest/gtest.h>

#include "tests/support/fake_platform.h"

namespace {

class LaunchHiddenTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFake(); }
};

TEST_F(LaunchHiddenTest, StartsNetshByFullPathHiddenInTheSystemDirectory) {
  EXPECT_TRUE(LaunchHidden(FakePlatform(), u"advfirewall x=\"ł\""));
  ASSERT_EQ(Fake().starts.size(), 1u);
  const FakeStart& start = Fake().starts[0];
  EXPECT_EQ(start.application, u"C:\\Windows\\system32\\netsh.exe");
  EXPECT_EQ(start.command_line, u"\"C:\\Windows\\system32\\netsh.exe\" advfirewall x=\"ł\"");
  EXPECT_EQ(start.creation_flags, 0x08000000u);  // CREATE_NO_WINDOW
  EXPECT_EQ(start.startup_flags, 0x1u);          // STARTF_USESHOWWINDOW
  EXPECT_EQ(start.show, 0);                      // SW_HIDE
  EXPECT_EQ(start.directory, u"C:\\Windows\\system32");
}

TEST_F(LaunchHiddenTest, NetshPathForEverySystemDirectory) {
  // With 3 + 400 + 9 = 412 units this path makes SystemDirectory enlarge its buffer and ask again.
  const std::u16string deep = u"D:\\" + std::u16string(400, u'w') + u"\\system32";
  const struct {
    std::u16string directory;
    std::u16string netsh;
  } cases[] = {
      {u"C:\\Windows\\system32", u"C:\\Windows\\system32\\netsh.exe"},
      {u"C:\\", u"C:\\netsh.exe"},
      {deep, deep + u"\\netsh.exe"},  // longer than the first buffer
  };
  for (const auto& c : cases) {
    // SetUp runs once per test, not once per row; without this reset the second row would find two
    // recorded starts.
    ResetFake();
    Fake().system_directory = c.directory;
    EXPECT_EQ(SystemDirectory(FakePlatform()), c.directory);
    EXPECT_EQ(NetshPath(c.directory), c.netsh);
    EXPECT_TRUE(LaunchHidden(FakePlatform(), u"x"));
    ASSERT_EQ(Fake().starts.size(), 1u);
    EXPECT_EQ(Fake().starts[0].application, c.netsh);
    EXPECT_EQ(Fake().starts[0].directory, c.directory);
  }
}

TEST_F(LaunchHiddenTest, NoSystemDirectoryStartsNothing) {
  Fake().system_directory.clear();
  EXPECT_EQ(SystemDirectory(FakePlatform()), u"");
  // LaunchHidden has to give up before NetshPath, which would turn an empty directory into the
  // bare name netsh.exe.
  EXPECT_FALSE(LaunchHidden(FakePlatform(), u"x"));
  EXPECT_TRUE(Fake().starts.empty());
}

// "C:\Windows\system32\netsh.exe" quoted, and a blank, take 32 units; the
// limit counts UTF-16 units, whatever the characters.
TEST_F(LaunchHiddenTest, CommandLinesOverTheLimitAreNotStarted) {
  const std::size_t fits = 32766 - 32;
  EXPECT_TRUE(LaunchHidden(FakePlatform(), std::u16string(fits, u'ж')));
  ASSERT_EQ(Fake().starts.size(), 1u);
  EXPECT_EQ(Fake().starts[0].command_line.size(), 32766u);

  ResetFake();
  // One unit more makes 32767, which is refused before the process call, so nothing is recorded.
  EXPECT_FALSE(LaunchHidden(FakePlatform(), std::u16string(fits + 1, u'a')));
  EXPECT_TRUE(Fake().starts.empty());
}

TEST_F(LaunchHiddenTest, AFailedStartIsReported) {
  Fake().create_succeeds = false;
  EXPECT_FALSE(LaunchHidden(FakePlatform(), u"x"));
  // The recorded start shows that the false result comes from the process call itself and not from
  // an earlier return.
  EXPECT_EQ(Fake().starts.size(), 1u);
}

}  // namespace
