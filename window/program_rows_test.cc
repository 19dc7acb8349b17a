/*
 * Checks how AddProgram folds a stream of found programs into one row per key, and how FileNameOf
 * and FolderOf split a path. The merging tests start from an empty table, feed it programs made by
 * Found in a chosen order, then read the rows and the key index directly. Order matters to them,
 * since a row takes its program's spelling from the first one added, while its state can change
 * with later ones.
 */
#include "window/program_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::u16string kDigest = u"ea8c1eefc61e1ca89fbbafdc7ebbc309";

// Spellings that differ only in the case of A to Z get one key and so share a row: "c:\A.exe" and
// "C:\a.exe" both give "c:\a.exe". repeats_rule stays false, so each result counts as one more
// rule unless a test sets it.
FoundProgram Found(const std::u16string& program, RuleEffect effect, bool missing = false,
                   bool unavailable = false) {
  std::u16string key = program;
  for (char16_t& unit : key) {
    // Only ASCII letters are folded, which is enough for the paths used here; ReadPrograms takes
    // its keys from ProgramKey instead.
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit - u'A' + u'a');
  }
  return FoundProgram{ListedRule{u"Vantorel-x-" + kDigest, program, effect}, key, missing,
                      unavailable};
}

// One row for each program, whose state is the strongest of its rules'
// (a missing file says the most, then one that cannot be looked at now).
TEST(AddProgram, OneRowForEachProgram) {
  // Pairs come in both orders where it matters: a weaker effect must not replace kBlocked, and a
  // plain rule must not clear kMissing or kUnavailable.
  const struct {
    const char* name;
    std::vector<FoundProgram> rules;
    ProgramState state;
  } cases[] = {
      {"blocked", {Found(u"C:\\a.exe", RuleEffect::kBlocks)}, ProgramState::kBlocked},
      {"switched off", {Found(u"C:\\a.exe", RuleEffect::kSwitchedOff)}, ProgramState::kSwitchedOff},
      {"limited", {Found(u"C:\\a.exe", RuleEffect::kLimited)}, ProgramState::kLimited},
      {"missing", {Found(u"C:\\a.exe", RuleEffect::kBlocks, true)}, ProgramState::kMissing},
      {"a blocking rule after one switched off",
       {Found(u"C:\\a.exe", RuleEffect::kSwitchedOff), Found(u"c:\\A.exe", RuleEffect::kBlocks)},
       ProgramState::kBlocked},
      {"a switched-off rule after a blocking one",
       {Found(u"C:\\a.exe", RuleEffect::kBlocks), Found(u"C:\\a.exe", RuleEffect::kSwitchedOff)},
       ProgramState::kBlocked},
      {"limited and switched off",
       {Found(u"C:\\a.exe", RuleEffect::kSwitchedOff), Found(u"C:\\a.exe", RuleEffect::kLimited)},
       ProgramState::kLimited},
      {"missing, then a blocking rule",
       {Found(u"C:\\a.exe", RuleEffect::kLimited, true), Found(u"C:\\a.exe", RuleEffect::kBlocks)},
       ProgramState::kMissing},
      {"not available", {Found(u"C:\\a.exe", RuleEffect::kBlocks, false, true)},
       ProgramState::kUnavailable},
      {"a blocking rule, then not available",
       {Found(u"C:\\a.exe", RuleEffect::kBlocks), Found(u"C:\\a.exe", RuleEffect::kLimited, false, true)},
       ProgramState::kUnavailable},
      {"not available, then a switched-off rule",
       {Found(u"C:\\a.exe", RuleEffect::kBlocks, false, true),
        Found(u"C:\\a.exe", RuleEffect::kSwitchedOff)},
       ProgramState::kUnavailable},
      {"not available, then missing",
       {Found(u"C:\\a.exe", RuleEffect::kBlocks, false, true),
        Found(u"C:\\a.exe", RuleEffect::kBlocks, true)},
       ProgramState::kMissing},
  };
  for (const auto& c : cases) {
    ProgramTable table;
    for (const FoundProgram& found : c.rules) AddProgram(table, found);
    // Stops the test here on a wrong count, because the checks below index rows[0].
    ASSERT_EQ(table.rows.size(), 1u) << c.name;
    EXPECT_EQ(table.rows[0].state, c.state) << c.name;
    EXPECT_EQ(table.rows[0].program, c.rules[0].rule.program) << c.name;
    EXPECT_EQ(table.by_key.at(c.rules[0].key), 0u) << c.name;
  }
}

