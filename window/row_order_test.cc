#include "window/row_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_platform.h"
#include "tests/support/fake_window_platform.h"

namespace {

// Lower-cases only A to Z, which is enough for the ASCII paths used here; the key must be
// lower-cased because sorting and searching compare it as it is.
ProgramRow Row(const std::u16string& program, ProgramState state = ProgramState::kBlocked) {
  std::u16string key = program;
  for (char16_t& unit : key) {
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return ProgramRow{program, key, state};
}

// Rows in the order first met; the expected orders name them by index.
const std::vector<ProgramRow> kRows = {
    Row(u"C:\\Tools\\Zeta.exe"),                             // 0
    Row(u"D:\\Apps\\alpha.exe", ProgramState::kMissing),    // 1
    Row(u"C:\\Tools\\Beta.exe", ProgramState::kSwitchedOff),  // 2
    Row(u"C:\\Apps\\alpha.exe", ProgramState::kLimited),    // 3
    Row(u"C:\\Apps\\Beta.exe"),                             // 4
};

TEST(SortedRows, ByEachColumnBothWays) {
  const struct {
    const char* name;
    SortOrder order;
    std::vector<std::size_t> rows;
  } cases[] = {
      // File name, then the whole path.
      {"program", {Column::kProgram, true}, {3, 1, 4, 2, 0}},
      {"program, descending", {Column::kProgram, false}, {0, 2, 4, 1, 3}},
      // Folder, then file name.
      {"folder", {Column::kFolder, true}, {3, 4, 2, 0, 1}},
      {"folder, descending", {Column::kFolder, false}, {1, 0, 2, 4, 3}},
      // Blocked, limited, switched off, missing; then file name.
      {"state", {Column::kState, true}, {4, 0, 3, 2, 1}},
      {"state, descending", {Column::kState, false}, {1, 2, 3, 0, 4}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SortedRows(kRows, c.order, FakeWindowPlatform().CompareStringEx), c.rows) << c.name;
  }
  EXPECT_TRUE(SortedRows({}, SortOrder{}, FakeWindowPlatform().CompareStringEx).empty());
}

// By the files' descriptions, in the user's locale (accents and case
// aside, digits by value), those without one first; ties by file name.
TEST(SortedRows, ByDescription) {
  std::vector<ProgramRow> rows = {Row(u"C:\\a\\z.exe"), Row(u"C:\\b\\y.exe"),
                                  Row(u"C:\\c\\x.exe"), Row(u"C:\\d\\w.exe"),
                                  Row(u"C:\\e\\v.exe")};
  rows[0].description = u"Tool 10";
  rows[1].description = u"tool 9";
  rows[2].description = u"Écrit";
  rows[4].description = u"tool 9";
  const TextOrder compare = FakeWindowPlatform().CompareStringEx;
  EXPECT_EQ(SortedRows(rows, {Column::kDescription, true}, compare),
            (std::vector<std::size_t>{3, 2, 4, 1, 0}));
  EXPECT_EQ(SortedRows(rows, {Column::kDescription, false}, compare),
            (std::vector<std::size_t>{0, 1, 4, 2, 3}));
}

// Names and folders sort as the user's locale sorts them (here the fake's:
// accents aside, digits by value), not by their units' codes.
TEST(SortedRows, ByTheUsersLocale) {
  const std::vector<ProgramRow> rows = {
      Row(u"C:\\Apps\\zoom.exe"), Row(u"C:\\Apps\\übersetzer.exe"), Row(u"C:\\Apps\\tool.exe"),
      Row(u"C:\\Apps\\app10.exe"), Row(u"C:\\Apps\\app2.exe"),
      Row(u"D:\\Über\\a.exe"), Row(u"D:\\Zulu\\a.exe"), Row(u"D:\\Unten\\a.exe")};
  EXPECT_EQ(SortedRows(rows, {Column::kProgram, true}, FakeWindowPlatform().CompareStringEx),
            (std::vector<std::size_t>{7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(SortedRows(rows, {Column::kFolder, true}, FakeWindowPlatform().CompareStringEx),
            (std::vector<std::size_t>{4, 3, 2, 1, 0, 5, 7, 6}));
}

// Each result feeds the next click: ascending turns to descending and back. The click on another
// column starts from a descending order, which shows that the old direction is not carried over.
TEST(ClickedColumn, TheSameColumnTurnsTheOrderAround) {
  const SortOrder start{Column::kProgram, true};
  const SortOrder again = ClickedColumn(start, Column::kProgram);
  EXPECT_EQ(again.column, Column::kProgram);
  EXPECT_FALSE(again.ascending);
  EXPECT_TRUE(ClickedColumn(again, Column::kProgram).ascending);
  const SortOrder other = ClickedColumn(again, Column::kState);
  EXPECT_EQ(other.column, Column::kState);
  EXPECT_TRUE(other.ascending);
}

// Type-to-find: the first row from the start whose file name begins with
// the letters typed, in any case, round to the top.
TEST(FindByPrefix, FromTheStartRoundToTheTop) {
  ResetFake();
  const std::vector<std::size_t> order = SortedRows(kRows, SortOrder{}, FakeWindowPlatform().CompareStringEx);  // 3 1 4 2 0
  const struct {
    const char* name;
    std::u16string prefix;
    std::size_t start;
    std::optional<std::size_t> position;
  } cases[] = {
      {"first letter", u"b", 0, 2},
      {"upper case typed", u"B", 0, 2},
      {"from the second alpha", u"al", 1, 1},
      {"past the last alpha, round to the top", u"al", 2, 0},
      {"several letters", u"zet", 0, 4},
      {"the whole name", u"zeta.exe", 0, 4},
      {"longer than any name", u"zeta.exe2", 0, std::nullopt},
      {"no such name", u"q", 3, std::nullopt},
      {"nothing typed", u"", 0, std::nullopt},
      {"a start past the end", u"a", 9, 0},
      {"not the folder", u"tools", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindByPrefix(FakePlatform(), kRows, order, c.prefix, c.start), c.position) << c.name;
  }
  EXPECT_EQ(FindByPrefix(FakePlatform(), {}, {}, u"a", 0), std::nullopt);
}

}  // namespace
