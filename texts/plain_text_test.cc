#include "texts/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"
#include "texts/messages.h"

namespace {

// The messages of the real string tables in a UI language.
Messages In(std::uint16_t language) {
  // MessagesFor comes last because it reads the UI language once, while it builds the language
  // list.
  ResetShell();
  Shell().ui_language = language;
  return MessagesFor(FakeShellPlatform());
}

// Each language's own list words (the pair, the middle and the end pattern
// differ in some).
TEST(PlainText, JoinedWithAnd) {
  // The three work side by side although each In resets the shell, because each Messages keeps the
  // language list it was built with.
  const Messages english = In(0x0409);
  const Messages german = In(0x0407);
  const Messages japanese = In(0x0411);
  const struct {
    const Messages* messages;
    std::vector<std::u16string> parts;
    std::u16string text;
  } cases[] = {
      {&english, {}, u""},
      {&english, {u"a.exe"}, u"a.exe"},
      {&english, {u"a.exe", u"b.exe"}, u"a.exe and b.exe"},
      {&english, {u"a.exe", u"b.exe", u"c.exe"}, u"a.exe, b.exe and c.exe"},
      {&english, {u"a", u"b", u"c", u"d"}, u"a, b, c and d"},
      {&german, {u"a.exe", u"b.exe"}, u"a.exe und b.exe"},
      {&german, {u"a", u"b", u"c", u"d"}, u"a, b, c und d"},
      {&japanese, {u"a", u"b", u"c"}, u"a、b、c"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinedWithAnd(*c.messages, c.parts), c.text);
}

// Past named parts, the rest only counted, in each language's words: no
// "and" between the last name shown and the count.
TEST(PlainText, JoinedWithMore) {
  const Messages english = In(0x0409);
  const Messages german = In(0x0407);
  const Messages japanese = In(0x0411);
  const Messages chinese = In(0x0804);
  const std::vector<std::u16string> seven = {u"a", u"b", u"c", u"d", u"e", u"f", u"g"};
  const struct {
    const Messages* messages;
    std::vector<std::u16string> parts;
    std::size_t named;
    std::u16string text;
  } cases[] = {
      {&english, {}, 3, u""},
      {&english, {u"a", u"b"}, 3, u"a and b"},
      {&english, {u"a", u"b", u"c"}, 3, u"a, b and c"},
      {&english, {u"a", u"b", u"c", u"d"}, 3, u"a, b, c and 1 more"},
      {&english, seven, 3, u"a, b, c and 4 more"},
      {&english, seven, 1, u"a and 6 more"},
      {&german, {u"a", u"b", u"c", u"d"}, 3, u"a, b, c und 1 weiteres"},
      {&german, seven, 2, u"a, b und 5 weitere"},
      {&japanese, seven, 3, u"a、b、c ほか 4 個"},
      {&chinese, seven, 3, u"a、b、c以及其他 4 项"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinedWithMore(*c.messages, c.parts, c.named), c.text);
}

// Only names that two paths share (in any letter case) get their folder.
TEST(PlainText, ShownNames) {
  // Counting ignores case but the shown name keeps its own spelling: in the second row Tool.exe,
  // TOOL.EXE and the two tool.exe count as one name used 4 times.
  const struct {
    const char* name;
    std::vector<std::u16string> paths;
    std::vector<std::u16string> shown;
  } cases[] = {
      {"file names", {u"C:\\Apps\\Tool.exe", u"D:/x/Łódź.exe", u"E:gone.exe", u"bare.exe"},
       {u"Tool.exe", u"Łódź.exe", u"gone.exe", u"bare.exe"}},
      {"a shared name gets its folder",
       {u"C:\\A\\Tool.exe", u"C:\\B\\TOOL.EXE", u"C:\\tool.exe", u"\\\\srv\\share\\tool.exe",
        u"C:\\Other.exe"},
       {u"Tool.exe (in C:\\A)", u"TOOL.EXE (in C:\\B)", u"tool.exe (in C:\\)",
        u"tool.exe (in \\\\srv\\share)", u"Other.exe"}},
      {"no folder to tell it by", {u"app.exe", u"C:\\x\\app.exe"},
       {u"app.exe", u"app.exe (in C:\\x)"}},
      {"no file name", {u"C:\\Folder\\", u"", u" \t"}, {u"C:\\Folder\\", u"", u" \t"}},
  };
  const Messages english = In(0x0409);
  for (const auto& c : cases) EXPECT_EQ(ShownNames(english, c.paths), c.shown) << c.name;
  // The German pattern gives the same "(in ...)" wording here. The parentheses around the expected
  // vector keep the macro from splitting it at the comma inside the braces.
  EXPECT_EQ(ShownNames(In(0x0407), {u"C:\\A\\x.exe", u"C:\\B\\x.exe"}),
            (std::vector<std::u16string>{u"x.exe (in C:\\A)", u"x.exe (in C:\\B)"}));
}

}  // namespace