// Each rule read is kept in its program's row, in order; the later
// batches' news of the file or of another's rule repeat the first rule and
// add none.
TEST(AddProgram, TheRowKeepsEachRuleOnce) {
  ProgramTable table;
  FoundProgram first = Found(u"C:\\a.exe", RuleEffect::kSwitchedOff);
  FoundProgram second = Found(u"c:\\A.exe", RuleEffect::kLimited);
  // A value outside the effect and the path, to show that the rule's fields reach the row with it.
  second.rule.fields.protocol = kRuleProtocolTcp;
  AddProgram(table, first);
  AddProgram(table, second);
  FoundProgram other = first;
  other.other_rule = u"MyCorp";
  other.repeats_rule = true;
  // Its other_rule is empty and it is added after the one naming "MyCorp", so the row must keep
  // that name.
  FoundProgram looked = first;
  looked.shown = u"C:\\A.exe";
  looked.repeats_rule = true;
  AddProgram(table, other);
  AddProgram(table, looked);
  ASSERT_EQ(table.rows.size(), 1u);
  const std::vector<ListedRule>& rules = table.rows[0].rules;
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].effect, RuleEffect::kSwitchedOff);
  EXPECT_EQ(rules[0].program, u"C:\\a.exe");
  EXPECT_EQ(rules[1].effect, RuleEffect::kLimited);
  EXPECT_EQ(rules[1].fields.protocol, kRuleProtocolTcp);
  EXPECT_EQ(table.rows[0].other_rule, u"MyCorp");
  EXPECT_EQ(table.rows[0].shown, u"C:\\A.exe");
}

TEST(AddProgram, ProgramsKeepTheOrderFirstMet) {
  ProgramTable table;
  AddProgram(table, Found(u"C:\\b.exe", RuleEffect::kBlocks));
  AddProgram(table, Found(u"C:\\a.exe", RuleEffect::kBlocks));
  // Has the key of the first program, so it joins row 0 and leaves that row's spelling as
  // "C:\b.exe".
  AddProgram(table, Found(u"C:\\B.EXE", RuleEffect::kLimited));
  ASSERT_EQ(table.rows.size(), 2u);
  EXPECT_EQ(table.rows[0].program, u"C:\\b.exe");
  EXPECT_EQ(table.rows[1].program, u"C:\\a.exe");
  // The map sorts "a" before "b", but the value is the position in rows, here 1.
  EXPECT_EQ(table.by_key.at(u"c:\\a.exe"), 1u);
}

TEST(PathParts, FileNameAndFolder) {
  // In "c:\app.exe" the separator is at index 2 after a colon, so the folder keeps it; in
  // "c:\tools\" it is the last unit, so the name is empty.
  const struct {
    std::u16string path;
    std::u16string name;
    std::u16string folder;
  } cases[] = {
      {u"c:\\program files\\app\\app.exe", u"app.exe", u"c:\\program files\\app"},
      {u"c:\\app.exe", u"app.exe", u"c:\\"},
      {u"c:/tools/app.exe", u"app.exe", u"c:/tools"},
      {u"c:\\tools/app.exe", u"app.exe", u"c:\\tools"},
      {u"\\\\server\\share\\app.exe", u"app.exe", u"\\\\server\\share"},
      {u"app.exe", u"app.exe", u""},
      {u"c:\\tools\\", u"", u"c:\\tools"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameOf(c.path), c.name);
    EXPECT_EQ(FolderOf(c.path), c.folder);
  }
}

}  // namespace
