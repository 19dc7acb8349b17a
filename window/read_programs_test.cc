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
  const std::size_t separator = program.find_last_of(u'\\');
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
// order, each with its key.
TEST_F(ReadProgramsTest, KeepsVantorelsRules) {
  AddProgram(u"C:\\Tools\\App.exe");
  AddProgram(u"C:\\b.exe");
  const ListedRule other{u"Vantorel-Updater", u"C:\\Tools\\App.exe", RuleEffect::kBlocks};
  const ListedRule windows{u"Core Networking - DNS (UDP-Out)", u"C:\\b.exe", RuleEffect::kBlocks};
  const Read read = ReadWith(WalkOver({other, Rule(u"C:\\Tools\\App.exe"), windows,
                                       Rule(u"C:\\b.exe", RuleEffect::kSwitchedOff)}));
  const std::vector<FoundProgram> found = All(read);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].rule.program, u"C:\\Tools\\App.exe");
  EXPECT_EQ(found[0].key, u"c:\\tools\\app.exe");
  EXPECT_EQ(found[0].rule.effect, RuleEffect::kBlocks);
  EXPECT_FALSE(found[0].missing);
  EXPECT_EQ(found[1].rule.program, u"C:\\b.exe");
  EXPECT_EQ(found[1].rule.effect, RuleEffect::kSwitchedOff);
  EXPECT_EQ(read.result, 0);
}

// Whether each program (by key) ended up missing: a later batch may say so.
std::map<std::u16string, bool> Missing(const Read& read) {
  std::map<std::u16string, bool> missing;
  for (const FoundProgram& found : All(read)) missing[found.key] = missing[found.key] || found.missing;
  return missing;
}

// A program is missing only when Windows says its file or folder does not
// exist; a file alone in its folder is looked at once, however many rules
// name it.
TEST_F(ReadProgramsTest, MissingOnlyWhenWindowsSaysSo) {
  constexpr std::uint32_t kAccessDenied = 5;
  constexpr std::uint32_t kBadNetPath = 53;
  const auto unreadable = [](std::uint32_t error) {
    FakeItem item;
    item.attributes = kInvalidFileAttributes;
    item.error = error;
    return item;
  };
  AddProgram(u"C:\\a\\here.exe");
  Items().files[u"C:\\locked\\x.exe"] = unreadable(kAccessDenied);
  Items().files[u"\\\\server\\share\\x.exe"] = unreadable(kBadNetPath);
  Items().files[u"C:\\gone\\x.exe"] = unreadable(kErrorPathNotFound);
  const struct {
    std::u16string program;
    bool missing;
  } cases[] = {
      {u"C:\\a\\here.exe", false},
      {u"C:\\b\\deleted.exe", true},         // ERROR_FILE_NOT_FOUND
      {u"C:\\gone\\x.exe", true},            // ERROR_PATH_NOT_FOUND
      {u"C:\\locked\\x.exe", false},         // access denied: cannot tell
      {u"\\\\server\\share\\x.exe", false},  // the network: cannot tell
      {u"app.exe", false},                    // not absolute: not looked at
  };
  std::vector<ListedRule> rules;
  for (const auto& c : cases) rules.push_back(Rule(c.program));
  rules.push_back(Rule(u"C:\\B\\DELETED.exe", RuleEffect::kLimited));
  const Read read = ReadWith(WalkOver(rules));
  const std::map<std::u16string, bool> missing = Missing(read);
  ASSERT_EQ(missing.size(), std::size(cases));
  for (const auto& c : cases) {
    std::u16string key = c.program;
    for (char16_t& unit : key) unit = unit >= u'A' && unit <= u'Z' ? unit - u'A' + u'a' : unit;
    EXPECT_EQ(missing.at(key), c.missing) << std::string(key.begin(), key.end());
  }
  // The walk's rules first, as they came; then the programs gone.
  ASSERT_EQ(read.batches.size(), 2u);
  EXPECT_EQ(read.batches[0].size(), rules.size());
  EXPECT_EQ(read.batches[1].size(), 2u);
  std::vector<std::u16string> looked = Items().looked_at;
  std::sort(looked.begin(), looked.end());
  const std::vector<std::u16string> expected_looks = {
      u"C:\\a\\here.exe", u"C:\\b\\deleted.exe", u"C:\\gone\\x.exe", u"C:\\locked\\x.exe",
      u"\\\\server\\share\\x.exe"};
  EXPECT_EQ(looked, expected_looks);
}

// A folder that holds several programs is listed once, its names compared
// lower-cased; a folder that is gone takes its programs with it; one that
// cannot be listed has its files looked at one by one.
TEST_F(ReadProgramsTest, FoldersOfSeveralProgramsAreListed) {
  AddFolder(u"c:\\apps");
  AddProgram(u"c:\\apps\\One.exe");
  AddProgram(u"c:\\apps\\TWO.EXE");
  AddFolder(u"c:\\apps\\three.exe");  // a folder of that name: the name is there
  AddFolder(u"c:\\denied");
  Items().files[u"c:\\denied"].list_error = 5;  // access denied
  AddProgram(u"c:\\denied\\a.exe");
  const Read read = ReadWith(WalkOver({Rule(u"c:\\apps\\one.exe"), Rule(u"c:\\apps\\two.exe"),
                                       Rule(u"c:\\apps\\three.exe"), Rule(u"c:\\apps\\four.exe"),
                                       Rule(u"c:\\gone\\a.exe"), Rule(u"c:\\gone\\b.exe"),
                                       Rule(u"c:\\denied\\a.exe"), Rule(u"c:\\denied\\b.exe")}));
  const std::map<std::u16string, bool> expected = {
      {u"c:\\apps\\one.exe", false}, {u"c:\\apps\\two.exe", false},
      {u"c:\\apps\\three.exe", false}, {u"c:\\apps\\four.exe", true},
      {u"c:\\gone\\a.exe", true},      {u"c:\\gone\\b.exe", true},
      {u"c:\\denied\\a.exe", false},   {u"c:\\denied\\b.exe", true}};
  EXPECT_EQ(Missing(read), expected);
  const std::vector<std::string> calls = {"FindFirstFileExW", "FindFirstFileExW",
                                          "GetFileAttributesW", "GetFileAttributesW",
                                          "FindFirstFileExW"};
  EXPECT_EQ(Items().calls, calls);  // folders by their lower-cased paths: apps, denied, gone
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
    EXPECT_EQ(sizes, c.sizes) << c.name;
    EXPECT_EQ(read.result, c.result) << c.name;
    EXPECT_EQ(All(read).size(), c.rules) << c.name;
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
