#include "window/read_programs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"

namespace {

const std::u16string kDigest = u"0123456789abcdef0123456789abcdef";

ListedRule Rule(const std::u16string& program, RuleEffect effect = RuleEffect::kBlocks) {
  const std::size_t separator = program.find_last_of(u"\\/");
  return ListedRule{u"Vantorel-" + program.substr(separator + 1) + u"-" + kDigest, program,
                    effect};
}

// A walk over rules, each step_ms after the one before; then result.
RuleWalk WalkOver(std::vector<ListedRule> rules, std::uint64_t step_ms = 0,
                  std::int32_t result = 0) {
  return [rules, step_ms, result](const std::function<void(const ListedRule&)>& visit) {
    for (const ListedRule& rule : rules) {
      visit(rule);
      Shell().now_ms += step_ms;
    }
    return result;
  };
}

struct Read {
  std::int32_t result;
  std::vector<std::vector<FoundProgram>> batches;
};

Read ReadWith(const RuleWalk& walk, const Platform& platform = FakePlatform()) {
  Read read{0, {}};
  read.result = ReadPrograms(platform, FakeItemPlatform(), FakeShellPlatform(), walk,
                             [&read](std::vector<FoundProgram> batch) {
                               read.batches.push_back(std::move(batch));
                             });
  return read;
}

std::vector<FoundProgram> All(const Read& read) {
  std::vector<FoundProgram> all;
  for (const auto& batch : read.batches) all.insert(all.end(), batch.begin(), batch.end());
  return all;
}

class ReadProgramsTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    ResetShell();
    ResetItems();
  }
};

// Only rules named as Vantorel names its rules are kept, in the walk's
// order, each with its key. A rule of another name that blocks a listed
// program under any spelling (not switched off) is named after the walk,
// for that program only.
TEST_F(ReadProgramsTest, KeepsVantorelsRulesAndNamesOthersThatBlockToo) {
  AddProgram(u"C:\\Tools\\App.exe");
  AddProgram(u"C:\\b.exe");
  const ListedRule other{u"Vantorel-Updater", u"c:/tools/APP.exe", RuleEffect::kLimited};
  const ListedRule windows{u"Core Networking - DNS (UDP-Out)", u"C:\\b.exe", RuleEffect::kBlocks};
  const ListedRule later{u"MyCorp", u"C:\\b.exe", RuleEffect::kBlocks};
  const ListedRule off{u"MyCorp off", u"C:\\Tools\\App.exe", RuleEffect::kSwitchedOff};
  const ListedRule unlisted{u"MyCorp c", u"C:\\c.exe", RuleEffect::kBlocks};
  const Read read = ReadWith(WalkOver({off, other, Rule(u"C:\\Tools\\App.exe"), windows, later,
                                       unlisted, Rule(u"C:\\b.exe", RuleEffect::kSwitchedOff)}));
  ASSERT_EQ(read.batches.size(), 3u);  // the rows, the other rules, the files' looks
  const std::vector<FoundProgram>& found = read.batches[0];
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].rule.program, u"C:\\Tools\\App.exe");
  EXPECT_EQ(found[0].key, u"c:\\tools\\app.exe");
  EXPECT_EQ(found[0].rule.effect, RuleEffect::kBlocks);
  EXPECT_FALSE(found[0].missing);
  EXPECT_EQ(found[0].other_rule, u"");
  EXPECT_EQ(found[1].rule.program, u"C:\\b.exe");
  EXPECT_EQ(found[1].rule.effect, RuleEffect::kSwitchedOff);
  const std::vector<FoundProgram>& also = read.batches[1];
  ASSERT_EQ(also.size(), 2u);
  EXPECT_EQ(also[0].key, u"c:\\tools\\app.exe");
  EXPECT_EQ(also[0].other_rule, u"Vantorel-Updater");
  EXPECT_EQ(also[1].key, u"c:\\b.exe");
  EXPECT_EQ(also[1].other_rule, u"Core Networking - DNS (UDP-Out)");
  // Only the walk's batches bring rules; the later ones repeat the first.
  EXPECT_FALSE(found[0].repeats_rule);
  EXPECT_FALSE(found[1].repeats_rule);
  for (const auto* later : {&also, &read.batches[2]}) {
    for (const FoundProgram& program : *later) EXPECT_TRUE(program.repeats_rule);
  }
  EXPECT_EQ(read.result, 0);
}

