/*
 * Checks LowerWide on the fake platform: the mapping, the single call for a long text, no call for
 * an empty one, and the throw on a short count. The fixture resets the shared fake first, so the
 * recorded calls and lengths are the test's own.
 */
#include "driver/lower_case.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/fake_platform.h"

namespace {

class LowerWideTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetFake(); }
};

TEST_F(LowerWideTest, EveryUnitGoesThroughTheSystemMapping) {
  const struct {
    std::u16string text;
    std::u16string lower;
  } cases[] = {
      {u"C:\\Apps\\Tool.EXE", u"c:\\apps\\tool.exe"},
      {u"BLOCK", u"block"},
      {u"ÉTÉ×ŠŸ", u"été×šÿ"},  // × has no lower case
      {u"C:\\Users\\Łukasz", u"c:\\users\\łukasz"},
      {u"ＡＰＰ", u"ａｐｐ"},  // fullwidth stays fullwidth
      {u"Ⅰ", u"ⅰ"},
      {u"@[`{", u"@[`{"},
  };
  for (const auto& c : cases) EXPECT_EQ(LowerWide(FakePlatform(), c.text), c.lower);
}

TEST_F(LowerWideTest, WholeLengthInOneCall) {
  const std::u16string text = u"A" + std::u16string(40000, u'B');
  EXPECT_EQ(LowerWide(FakePlatform(), text), u"a" + std::u16string(40000, u'b'));
  EXPECT_EQ(text[0], u'A');  // the input is left alone
  EXPECT_EQ(Fake().lowered_lengths, std::vector<std::uint32_t>{40001});
}

TEST_F(LowerWideTest, EmptyTextMakesNoPlatformCall) {
  EXPECT_EQ(LowerWide(FakePlatform(), u""), u"");
  EXPECT_TRUE(Fake().calls.empty());
}

// A path lower-cased only in part would be another program's.
TEST_F(LowerWideTest, FewerUnitsLoweredIsAFault) {
  // The entry is swapped in a copy, which leaves the table of FakePlatform() as it is for the
  // other tests. For the 3 units of "ABC" it reports 2, and LowerWide takes any count but 3 as a
  // fault.
  Platform platform = FakePlatform();
  platform.CharLowerBuffW = [](char16_t*, std::uint32_t length) { return length - 1; };
  EXPECT_THROW(LowerWide(platform, u"ABC"), std::runtime_error);
}

}  // namespace
