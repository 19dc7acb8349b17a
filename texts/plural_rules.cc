#include "texts/plural_rules.h"

#include <algorithm>
#include <array>

namespace {

// The shapes of CLDR's cardinal rules that the shipped languages use.
enum class Rule : std::uint8_t {
  kOneIsOne,        // one: 1 (English, German, Dutch, Turkish)
  kOneIsZeroOrOne,  // one: 0 and 1; many: millions (French, Portuguese)
  kOneMillions,     // one: 1; many: millions (Spanish, Italian)
  kEastSlavic,      // one: 1, 21; few: 2-4, 22; many: 0, 5, 11-14 (Russian)
  kPolish,          // one: 1 only; few: 2-4, 22; many: 0, 5, 11-14, 21
  kNone,            // other only (Japanese, Chinese, Korean)
};

struct LanguageRule {
  std::uint16_t language;  // primary language ID
  Rule rule;
};

constexpr std::array<LanguageRule, 13> kRules = {{
    {0x09, Rule::kOneIsOne},        // English
    {0x07, Rule::kOneIsOne},        // German
    {0x13, Rule::kOneIsOne},        // Dutch
    {0x1F, Rule::kOneIsOne},        // Turkish
    {0x0C, Rule::kOneIsZeroOrOne},  // French
    {0x16, Rule::kOneIsZeroOrOne},  // Portuguese
    {0x0A, Rule::kOneMillions},     // Spanish
    {0x10, Rule::kOneMillions},     // Italian
    {0x19, Rule::kEastSlavic},      // Russian
    {0x15, Rule::kPolish},          // Polish
    {0x11, Rule::kNone},            // Japanese
    {0x04, Rule::kNone},            // Chinese
    {0x12, Rule::kNone},            // Korean
}};

Rule RuleOf(std::uint16_t language) {
  const auto* found = std::find_if(kRules.begin(), kRules.end(), [language](const LanguageRule& entry) {
    return entry.language == language;
  });
  return found == kRules.end() ? Rule::kOneIsOne : found->rule;
}

// CLDR's "many" for French, Spanish, Italian and Portuguese: a whole
// million, as in "1 million de programmes".
bool IsWholeMillion(std::uint64_t count) {
  constexpr std::uint64_t kMillion = 1000000;
  return count != 0 && count % kMillion == 0;
}

}  // namespace

// A language ID and a count differ in type and width; the order is the
// header's.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
PluralForm PluralFormOf(std::uint16_t language, std::uint64_t count) {
  const std::uint64_t last = count % 10;
  const std::uint64_t last_two = count % 100;
  // 11 to 14 take "many" in Russian and Polish whatever their last digit.
  constexpr std::uint64_t kFirstTeen = 11;
  constexpr std::uint64_t kLastTeen = 14;
  const bool teen = last_two >= kFirstTeen && last_two <= kLastTeen;
  switch (RuleOf(language)) {
    case Rule::kOneIsOne:
      return count == 1 ? PluralForm::kOne : PluralForm::kOther;
    case Rule::kOneIsZeroOrOne:
      if (count <= 1) return PluralForm::kOne;
      return IsWholeMillion(count) ? PluralForm::kMany : PluralForm::kOther;
    case Rule::kOneMillions:
      if (count == 1) return PluralForm::kOne;
      return IsWholeMillion(count) ? PluralForm::kMany : PluralForm::kOther;
    case Rule::kEastSlavic:
      if (last == 1 && last_two != kFirstTeen) return PluralForm::kOne;
      if (last >= 2 && last <= 4 && !teen) return PluralForm::kFew;
      return PluralForm::kMany;
    case Rule::kPolish:
      if (count == 1) return PluralForm::kOne;
      if (last >= 2 && last <= 4 && !teen) return PluralForm::kFew;
      return PluralForm::kMany;
    case Rule::kNone:
      break;
  }
  return PluralForm::kOther;
}

std::vector<PluralForm> PluralFormsOf(std::uint16_t language) {
  switch (RuleOf(language)) {
    case Rule::kOneIsOne:
      return {PluralForm::kOne, PluralForm::kOther};
    case Rule::kOneIsZeroOrOne:
    case Rule::kOneMillions:
      return {PluralForm::kOne, PluralForm::kMany, PluralForm::kOther};
    case Rule::kEastSlavic:
    case Rule::kPolish:
      return {PluralForm::kOne, PluralForm::kFew, PluralForm::kMany};
    case Rule::kNone:
      break;
  }
  return {PluralForm::kOther};
}
