/*
 * Checks how a command line is split into arguments and whether it ends inside quotes, mostly by
 * tables of lines with their expected results. Byte-sized cases are written as narrow strings and
 * widened before the call; cases beyond one byte are written in UTF-16 directly. The splitting
 * tests compare only what follows entry 0, and the last test covers that entry and the bounds of
 * the accessors.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::u16string>;

Tokens ArgumentsOf(const std::u16string& command_line) {
  const ArgumentList list = SplitCommandLine(command_line.c_str(), u"C:\\own.exe");
  // Skipping one entry is valid even for an empty line, because SplitCommandLine puts the own path
  // in entry 0 before it reads anything.
  return Tokens(list.begin() + 1, list.end());
}

// Each byte as the UTF-16 unit of the same value.
std::u16string Widen(const std::string& bytes) {
  std::u16string text;
  // Where char is signed, a direct cast would extend the sign: byte 0xa0 would become unit 0xffa0
  // instead of 0x00a0.
  for (const char byte : bytes) text += static_cast<char16_t>(static_cast<unsigned char>(byte));
  return text;
}

// The rules on ASCII and single units: blanks, quotes and control units.
TEST(SplitCommandLine, Tokens) {
  // A quote does not end a token, so in the glued case "block" belongs to the dropped program name
  // and only x is left. With three quotes, the first two vanish and the third opens quoting, which
  // keeps the blank in " x".
  const struct {
    const char* name;
    // Literals are broken after escapes such as \x01 where the next letter is b or c, since a
    // hexadecimal escape would take that letter as another digit.
    std::string command_line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"plain", "v.exe block C:\\a.exe", {"block", "C:\\a.exe"}},
      {"nothing at all", "", {}},
      {"program name only", "v.exe", {}},
      {"blanks around", "   v.exe   a   b   ", {"a", "b"}},
      {"tab separates", "v.exe block\tC:\\a.exe", {"block", "C:\\a.exe"}},
      {"control units separate", std::string("v.exe a\x01" "b\x1f" "c\r\nd"), {"a", "b", "c", "d"}},
      {"quoted blanks", "v.exe unblock \"C:\\Program Files\\App\\app.exe\"",
       {"unblock", "C:\\Program Files\\App\\app.exe"}},
      {"quoted control units stay", std::string("v.exe \"a\tb\x01" "c\""), {std::string("a\tb\x01" "c")}},
      {"quoted program name", "\"C:\\Program Files\\V\\v.exe\" block x", {"block", "x"}},
      {"quoted program name glued to argument", "\"C:\\a b\\v.exe\"block x", {"x"}},
      {"doubled quote in unquoted token vanishes", "v.exe C:\\a\"\"b.exe", {"C:\\ab.exe"}},
      {"doubled quote in quoted token vanishes", "v.exe \"a\"\"b c\"", {"ab c"}},
      {"quotes open and close inside a token", "v.exe a\"b c\"d e", {"ab cd", "e"}},
      {"empty quotes give an empty token", "v.exe block \"\"", {"block", ""}},
      {"several empty tokens", "v.exe \"\" \"\" \"\"", {"", "", ""}},
      {"three quotes", "v.exe \"\"\" x", {" x"}},
      {"unclosed quote runs to the end", "v.exe \"C:\\a b", {"C:\\a b"}},
      {"backslash before closing quote is ordinary", "v.exe \"C:\\dir\\\" x", {"C:\\dir\\", "x"}},
      {"quoted verb keeps its blank", "v.exe \"block \" C:\\a.exe", {"block ", "C:\\a.exe"}},
      {"units 128 to 255 are ordinary", "v.exe \xc9\xa0\xff\x80\x85 b", {"\xc9\xa0\xff\x80\x85", "b"}},
  };
  for (const auto& c : cases) {
    Tokens expected;
    for (const std::string& argument : c.arguments) expected.push_back(Widen(argument));
    EXPECT_EQ(ArgumentsOf(Widen(c.command_line)), expected) << c.name;
  }
}

// A quote left open, wherever it is, by the rules that split the line: a
// line cut short in the middle of a quoted path says so.
TEST(EndsInsideQuotes, OnlyAnOpenQuote) {
  // The program name counts here too, although splitting drops it. A doubled quote leaves the
  // state as it was, so "a""b c without a last quote is still open. A backslash does not shield a
  // quote: after "C:\dir\" the token is closed, and the lone quote that follows opens a new one.
  const struct {
    const char* command_line;
    bool open;
  } cases[] = {
      {"", false},
      {"v.exe block C:\\a.exe", false},
      {"v.exe unblock \"C:\\Program Files\\App\\app.exe\"", false},
      {"v.exe unblock \"C:\\Program Files\\App\\ap", true},
      {"v.exe unblock \"C:\\Program Files\\App\\app.exe\" \"C:\\b", true},
      {"v.exe unblock \"C:\\Program Files\\   ", true},
      {"\"C:\\a b\\v.exe", true},
      {"\"C:\\a b\\v.exe\" x", false},
      {"v.exe \"\"", false},
      {"v.exe \"a\"\"b c\"", false},
      {"v.exe \"a\"\"b c", true},
      {"v.exe \"\"\" x", true},  // a doubled quote, then one that opens
      {"v.exe a\"b c\"d e", false},
      {"v.exe \"C:\\dir\\\" x", false},
      {"v.exe \"C:\\dir\\\" \"", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EndsInsideQuotes(Widen(c.command_line).c_str()), c.open) << c.command_line;
  }
}

// Beyond single bytes: only the ASCII quote and units 1 to 32 are special;
// look-alikes of them and surrogate pairs are ordinary parts of a token.
TEST(SplitCommandLine, UnitsBeyondAscii) {
  const struct {
    const char* name;
    std::u16string command_line;
    Tokens arguments;
  } cases[] = {
      {"non-ASCII path", u"v.exe block C:\\Users\\Łukasz\\app.exe", {u"block", u"C:\\Users\\Łukasz\\app.exe"}},
      {"CJK in quotes", u"v.exe block \"C:\\x y\\日本.exe\"", {u"block", u"C:\\x y\\日本.exe"}},
      {"fullwidth quote is no quote", u"v.exe block setup＂ ＂.exe", {u"block", u"setup＂", u"＂.exe"}},
      {"fullwidth quotes stay inside quotes", u"v.exe \"setup＂＂.exe\"", {u"setup＂＂.exe"}},
      {"ideographic and no-break spaces do not separate", u"v.exe a\u3000b\u00a0c\u2003d", {u"a\u3000b\u00a0c\u2003d"}},
      {"fullwidth backslash is ordinary", u"v.exe ..＼..＼x.exe", {u"..＼..＼x.exe"}},
      {"surrogate pair kept whole", u"v.exe \"C:\\😀 x.exe\"", {u"C:\\😀 x.exe"}},
      {"lone surrogates kept", std::u16string(u"v.exe a") + char16_t(0xD800) + u" " + char16_t(0xDC00),
       {std::u16string(u"a") + char16_t(0xD800), std::u16string(1, char16_t(0xDC00))}},
      {"unit 0x120 is not a blank", std::u16string(u"v.exe a") + char16_t(0x120) + u"b",
       {std::u16string(u"a") + char16_t(0x120) + u"b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ArgumentsOf(c.command_line), c.arguments) << c.name;
}

// In the first line two pairs vanish and the fifth quote opens; after " a" another pair vanishes,
// the next quote closes and b follows, giving the single argument " ab".
TEST(SplitCommandLine, NoArgumentEverHoldsAQuote) {
  const char16_t* lines[] = {u"v \"\"\"\"\" a\"\"\"b", u"v \"a\"\"\"\"b\"\" \" \"", u"v \"\"\"\" \"\"\""};
  for (const char16_t* line : lines) {
    for (const std::u16string& argument : ArgumentsOf(line)) {
      EXPECT_EQ(argument.find(u'"'), std::u16string::npos);
    }
  }
}

TEST(SplitCommandLine, LongCommandLineIsNotCut) {
  const std::u16string path = u"C:\\" + std::u16string(32700, u'ж') + u".exe";
  // The parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(ArgumentsOf(u"v.exe block \"" + path + u"\""), (Tokens{u"block", path}));
}

TEST(ArgumentList, CountAndEntries) {
  const ArgumentList list = SplitCommandLine(u"typed-name a b", u"C:\\own path\\v.exe");
  EXPECT_EQ(ArgumentCount(list), 2u);
  EXPECT_EQ(ArgumentAt(list, 0), u"C:\\own path\\v.exe");  // not the typed name
  EXPECT_EQ(ArgumentAt(list, 1), u"a");
  EXPECT_EQ(ArgumentAt(list, 2), u"b");
  EXPECT_EQ(ArgumentAt(list, 3), u"");
  // -1 becomes the largest std::size_t, so the one upper bound check also catches it.
  EXPECT_EQ(ArgumentAt(list, static_cast<std::size_t>(-1)), u"");

  EXPECT_EQ(ArgumentCount(SplitCommandLine(u"typed-name", u"x")), 0u);
  EXPECT_EQ(ArgumentCount(SplitCommandLine(u"", u"x")), 0u);
}

}  // namespace
