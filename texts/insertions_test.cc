/*
 * Runs a table of patterns through Inserted and compares each whole result, printing the case's
 * name on a mismatch.
 */
#include "texts/insertions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Inserted, Patterns) {
  // With only two insertions, %3 and %9 have nothing to take and must stay as written.
  const std::vector<std::u16string> two = {u"a.exe", u"C:\\x"};
  // Each text is its own number, so a marker that took the wrong index would show: %9 must read
  // nine[8].
  const std::vector<std::u16string> nine = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"};
  // In %10 only %1 is a marker; the 0 is copied after it, giving a.exe0.
  const struct {
    const char* name;
    std::u16string pattern;
    std::vector<std::u16string> insertions;
    std::u16string text;
  } cases[] = {
      {"in order", u"%1 (in %2)", two, u"a.exe (in C:\\x)"},
      {"out of order and twice", u"%2: %1, %1", two, u"C:\\x: a.exe, a.exe"},
      {"none", u"Block network access", {}, u"Block network access"},
      {"empty", u"", two, u""},
      {"percent sign", u"100%% of %1", two, u"100% of a.exe"},
      {"%%1 is a percent sign and a 1", u"%%1", two, u"%1"},
      {"no such insertion", u"%1 %3 %9", two, u"a.exe %3 %9"},
      {"no insertions at all", u"%1: %2", {}, u"%1: %2"},
      {"%0 and %x stay", u"%0 %x %", two, u"%0 %x %"},
      {"a lone % at the end", u"50%", two, u"50%"},
      {"one digit only", u"%10", two, u"a.exe0"},
      {"all nine", u"%9%8%7%6%5%4%3%2%1", nine, u"987654321"},
      {"insertions are not read for more", u"%1", {u"%2 %%"}, u"%2 %%"},
      {"non-ASCII around", u"„%1“ – 「%2」", two, u"„a.exe“ – 「C:\\x」"},
  };
  for (const auto& c : cases) EXPECT_EQ(Inserted(c.pattern, c.insertions), c.text) << c.name;
}

}  // namespace
