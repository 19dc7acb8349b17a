#include "rules/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Of, EncodesEveryLengthAndReplacesLoneSurrogates) {
  const struct {
    const char* name;
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {"empty", u"", ""},
      {"ASCII", u"c:\\a.exe", "c:\\a.exe"},
      {"two bytes", u"łé\u0080\u07ff", "\xc5\x82\xc3\xa9\xc2\x80\xdf\xbf"},
      {"three bytes", u"日\u0800\uffff", "\xe6\x97\xa5\xe0\xa0\x80\xef\xbf\xbf"},
      {"surrogate pair", u"😀\U0010FFFF", "\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf"},
      {"lone high surrogate", std::u16string(u"a") + char16_t(0xD83D) + u"b", "a\xef\xbf\xbd" "b"},
      {"lone low surrogate", std::u16string(1, char16_t(0xDE00)), "\xef\xbf\xbd"},
      {"high surrogate at the end", std::u16string(1, char16_t(0xDBFF)), "\xef\xbf\xbd"},
      {"pair in the wrong order", std::u16string{char16_t(0xDC00), char16_t(0xD800)},
       "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Of(c.text), c.bytes) << c.name;
}

// A view that ends in a high surrogate ends there, even where the text it
// was cut from goes on with the low surrogate of a pair.
TEST(Utf8Of, ReadsNothingPastTheView) {
  const std::u16string text = u"a😀";
  EXPECT_EQ(Utf8Of(std::u16string_view(text).substr(0, 2)), "a\xef\xbf\xbd");
  EXPECT_EQ(Utf8Of(std::u16string_view(text).substr(2)), "\xef\xbf\xbd");
  EXPECT_EQ(Utf8Of(text), "a\xf0\x9f\x98\x80");
}

}  // namespace
