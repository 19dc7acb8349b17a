/*
 * Checks LowerAnsi against the fake platform and its code page 1252 mapping, both by the text that
 * comes back and by what the fake recorded. The fixture resets the shared fake before each test,
 * so recorded calls and lengths belong to that test alone.
 */
#include "driver/lower_ansi.h"

#include <gtest/gtest.h>

#include "driver/fake_platform.h"

namespace {

class LowerAnsiTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFake(); }
};

TEST_F(LowerAnsiTest, EveryByteGoesThroughTheCodePageMapping) {
  const struct {
    std::string text;
    std::string lower;
  } cases[] = {
      {"C:\\Apps\\Tool.EXE", "c:\\apps\\tool.exe"},
      {"BLOCK", "block"},
      {"\xc9T\xc9\xd7\x8a\x9f", "\xe9t\xe9\xd7\x9a\xff"},  // high bytes too; 0xD7 has no lower case
      {"@[`{", "@[`{"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LowerAnsi(FakePlatform(), c.text), c.lower);
  }
}

TEST_F(LowerAnsiTest, WholeLengthInOneCall) {
  const std::string text = "A" + std::string(40000, 'B');
  const std::string lower = LowerAnsi(FakePlatform(), text);
  EXPECT_EQ(lower, "a" + std::string(40000, 'b'));
  EXPECT_EQ(text[0], 'A');  // the input is left alone
  // One entry, the "A" and 40000 "B"s together, shows the text was not cut into pieces.
  EXPECT_EQ(Fake().lowered_lengths, std::vector<std::uint32_t>{40001});
}

TEST_F(LowerAnsiTest, EmptyTextMakesNoPlatformCall) {
  EXPECT_EQ(LowerAnsi(FakePlatform(), ""), "");
  EXPECT_TRUE(Fake().calls.empty());
}

}  // namespace
