#include "window/file_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kEnglishUs = 0x0409;
constexpr std::uint16_t kEnglishUk = 0x0809;
constexpr std::uint16_t kGerman = 0x0407;
constexpr std::uint16_t kGermanAustria = 0x0C07;
constexpr std::uint16_t kGermanNeutral = 0x0007;
constexpr std::uint16_t kFrench = 0x040C;
constexpr std::uint16_t kChineseTaiwan = 0x0404;
constexpr std::uint16_t kChinesePrc = 0x0804;
constexpr std::uint16_t kChineseHongKong = 0x0C04;
constexpr std::uint16_t kNeutral = 0x0000;
constexpr std::uint16_t kUnicode = 0x04B0;
constexpr std::uint16_t kLatin1 = 0x04E4;

VersionTranslation In(std::uint16_t language, const std::u16string& description,
                      std::uint16_t code_page = kUnicode) {
  return VersionTranslation{language, code_page, description};
}

TEST(DescriptionFor, TakesTheTranslationThatBestFitsTheUiLanguage) {
  const struct {
    const char* name;
    std::vector<VersionTranslation> translations;
    std::uint16_t ui;
    std::u16string shown;
  } cases[] = {
      {"the one listed", {In(kEnglishUs, u"Tool")}, kGerman, u"Tool"},
      {"the user's own", {In(kEnglishUs, u"Tool"), In(kGerman, u"Werkzeug")}, kGerman,
       u"Werkzeug"},
      {"the user's own, listed first", {In(kGerman, u"Werkzeug"), In(kEnglishUs, u"Tool")},
       kEnglishUs, u"Tool"},
      // Austrian German takes German's: the same primary language.
      {"the primary language's",
       {In(kFrench, u"Outil"), In(kGerman, u"Werkzeug")}, kGermanAustria, u"Werkzeug"},
      // The language's table (for every variant) before another variant.
      {"the table's before another variant",
       {In(kGerman, u"Werkzeug (DE)"), In(kGermanNeutral, u"Werkzeug")}, kGermanAustria,
       u"Werkzeug"},
      {"the exact one before the primary language's",
       {In(kEnglishUk, u"Tool (UK)"), In(kEnglishUs, u"Tool (US)")}, kEnglishUs, u"Tool (US)"},
      // Chinese by script: Hong Kong reads Traditional.
      {"Chinese by its script",
       {In(kChinesePrc, u"工具"), In(kChineseTaiwan, u"工具程式")}, kChineseHongKong, u"工具程式"},
      {"Chinese of the other script before another language",
       {In(kEnglishUs, u"Tool"), In(kChinesePrc, u"工具")}, kChineseHongKong, u"工具"},
      // No fit: the first listed, not English.
      {"none fits: the first", {In(kFrench, u"Outil"), In(kEnglishUs, u"Tool")}, kGerman,
       u"Outil"},
      {"neutral listed first", {In(kNeutral, u"Neutral"), In(kFrench, u"Outil")}, kGerman,
       u"Neutral"},
      // The code page does not matter; two of one language: the first.
      {"two of the language", {In(kGerman, u"Eins", kLatin1), In(kGerman, u"Zwei")}, kGerman,
       u"Eins"},
      // A translation without a text is passed over.
      {"the fitting one has none", {In(kEnglishUs, u"Tool"), In(kGerman, u"")}, kGerman, u"Tool"},
      {"the first has none", {In(kFrench, u" "), In(kEnglishUs, u"Tool")}, kGerman, u"Tool"},
      {"none has one", {In(kFrench, u""), In(kGerman, u"\t ")}, kGerman, u""},
      {"none listed", {}, kGerman, u""},
      // A UI language of no language: the first.
      {"no UI language", {In(kFrench, u"Outil"), In(kEnglishUs, u"Tool")}, kNeutral, u"Outil"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescriptionFor(c.translations, c.ui), c.shown) << c.name;
  }
}

TEST(DescriptionFor, ShowsTheTextOnOneLineAndCutToItsMost) {
  const struct {
    const char* name;
    std::u16string description;
    std::u16string shown;
  } cases[] = {
      {"as it is", u"Vantorel's tool", u"Vantorel's tool"},
      {"blanks at the ends", u"  Tool  ", u"Tool"},
      // A tab or a line break would split the copied row.
      {"tabs and line breaks", u"Tool\tfor\r\nall", u"Tool for  all"},
      {"other control characters", u"\x01Tool\x7F", u"Tool"},
      {"outside Latin", u" 説明 ", u"説明"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DescriptionFor({In(kEnglishUs, c.description)}, kEnglishUs), c.shown) << c.name;
  }
  // A long text is cut, never inside a surrogate pair, nor ending in a blank.
  const std::u16string long_text(kMostDescriptionUnits + 40, u'x');
  EXPECT_EQ(DescriptionFor({In(kEnglishUs, long_text)}, kEnglishUs),
            std::u16string(kMostDescriptionUnits, u'x'));
  std::u16string pair_at_cut(kMostDescriptionUnits - 1, u'x');
  pair_at_cut += u"\U0001F600 more";
  EXPECT_EQ(DescriptionFor({In(kEnglishUs, pair_at_cut)}, kEnglishUs),
            std::u16string(kMostDescriptionUnits - 1, u'x'));
  std::u16string blank_at_cut(kMostDescriptionUnits - 2, u'x');
  blank_at_cut += u"  more";
  EXPECT_EQ(DescriptionFor({In(kEnglishUs, blank_at_cut)}, kEnglishUs),
            std::u16string(kMostDescriptionUnits - 2, u'x'));
}

}  // namespace
