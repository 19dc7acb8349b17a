/*
 * Checks both conversions against a fake platform whose code page each case picks, so the results
 * do not depend on the machine's own.
 */
#include "rules/ansi_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "tests/support/fake_platform.h"

namespace {

TEST(ExactAnsi, BytesOnlyWhenTheCodePageHoldsEveryCharacter) {
  const struct {
    const char* name;
    FakeCodePage code_page;
    std::u16string text;
    // std::nullopt means the code page cannot hold the text; the empty text expects an empty
    // string, which is a different result.
    std::optional<std::string> bytes;
  } cases[] = {
      {"ASCII", FakeCodePage::k1252, u"c:\\a.exe", "c:\\a.exe"},
      {"Latin-1 in 1252", FakeCodePage::k1252, u"c:\\école\\été.exe", "c:\\\xe9" "cole\\\xe9t\xe9.exe"},
      {"1252's own letters", FakeCodePage::k1252, u"šœ€", "\x9a\x9c\x80"},
      {"a letter 1252 lacks (best fit: l)", FakeCodePage::k1252, u"c:\\łukasz", std::nullopt},
      {"CJK in 1252", FakeCodePage::k1252, u"日本.exe", std::nullopt},
      {"fullwidth quote (best fit: \")", FakeCodePage::k1252, u"setup＂.exe", std::nullopt},
      {"fullwidth letters in 932", FakeCodePage::k932, u"ａｐｐ", "\x82\x81\x82\x90\x82\x90"},
      {"second byte a backslash", FakeCodePage::k932, u"表", "\x95\x5c"},
      {"yen in 932 (best fit: a backslash)", FakeCodePage::k932, u"a¥b", std::nullopt},
      {"lower-case numeral 932 lacks", FakeCodePage::k932, u"ⅰ", std::nullopt},
      {"silently converted, caught by the round trip", FakeCodePage::k932, u"¬", std::nullopt},
      {"Latin-1 in 932", FakeCodePage::k932, u"é", std::nullopt},
      {"empty", FakeCodePage::k932, u"", ""},
  };
  for (const auto& c : cases) {
    ResetFake();
    Fake().code_page = c.code_page;
    EXPECT_EQ(ExactAnsi(FakePlatform(), c.text), c.bytes) << c.name;
    // The right bytes alone would not show that best-fit conversion was turned off, so the flags
    // the fake recorded are checked too. The empty text returns before any conversion.
    for (const std::uint32_t flags : Fake().ansi_conversion_flags) {
      EXPECT_NE(flags & kNoBestFitChars, 0u) << c.name;
    }
  }
}

TEST(WidenAnsi, BytesBackToUtf16) {
  ResetFake();
  Fake().code_page = FakeCodePage::k932;
  // In 932 the bytes 95 5C are one character and B1 is another, so 10 bytes become 9 units and the
  // 5C is not read as a separator.
  EXPECT_EQ(WidenAnsi(FakePlatform(), "c:\\\x95\x5c\xb1.exe"), u"c:\\表ｱ.exe");
  EXPECT_EQ(WidenAnsi(FakePlatform(), ""), u"");

  // A copy of the table with one entry replaced: it returns 0 at the measuring call, which
  // WidenAnsi must turn into an exception.
  Platform failing = FakePlatform();
  failing.MultiByteToWideChar = [](std::uint32_t, std::uint32_t, const char*, int, char16_t*,
                                   int) { return 0; };
  EXPECT_THROW(WidenAnsi(failing, "x"), std::runtime_error);
}

}  // namespace
