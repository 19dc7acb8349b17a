#include "window/file_description.h"

#include <algorithm>
#include <numeric>

#include "texts/ui_language.h"

namespace {

// How well a translation's language fits the user's: lower fits better.
enum class Fit : std::uint8_t { kSame, kTable, kPrimary, kOther };

Fit FitOf(std::uint16_t language, std::uint16_t ui_language) {
  if (language == ui_language) return Fit::kSame;
  // The second language tried is the table's (the primary language's, or
  // for Chinese the script's), unless it is the English all fall back to.
  const std::vector<std::uint16_t> tried = LanguagesToTry(ui_language);
  if (tried.size() > 1 && tried[1] != kEnglishUs && language == tried[1]) return Fit::kTable;
  if (PrimaryLanguage(ui_language) != 0 && PrimaryLanguage(language) == PrimaryLanguage(ui_language)) {
    return Fit::kPrimary;
  }
  return Fit::kOther;
}

bool IsHighSurrogate(char16_t unit) {
  constexpr char16_t kFirstHigh = 0xD800;
  constexpr char16_t kLastHigh = 0xDBFF;
  return unit >= kFirstHigh && unit <= kLastHigh;
}

// The text on one line, without blanks at its ends, cut to its most.
std::u16string Tidied(const std::u16string& text) {
  constexpr char16_t kFirstPrintable = 0x20;
  constexpr char16_t kDelete = 0x7F;
  std::u16string tidy(text);
  std::replace_if(
      tidy.begin(), tidy.end(),
      [](char16_t unit) { return unit < kFirstPrintable || unit == kDelete; }, u' ');
  const std::size_t first = tidy.find_first_not_of(u' ');
  if (first == std::u16string::npos) return std::u16string();
  tidy = tidy.substr(first, tidy.find_last_not_of(u' ') + 1 - first);
  if (tidy.size() > kMostDescriptionUnits) {
    std::size_t end = kMostDescriptionUnits;
    if (IsHighSurrogate(tidy[end - 1])) --end;
    tidy.resize(end);
    tidy.resize(tidy.find_last_not_of(u' ') + 1);
  }
  return tidy;
}

}  // namespace

std::u16string DescriptionFor(const std::vector<VersionTranslation>& translations,
                              std::uint16_t ui_language) {
  std::vector<std::u16string> texts(translations.size());
  std::transform(translations.begin(), translations.end(), texts.begin(),
                 [](const VersionTranslation& translation) { return Tidied(translation.description); });
  // The best fit among those with a text; the first listed of equals.
  std::vector<std::size_t> listed(translations.size());
  std::iota(listed.begin(), listed.end(), std::size_t{0});
  const auto before = [&](std::size_t a, std::size_t b) {
    if (texts[a].empty() != texts[b].empty()) return texts[b].empty();
    return FitOf(translations[a].language, ui_language) <
           FitOf(translations[b].language, ui_language);
  };
  const auto best = std::min_element(listed.begin(), listed.end(), before);
  return best == listed.end() ? std::u16string() : texts[*best];
}
