#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Tokens = std::vector<std::string>;

Tokens ArgumentsOf(const std::string& command_line) {
  const ArgumentList list = SplitCommandLine(command_line.c_str(), "C:\\own.exe");
  return Tokens(list.begin() + 1, list.end());
}

TEST(SplitCommandLine, Tokens) {
  const struct {
    const char* name;
    std::string command_line;
    Tokens arguments;
  } cases[] = {
      {"plain", "v.exe block C:\\a.exe", {"block", "C:\\a.exe"}},
      {"nothing at all", "", {}},
      {"program name only", "v.exe", {}},
      {"blanks around", "   v.exe   a   b   ", {"a", "b"}},
      {"tab separates", "v.exe block\tC:\\a.exe", {"block", "C:\\a.exe"}},
      {"control bytes separate", std::string("v.exe a\x01" "b\x1f" "c\r\nd"), {"a", "b", "c", "d"}},
      {"quoted blanks", "v.exe unblock \"C:\\Program Files\\App\\app.exe\"",
       {"unblock", "C:\\Program Files\\App\\app.exe"}},
      {"quoted control bytes stay", std::string("v.exe \"a\tb\x01" "c\""), {std::string("a\tb\x01" "c")}},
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
      {"high bytes are ordinary", "v.exe \xc9\xa0\xff\x80 b", {"\xc9\xa0\xff\x80", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ArgumentsOf(c.command_line), c.arguments) << c.name;
}

TEST(SplitCommandLine, NoArgumentEverHoldsAQuote) {
  const char* lines[] = {"v \"\"\"\"\" a\"\"\"b", "v \"a\"\"\"\"b\"\" \" \"", "v \"\"\"\" \"\"\""};
  for (const char* line : lines) {
    for (const std::string& argument : ArgumentsOf(line)) {
      EXPECT_EQ(argument.find('"'), std::string::npos) << line;
    }
  }
}

TEST(SplitCommandLine, LongCommandLineIsNotCut) {
  const std::string path = "C:\\" + std::string(32700, 'x') + ".exe";
  EXPECT_EQ(ArgumentsOf("v.exe block \"" + path + "\""), (Tokens{"block", path}));
}

TEST(ArgumentList, CountAndEntries) {
  const ArgumentList list = SplitCommandLine("typed-name a b", "C:\\own path\\v.exe");
  EXPECT_EQ(ArgumentCount(list), 2u);
  EXPECT_EQ(ArgumentAt(list, 0), "C:\\own path\\v.exe");  // not the typed name
  EXPECT_EQ(ArgumentAt(list, 1), "a");
  EXPECT_EQ(ArgumentAt(list, 2), "b");
  EXPECT_EQ(ArgumentAt(list, 3), "");
  EXPECT_EQ(ArgumentAt(list, static_cast<std::size_t>(-1)), "");

  EXPECT_EQ(ArgumentCount(SplitCommandLine("typed-name", "x")), 0u);
  EXPECT_EQ(ArgumentCount(SplitCommandLine("", "x")), 0u);
}

}  // namespace
