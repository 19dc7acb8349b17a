/*
 * Checks the plural form chosen for a count in three ways: against a hand-written table for each
 * language, at the hundreds and thousands where Russian and Polish part, and by comparing the
 * forms a sweep of counts reaches with those PluralFormsOf declares. Table rows match their counts
 * by position, so a change to kCounts needs the same change in each row.
 */
#include "texts/plural_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Short names keep a table row on one line; kT is kOther, since kO is already kOne.
constexpr PluralForm kO = PluralForm::kOne;
constexpr PluralForm kF = PluralForm::kFew;
constexpr PluralForm kM = PluralForm::kMany;
constexpr PluralForm kT = PluralForm::kOther;

// 11 and 12 against 21 and 22 separate the teens from other numbers with the same last digit, 111
// does so above a hundred, and 1000000 reaches the whole-million form.
const std::vector<std::uint64_t> kCounts = {0, 1, 2, 5, 11, 12, 21, 22, 25, 111, 1000, 1000000};

struct LanguageCase {
  const char* name;
  std::uint16_t language;
  std::vector<PluralForm> forms;  // one per count of kCounts
};

TEST(PluralRulesTest, FormsFollowCldrForEachLanguage) {
  const std::vector<LanguageCase> cases = {
      // counts:    0   1   2   5   11  12  21  22  25  111 1000 1000000
      {"English", 0x09, {kT, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT}},
      {"German", 0x07, {kT, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT}},
      {"Dutch", 0x13, {kT, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT}},
      {"Turkish", 0x1F, {kT, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT}},
      {"French", 0x0C, {kO, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kM}},
      {"Portuguese", 0x16, {kO, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kM}},
      {"Spanish", 0x0A, {kT, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kM}},
      {"Italian", 0x10, {kT, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kM}},
      {"Russian", 0x19, {kM, kO, kF, kM, kM, kM, kO, kF, kM, kM, kM, kM}},
      {"Polish", 0x15, {kM, kO, kF, kM, kM, kM, kM, kF, kM, kM, kM, kM}},
      {"Japanese", 0x11, {kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT}},
      {"Chinese", 0x04, {kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT}},
      {"Korean", 0x12, {kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT}},
      {"a language without a rule (Greek)", 0x08,
       {kT, kO, kT, kT, kT, kT, kT, kT, kT, kT, kT, kT}},
  };
  for (const LanguageCase& c : cases) {
    // The index runs over kCounts, so a row with fewer than 12 forms would be read past its end.
    for (std::size_t i = 0; i < kCounts.size(); ++i) {
      EXPECT_EQ(PluralFormOf(c.language, kCounts[i]), c.forms[i])
          << c.name << ", count " << kCounts[i];
    }
  }
}

TEST(PluralRulesTest, RussianAndPolishSplitTheTeensAndHundreds) {
  // 112-114 are "many", 102-104 and 1002 "few", 101 "one" in Russian only.
  const std::vector<std::uint64_t> counts = {101, 102, 104, 112, 114, 1002, 1021};
  // 1021 ends in 21, which is "one" in Russian; in Polish only the count 1 itself is, so 101 and
  // 1021 are "many" there.
  const std::vector<PluralForm> russian = {kO, kF, kF, kM, kM, kF, kO};
  const std::vector<PluralForm> polish = {kM, kF, kF, kM, kM, kF, kM};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(PluralFormOf(0x19, counts[i]), russian[i]) << counts[i];
    EXPECT_EQ(PluralFormOf(0x15, counts[i]), polish[i]) << counts[i];
  }
}

// The forms a language declares are exactly those its counts reach, so a
// translation that gives every declared form covers every count.
TEST(PluralRulesTest, DeclaredFormsAreTheFormsCountsReach) {
  for (const std::uint16_t language :
       {0x09, 0x07, 0x13, 0x1F, 0x0C, 0x16, 0x0A, 0x10, 0x19, 0x15, 0x11, 0x04, 0x12}) {
    std::vector<PluralForm> reached;
    // 0 to 300 covers each pair of last two digits, which is what the Russian and Polish rules go
    // by.
    for (std::uint64_t count = 0; count <= 300; ++count) {
      reached.push_back(PluralFormOf(language, count));
    }
    // Steps of 1000 land on 1000000, 2000000 and 3000000; without them French, Portuguese, Spanish
    // and Italian would never reach kMany.
    for (std::uint64_t count = 1000; count <= 3000000; count += 1000) {
      reached.push_back(PluralFormOf(language, count));
    }
    // std::unique drops only neighbouring duplicates, so the sort must come first; it also gives
    // the enum order in which PluralFormsOf lists its forms.
    std::sort(reached.begin(), reached.end());
    reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
    EXPECT_EQ(reached, PluralFormsOf(language)) << "language " << language;
  }
}

}  // namespace