// What the look at the files said of each program (by key): missing,
// unavailable, or neither; a later batch may say so.
enum class Looked { kThere, kMissing, kUnavailable };
std::map<std::u16string, Looked> LookedAt(const Read& read) {
  std::map<std::u16string, Looked> looked;
  for (const FoundProgram& found : All(read)) {
    Looked& state = looked.emplace(found.key, Looked::kThere).first->second;
    if (found.missing) state = Looked::kMissing;
    if (found.unavailable) state = Looked::kUnavailable;
  }
  return looked;
}

// A program is missing only when Windows says its file or folder does not
// exist and its volume's root answers; any other answer cannot tell. A
// file alone in its folder is looked at once, however many rules and
// spellings name it, and each volume's root once.
TEST_F(ReadProgramsTest, MissingOnlyWhenWindowsSaysSo) {
  constexpr std::uint32_t kAccessDenied = 5;
  constexpr std::uint32_t kBadNetPath = 53;
  const auto unreadable = [](std::uint32_t error) {
    FakeItem item;
    item.attributes = kInvalidFileAttributes;
    item.error = error;
    return item;
  };
  AddFolder(u"C:\\");
  for (const char16_t* folder : {u"C:\\a", u"C:\\s", u"C:\\t"}) AddFolder(folder);
  AddProgram(u"C:\\a\\here.exe");
  AddProgram(u"C:\\s\\LongName.exe");
  AddAlias(u"C:\\s\\LONGNA~1.EXE", u"C:\\s\\LongName.exe");
  AddProgram(u"C:\\t\\Third.exe");
  Items().files[u"C:\\locked\\x.exe"] = unreadable(kAccessDenied);
  Items().files[u"\\\\server\\share\\x.exe"] = unreadable(kBadNetPath);
  Items().files[u"C:\\gone\\x.exe"] = unreadable(kErrorPathNotFound);
  Items().files[u"X:\\"] = unreadable(kErrorPathNotFound);  // no drive X: now
  // A path of MAX_PATH units or more reaches the file only as "\\?\\...".
  const std::u16string deep = u"C:\\" + std::u16string(300, u'd') + u"\\deep.exe";
  AddProgram(u"\\\\?\\" + deep);
  const struct {
    std::u16string program;
    std::u16string key;
    Looked looked;
  } cases[] = {
      {u"C:\\a\\here.exe", u"c:\\a\\here.exe", Looked::kThere},
      {u"C:\\b\\deleted.exe", u"c:\\b\\deleted.exe", Looked::kMissing},  // ERROR_FILE_NOT_FOUND
      {u"C:\\gone\\x.exe", u"c:\\gone\\x.exe", Looked::kMissing},        // ERROR_PATH_NOT_FOUND
      {u"C:\\s\\LONGNA~1.EXE", u"c:\\s\\longname.exe", Looked::kThere},  // an 8.3 name
      {u"C:\\t\\Third.exe.", u"c:\\t\\third.exe", Looked::kThere},      // a trailing dot
      {u"X:\\Apps\\x.exe", u"x:\\apps\\x.exe", Looked::kUnavailable},     // no volume
      {u"Y:\\y.exe", u"y:\\y.exe", Looked::kUnavailable},                 // its root not there either
      {u"C:\\locked\\x.exe", u"c:\\locked\\x.exe", Looked::kUnavailable},  // access denied
      {u"\\\\server\\share\\x.exe", u"\\\\server\\share\\x.exe", Looked::kUnavailable},
      {u"app.exe", u"app.exe", Looked::kThere},  // no full path: not looked at
      {u"\\??\\C:\\nt.exe", u"\\??\\c:\\nt.exe", Looked::kThere},
      {deep, u"c:\\" + std::u16string(300, u'd') + u"\\deep.exe", Looked::kThere},
  };
  std::vector<ListedRule> rules;
  for (const auto& c : cases) rules.push_back(Rule(c.program));
  rules.push_back(Rule(u"C:\\B\\DELETED.exe", RuleEffect::kLimited));
  rules.push_back(Rule(u"C:/b/deleted.exe", RuleEffect::kLimited));
  rules.push_back(Rule(u"C:\\s\\LongName.exe"));  // the 8.3 name's program
  const Read read = ReadWith(WalkOver(rules));
  const std::map<std::u16string, Looked> looked = LookedAt(read);
  ASSERT_EQ(looked.size(), std::size(cases));
  for (const auto& c : cases) {
    ASSERT_EQ(looked.count(c.key), 1u) << std::string(c.key.begin(), c.key.end());
    EXPECT_EQ(looked.at(c.key), c.looked) << std::string(c.key.begin(), c.key.end());
  }
  // The walk's rules first, as they came; then every program with a full
  // path as its file was looked at.
  ASSERT_EQ(read.batches.size(), 2u);
  EXPECT_EQ(read.batches[0].size(), rules.size());
  EXPECT_EQ(read.batches[1].size(), 10u);
  std::vector<std::u16string> looks = Items().looked_at;
  std::sort(looks.begin(), looks.end());
  // A file that is there is asked for its path on disk too (its folder's
  // name first), unless its path is too long to be shown so.
  std::vector<std::u16string> expected_looks = {
      u"C:\\", u"C:\\a", u"C:\\s", u"C:\\t", u"C:\\a\\here.exe", u"C:\\a\\here.exe", u"C:\\b\\deleted.exe", u"C:\\gone\\x.exe",
      u"C:\\locked\\x.exe", u"C:\\s\\LONGNA~1.EXE", u"C:\\s\\LONGNA~1.EXE", u"C:\\s\\LONGNA~1.EXE",
      u"C:\\t\\Third.exe", u"C:\\t\\Third.exe", u"X:\\", u"X:\\Apps\\x.exe", u"Y:\\", u"Y:\\y.exe",
      u"\\\\server\\share\\x.exe", u"\\\\?\\" + deep};
  std::sort(expected_looks.begin(), expected_looks.end());
  EXPECT_EQ(looks, expected_looks);
}

