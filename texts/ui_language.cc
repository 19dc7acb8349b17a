/*
 * Builds the ordered list of LANGIDs whose string tables are tried for a UI language.
 * LanguagesToTry appends each candidate through Add, which drops repeats, and takes the second
 * candidate from ChineseTable or from the primary language.
 */
#include "texts/ui_language.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kPrimaryMask = 0x3FF;
constexpr std::uint16_t kChinese = 0x04;               // LANG_CHINESE
constexpr std::uint16_t kChineseTaiwan = 0x0404;       // zh-TW: the Traditional table
constexpr std::uint16_t kChinesePrc = 0x0804;          // zh-CN: the Simplified table
constexpr std::uint16_t kChineseHongKong = 0x0C04;
constexpr std::uint16_t kChineseMacao = 0x1404;
constexpr std::uint16_t kChineseTraditional = 0x7C04;  // zh-Hant

// The Chinese table of the language's script.
std::uint16_t ChineseTable(std::uint16_t language) {
  const bool traditional = language == kChineseHongKong || language == kChineseMacao ||
                           language == kChineseTraditional || language == kChineseTaiwan;
  return traditional ? kChineseTaiwan : kChinesePrc;
}

void Add(std::vector<std::uint16_t>& languages, std::uint16_t language) {
  if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
    languages.push_back(language);
  }
}

}  // namespace

std::uint16_t PrimaryLanguage(std::uint16_t language) { return language & kPrimaryMask; }

std::vector<std::uint16_t> LanguagesToTry(std::uint16_t ui_language) {
  std::vector<std::uint16_t> languages;
  const std::uint16_t primary = PrimaryLanguage(ui_language);
  // Low ten bits of zero name no language: 0x0400 & 0x3FF is 0, so only English is tried.
  if (primary != 0) {
    Add(languages, ui_language);
    Add(languages, primary == kChinese ? ChineseTable(ui_language) : primary);
  }
  // For 0x0409 this adds nothing, so the list stays 0x0409, 0x0009 with English (United States)
  // first.
  Add(languages, kEnglishUs);
  return languages;
}
