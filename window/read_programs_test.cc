#include "window/read_programs.h"

#include <gtest/gtest.h>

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

// A program is missing only when Windows says its file or folder does not
// exist; its file is looked at once, however many rules name it.
TEST_F(ReadProgramsTest, MissingOnlyWhenWindowsSaysSo) {
  constexpr std::uint32_t kAccessDenied = 5;
  constexpr std::uint32_t kBadNetPath = 53;
  AddProgram(u"C:\\here.exe");
  const auto unreadable = [](std::uint32_t error) {
    FakeItem item;
    item.attributes = kInvalidFileAttributes;
    item.error = error;
    return item;
  };
  Items().files[u"C:\\locked\\x.exe"] = unreadable(kAccessDenied);
  Items().files[u"\\\\server\\share\\x.exe"] = unreadable(kBadNetPath);
  Items().files[u"C:\\gone\\x.exe"] = unreadable(kErrorPathNotFound);
  const struct {
    std::u16string program;
    bool missing;
  } cases[] = {
      {u"C:\\here.exe", false},
      {u"C:\\deleted.exe", true},               // ERROR_FILE_NOT_FOUND
      {u"C:\\gone\\x.exe", true},               // ERROR_PATH_NOT_FOUND
      {u"C:\\locked\\x.exe", false},            // access denied: cannot tell
      {u"\\\\server\\share\\x.exe", false},     // the network: cannot tell
      {u"app.exe", false},                      // not absolute: not looked at
  };
  std::vector<ListedRule> rules;
  for (const auto& c : cases) rules.push_back(Rule(c.program));
  rules.push_back(Rule(u"C:\\DELETED.exe", RuleEffect::kLimited));
  const std::vector<FoundProgram> found = All(ReadWith(WalkOver(rules)));
  ASSERT_EQ(found.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(found[i].missing, cases[i].missing) << std::string(cases[i].program.begin(),
                                                                 cases[i].program.end());
  }
  EXPECT_TRUE(found.back().missing);
  const std::vector<std::u16string> expected_looks = {u"C:\\here.exe", u"C:\\deleted.exe",
                                                      u"C:\\gone\\x.exe", u"C:\\locked\\x.exe",
                                                      u"\\\\server\\share\\x.exe"};
  EXPECT_EQ(Items().looked_at, expected_looks);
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
    std::vector<ListedRule> rules;
    for (std::size_t i = 0; i < c.rules; ++i) {
      rules.push_back(Rule(u"C:\\p\\" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                           std::u16string(i / 26 + 1, u'x') + u".exe"));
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
