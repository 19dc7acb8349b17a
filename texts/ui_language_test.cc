/*
 * Checks LanguagesToTry against a table of LANGIDs and the exact lists expected for them.
 */
#include "texts/ui_language.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The tables are tagged as texts/lang/*.rc tags them: most languages
// SUBLANG_NEUTRAL, English en-US, Portuguese pt-BR only, Chinese zh-CN and
// zh-TW.
TEST(UiLanguage, LanguagesToTry) {
  // en-US, zh-CN and zh-TW get two entries because one candidate repeats an earlier one; the two
  // values with a zero primary language get English alone.
  const struct {
    const char* name;
    std::uint16_t ui;
    std::vector<std::uint16_t> tried;
  } cases[] = {
      {"en-US", 0x0409, {0x0409, 0x0009}},
      {"en-GB", 0x0809, {0x0809, 0x0009, 0x0409}},
      {"de-DE", 0x0407, {0x0407, 0x0007, 0x0409}},
      {"de-AT", 0x0C07, {0x0C07, 0x0007, 0x0409}},
      {"ja-JP", 0x0411, {0x0411, 0x0011, 0x0409}},
      {"pt-BR", 0x0416, {0x0416, 0x0016, 0x0409}},
      {"pt-PT: English, the table is Brazil's", 0x0816, {0x0816, 0x0016, 0x0409}},
      {"zh-CN", 0x0804, {0x0804, 0x0409}},
      {"zh-TW", 0x0404, {0x0404, 0x0409}},
      {"zh-HK", 0x0C04, {0x0C04, 0x0404, 0x0409}},
      {"zh-MO", 0x1404, {0x1404, 0x0404, 0x0409}},
      {"zh-Hant", 0x7C04, {0x7C04, 0x0404, 0x0409}},
      {"zh-SG", 0x1004, {0x1004, 0x0804, 0x0409}},
      {"zh-Hans", 0x0004, {0x0004, 0x0804, 0x0409}},
      {"neutral", 0x0000, {0x0409}},
      {"user default", 0x0400, {0x0409}},
      {"el-GR", 0x0408, {0x0408, 0x0008, 0x0409}},
  };
  // Vector equality covers length and order, so a duplicate or a swapped fallback fails, and the
  // name tells which row did.
  for (const auto& c : cases) EXPECT_EQ(LanguagesToTry(c.ui), c.tried) << c.name;
}

}  // namespace