// A program whose file is there is shown as it is on disk: the folder's
// names in full and in their real case, the file's as the folder's list
// gives it, or as Windows gives the path of a file looked at alone.
TEST_F(ReadProgramsTest, ShowsPathsAsTheyAreOnDisk) {
  AddFolder(u"C:\\");
  AddProgram(u"C:\\Root One.exe");
  AddProgram(u"C:\\Root Two.exe");
  AddFolder(u"C:\\Apps");
  AddProgram(u"C:\\Apps\\One.exe");
  AddProgram(u"C:\\Apps\\TWO.exe");
  AddFolder(u"C:\\Tools");
  AddProgram(u"C:\\Tools\\Solo.exe");
  AddAlias(u"c:\\tools\\solo.exe", u"C:\\Tools\\Solo.exe");
  const Read read = ReadWith(WalkOver({Rule(u"c:\\apps\\one.exe"), Rule(u"c:\\apps\\two.exe"),
                                       Rule(u"c:\\tools\\solo.exe"), Rule(u"c:\\gone\\x.exe"),
                                       Rule(u"c:\\root one.exe"), Rule(u"c:\\root two.exe")}));
  std::map<std::u16string, std::u16string> shown;
  for (const FoundProgram& found : read.batches.back()) shown[found.key] = found.shown;
  EXPECT_EQ(shown, (std::map<std::u16string, std::u16string>{
                       {u"c:\\apps\\one.exe", u"C:\\Apps\\One.exe"},
                       {u"c:\\apps\\two.exe", u"C:\\Apps\\TWO.exe"},
                       {u"c:\\tools\\solo.exe", u"C:\\Tools\\Solo.exe"},
                       {u"c:\\gone\\x.exe", u""},
                       {u"c:\\root one.exe", u"C:\\Root One.exe"},
                       {u"c:\\root two.exe", u"C:\\Root Two.exe"}}));
}

