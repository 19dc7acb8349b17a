/*
 * Checks list joining and name display against the string tables of the fake shell, with a
 * Messages built for each UI language under test. The expected texts are whole strings, so they
 * depend on the wording of those tables as well as on the code.
 */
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
