/*
 * Tests how rules are matched to programs, from the plain key up to the file's identity.
 * RuleNamesProgram is checked on text alone; the BlockRulesOfProgram tests build an index with
 * IndexProgramRules and then ask it about paths in a fake file system. They check which rules come
 * back and, through looked_at, which files were touched to find them. The fakes are shared state,
 * so each test resets them first, and looked_at is cleared just before the calls to be measured.
 */
#include "firewall/rule_program.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/seen_rule.h"

namespace {

TEST(RuleNamesProgram, ByTheProgramsKey) {
  // No file is looked at here: every true row relies on ProgramKey turning both spellings into one
  // text.
  const struct {
    const char* name;
    std::u16string application;
    bool names;
  } cases[] = {
      {"the same", u"c:\\apps\\tool.exe", true},
      {"other letter case", u"C:\\APPS\\Tool.EXE", true},
      {"another program", u"c:\\apps\\tool2.exe", false},
      {"a prefix of it", u"c:\\apps\\tool", false},
      {"slashes", u"C:/Apps/tool.exe", true},
      {"a trailing dot", u"c:\\apps\\tool.exe.", true},
      {"verbatim", u"\\\\?\\C:\\Apps\\tool.exe", true},
      {"a folder up and back", u"c:\\apps\\x\\..\\tool.exe", true},
      {"a longer name", u"c:\\apps\\tool.exe2", false},
      {"none", u"", false},
  };
  for (const auto& c : cases) {
    ResetFake();
    EXPECT_EQ(RuleNamesProgram(FakePlatform(), SeenRule(u"R", c.application), u"c:\\apps\\tool.exe"),
              c.names)
        << c.name;
  }
}

TEST(BlockRulesOfProgram, EveryOutboundBlockRuleOfThatProgramInOrder) {
  ResetFake();
  // Matches only if É becomes é, not just the ASCII letters. Being disabled makes it kSwitchedOff
  // rather than kNotABlockRule, so the index keeps it.
  FirewallRuleSeen off = SeenRule(u"Vantorel-été.exe-utf8", u"C:\\École\\Été.exe");
  off.enabled = false;
  FirewallRuleSeen inbound = SeenRule(u"Vantorel-été.exe-in", u"c:\\école\\été.exe");
  inbound.direction = kRuleDirectionIn;
  FirewallRuleSeen allow = SeenRule(u"Vantorel-été.exe-allow", u"c:\\école\\été.exe");
  allow.action = kRuleActionAllow;
  FirewallRuleSeen narrow = SeenRule(u"Vantorel-été.exe-port", u"c:\\école\\été.exe");
  narrow.remote_ports = u"80";
  const std::vector<FirewallRuleSeen> rules = {
      SeenRule(u"Vantorel-été.exe-1252", u"c:\\école\\été.exe"), inbound, allow,
      SeenRule(u"Vantorel-other.exe-1", u"c:\\école\\other.exe"), off, narrow};
  std::vector<std::u16string> names;
  ResetItems();
  ProgramRules index = IndexProgramRules(FakePlatform(), rules);
  EXPECT_EQ(index.rules.size(), 4u);  // the inbound and the allowing rule are no block rules
  for (const FirewallRuleSeen& rule : BlockRulesOfProgram(FakePlatform(), FakeItemPlatform(), index,
                                                          u"c:\\école\\été.exe")) {
    names.push_back(rule.name);
  }
  // In the index these are positions 0, 2 and 3; position 1 is other.exe, which has another key.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Vantorel-été.exe-1252", u"Vantorel-été.exe-utf8",
                                                u"Vantorel-été.exe-port"}));
}