// A folder that holds several programs is listed once, its names compared
// lower-cased; a file the list does not show, and each file of a folder
// that is gone or cannot be listed, is looked at itself: by the folder's
// name on disk where its path names the folder as the first program's
// does, letter for letter. A path with an 8.3 name is its long spelling's
// program.
TEST_F(ReadProgramsTest, FoldersOfSeveralProgramsAreListed) {
  AddFolder(u"c:\\");
  AddFolder(u"c:\\apps");
  AddProgram(u"c:\\apps\\One.exe");
  AddProgram(u"c:\\apps\\TWO.EXE");
  AddAlias(u"c:\\apps\\TWO~1.EXE", u"c:\\apps\\TWO.EXE");
  AddFolder(u"c:\\apps\\three.exe");  // a folder of that name: the name is there
  AddFolder(u"c:\\denied");
  Items().files[u"c:\\denied"].list_error = 5;  // access denied
  AddProgram(u"c:\\denied\\a.exe");
  const Read read = ReadWith(WalkOver({Rule(u"c:\\apps\\one.exe"), Rule(u"c:\\apps\\two.exe"),
                                       Rule(u"c:\\apps\\three.exe"), Rule(u"c:\\apps\\four.exe"),
                                       Rule(u"c:\\apps\\TWO~1.EXE"), Rule(u"C:\\APPS\\five.exe"),
                                       Rule(u"c:\\gone\\a.exe"), Rule(u"c:\\gone\\b.exe"),
                                       Rule(u"c:\\denied\\a.exe"), Rule(u"c:\\denied\\b.exe")}));
  const std::map<std::u16string, Looked> expected = {
      {u"c:\\apps\\one.exe", Looked::kThere},    {u"c:\\apps\\two.exe", Looked::kThere},
      {u"c:\\apps\\three.exe", Looked::kThere},  {u"c:\\apps\\four.exe", Looked::kMissing},
      {u"c:\\apps\\five.exe", Looked::kMissing},
      {u"c:\\gone\\a.exe", Looked::kMissing},    {u"c:\\gone\\b.exe", Looked::kMissing},
      {u"c:\\denied\\a.exe", Looked::kThere},    {u"c:\\denied\\b.exe", Looked::kMissing}};
  EXPECT_EQ(LookedAt(read), expected);
  // The 8.3 name's long one during the walk; then folders by their keys,
  // each spelled as on disk before it is listed: apps, denied, gone; the
  // root asked once for each spelling of it; a file there looked at itself is asked for its name
  // on disk (its folder's is known by then).
  const std::vector<std::string> calls = {
      "GetLongPathNameW",
      "FindFirstFileW", "FindFirstFileExW", "GetFileAttributesW", "GetFileAttributesW",
      "GetFileAttributesW", "GetFileAttributesW",
      "FindFirstFileW", "FindFirstFileExW", "GetFileAttributesW", "FindFirstFileW",
      "GetFileAttributesW",
      "FindFirstFileW", "FindFirstFileExW", "GetFileAttributesW", "GetFileAttributesW"};
  EXPECT_EQ(Items().calls, calls);
  std::vector<std::u16string> unlisted;
  for (const std::u16string& path : Items().looked_at) {
    if (path.size() > 8 && path.substr(path.size() - 8) == u"four.exe") unlisted.push_back(path);
    if (path.size() > 8 && path.substr(path.size() - 8) == u"five.exe") unlisted.push_back(path);
  }
  EXPECT_EQ(unlisted, (std::vector<std::u16string>{u"C:\\apps\\four.exe", u"C:\\APPS\\five.exe"}));
}

// Batches go when full, or once kBatchMs have passed at the next rule, and
// the rest when the walk ends; the walk's HRESULT is the answer.
TEST_F(ReadProgramsTest, Batches) {
  const struct {
    const char* name;
    std::size_t rules;
    std::uint64_t step_ms;
    std::int32_t result;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {"none", 0, 0, 0, {}},
      {"fast: by count", 2 * kBatchPrograms + 50, 0, 0, {kBatchPrograms, kBatchPrograms, 50}},
      // Rules kBatchMs apart: the first batch goes with the second rule.
      {"slow: by time", 3, kBatchMs, 0, {2, 1}},
      {"half as slow", 4, kBatchMs / 2, 0, {3, 1}},
      {"the walk failed half-way", 3, 0, static_cast<std::int32_t>(0x800706BA), {3}},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetItems();
    AddFolder(u"C:\\p");  // the programs are there: no batch of programs gone
    std::vector<ListedRule> rules;
    for (std::size_t i = 0; i < c.rules; ++i) {
      rules.push_back(Rule(u"C:\\p\\" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                           std::u16string(i / 26 + 1, u'x') + u".exe"));
      AddProgram(rules.back().program);
    }
    const Read read = ReadWith(WalkOver(rules, c.step_ms, c.result));
    std::vector<std::size_t> sizes;
    for (const auto& batch : read.batches) sizes.push_back(batch.size());
    // Then one batch more: the programs as their files were looked at.
    std::vector<std::size_t> wanted = c.sizes;
    if (c.rules > 0) wanted.push_back(c.rules);
    EXPECT_EQ(sizes, wanted) << c.name;
    EXPECT_EQ(read.result, c.result) << c.name;
  }
}

// A program's key is the path as Vantorel lower-cases it: a lower-casing
// that fails stops the reading rather than give a wrong key.
TEST_F(ReadProgramsTest, AFailedLowerCasingStopsIt) {
  Platform platform = FakePlatform();
  platform.CharLowerBuffW = [](char16_t*, std::uint32_t length) { return length - 1; };
  EXPECT_THROW(ReadWith(WalkOver({Rule(u"C:\\a.exe")}), platform), std::runtime_error);
}

}  // namespace
