// Which of the companion's string tables speak for a user's UI language.
#ifndef VANTOREL_TEXTS_UI_LANGUAGE_H_
#define VANTOREL_TEXTS_UI_LANGUAGE_H_

#include <cstdint>
#include <vector>

constexpr std::uint16_t kEnglishUs = 0x0409;  // MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)

// The primary language of a LANGID: its low ten bits.
std::uint16_t PrimaryLanguage(std::uint16_t language);

// The LANGIDs whose tables are tried for each string, in order, as Windows'
// resource loader falls back: the UI language itself, then its primary
// language with SUBLANG_NEUTRAL, then English (United States). Chinese
// goes by script instead: Hong Kong, Macao and zh-Hant to Traditional
// (Taiwan), Singapore and zh-Hans to Simplified (PRC). No LANGID appears
// twice.
std::vector<std::uint16_t> LanguagesToTry(std::uint16_t ui_language);

#endif  // VANTOREL_TEXTS_UI_LANGUAGE_H_