// A rule under another spelling of the program's file is found; one of a
// file that only looks like it is not, and no file is looked at for a
// rule that cannot be the program's.
TEST(BlockRulesOfProgram, EverySpellingOfTheFile) {
  ResetFake();
  ResetItems();
  AddProgram(u"C:\\Apps\\LongName.exe");
  AddAlias(u"C:\\Apps\\LONGNA~1.EXE", u"C:\\Apps\\LongName.exe");
  AddProgram(u"D:\\Mount\\LongName.exe");  // the same file through another volume's path
  // With one ID the two paths give one identity though their keys differ, so only the file
  // comparison can find rule 4.
  Items().files[u"D:\\Mount\\LongName.exe"].folder_index =
      Items().files.at(u"C:\\Apps\\LongName.exe").folder_index;
  AddProgram(u"C:\\Apps\\LongName.exe2");
  AddProgram(u"C:\\Apps\\Other.exe");
  // Asked about C:\Apps\LongName.exe, rules 1 and 3 match by key. Rules 4 and 7 become candidates
  // by file name and rule 2 by its "~"; 2 and 4 prove to be the program, while 7 has no file to
  // compare. Rules 5 and 6 do not become candidates.
  const std::vector<FirewallRuleSeen> rules = {
      SeenRule(u"Vantorel-longname.exe-1", u"c:/apps/longname.exe"),
      SeenRule(u"Vantorel-LONGNA~1.EXE-2", u"C:\\Apps\\LONGNA~1.EXE"),
      SeenRule(u"Vantorel-LongName.exe-3", u"\\\\?\\C:\\Apps\\LongName.exe"),
      SeenRule(u"Vantorel-LongName.exe-4", u"D:\\Mount\\LongName.exe"),
      SeenRule(u"Vantorel-LongName.exe2-5", u"C:\\Apps\\LongName.exe2"),
      SeenRule(u"Vantorel-Other.exe-6", u"C:\\Apps\\Other.exe"),
      SeenRule(u"Vantorel-LongName.exe-7", u"C:\\Gone\\LongName.exe"),
  };
  // For the second path the plain key finds rule 2 and the long key finds 1 and 3, so both
  // spellings must give the same four rules.
  for (const std::u16string& path : {std::u16string(u"C:\\Apps\\LongName.exe"),
                                     std::u16string(u"C:\\Apps\\LONGNA~1.EXE")}) {
    // Built anew for each path, so identities kept from the first pass cannot hide a lookup in the
    // second.
    ProgramRules index = IndexProgramRules(FakePlatform(), rules);
    Items().looked_at.clear();
    std::vector<std::u16string> names;
    for (const FirewallRuleSeen& rule :
         BlockRulesOfProgram(FakePlatform(), FakeItemPlatform(), index, path)) {
      names.push_back(rule.name);
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{
                         u"Vantorel-longname.exe-1", u"Vantorel-LONGNA~1.EXE-2",
                         u"Vantorel-LongName.exe-3", u"Vantorel-LongName.exe-4"}))
        << std::string(path.begin(), path.end());
    for (const std::u16string& looked : Items().looked_at) {
      EXPECT_NE(looked, u"C:\\Apps\\Other.exe");
      EXPECT_NE(looked, u"C:\\Apps\\LongName.exe2");
    }
  }
}

// Where the file's identity cannot be read, its long name still finds the
// rule of its long spelling.
TEST(BlockRulesOfProgram, ByTheLongNameWhereTheFileGivesNoIdentity) {
  ResetFake();
  ResetItems();
  AddProgram(u"C:\\Apps\\LongName.exe");
  AddAlias(u"C:\\Apps\\LONGNA~1.EXE", u"C:\\Apps\\LongName.exe");
  // The alias still resolves to its long name, but the program's file stays unset. That skips the
  // candidate search and leaves the long key alone to find the rule.
  Items().files[u"C:\\Apps\\LONGNA~1.EXE"].identity_error = 5;  // access denied
  ProgramRules index = IndexProgramRules(
      FakePlatform(), {SeenRule(u"Vantorel-LongName.exe-1", u"c:\\apps\\longname.exe")});
  const std::vector<FirewallRuleSeen> found =
      BlockRulesOfProgram(FakePlatform(), FakeItemPlatform(), index, u"C:\\Apps\\LONGNA~1.EXE");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, u"Vantorel-LongName.exe-1");
}

// Asked about one program after another, each rule's file is looked at
// once at most, however many programs share its file name.
TEST(BlockRulesOfProgram, EachRulesFileIsLookedAtOnce) {
  ResetFake();
  ResetItems();
  std::vector<FirewallRuleSeen> rules;
  for (const char16_t* folder : {u"A", u"B", u"C"}) {
    const std::u16string path = u"C:\\" + std::u16string(folder) + u"\\setup.exe";
    AddProgram(path);
    rules.push_back(SeenRule(u"Vantorel-setup.exe-" + std::u16string(folder), path));
  }
  ProgramRules index = IndexProgramRules(FakePlatform(), rules);
  Items().looked_at.clear();
  // The question about A identifies the files of B and C, the one about B adds that of A, and the
  // one about C finds both others already stored. A rule already named by its key is skipped, so
  // its file is not looked at again.
  for (const char16_t* folder : {u"A", u"B", u"C"}) {
    const std::u16string path = u"C:\\" + std::u16string(folder) + u"\\setup.exe";
    const std::vector<FirewallRuleSeen> found =
        BlockRulesOfProgram(FakePlatform(), FakeItemPlatform(), index, path);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].application, path);
  }
  // Copied, because the loop below clears looked_at to measure single calls.
  const std::vector<std::u16string> looked = Items().looked_at;
  for (const char16_t* folder : {u"A", u"B", u"C"}) {
    const std::u16string path = u"C:\\" + std::u16string(folder) + u"\\setup.exe";
    Items().looked_at.clear();
    IdentifyProgram(FakePlatform(), FakeItemPlatform(), path);
    // One IdentifyProgram call can record the path more than once, so its count is measured and
    // used as the unit. It must be above 0, or the comparison below could pass with nothing
    // recorded.
    const auto once = std::count(Items().looked_at.begin(), Items().looked_at.end(), path);
    ASSERT_GT(once, 0);
    // Identified as the program asked about, and once as another's rule.
    EXPECT_EQ(std::count(looked.begin(), looked.end(), path), 2 * once)
        << std::string(path.begin(), path.end());
  }
}

}  // namespace
