/*
 * Reads the language files into two forms for tests: the text as written, and tables keyed by
 * LANGID and string number. CompiledStringTables takes the ID numbers from message_ids.h first,
 * then passes each language file through LangFileText and ParsedRc. LangIdOf turns the LANGUAGE
 * statement into the outer key, and Compiled turns each text into UTF-16. A name that cannot be
 * resolved throws instead of being dropped.
 */
#include "tests/support/string_tables.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace {

// The LANGUAGE statements' names, as winnt.h defines them.
const std::map<std::string, std::uint16_t> kPrimary = {
    {"LANG_CHINESE", 0x04},  {"LANG_DUTCH", 0x13},     {"LANG_ENGLISH", 0x09},
    {"LANG_FRENCH", 0x0C},   {"LANG_GERMAN", 0x07},    {"LANG_ITALIAN", 0x10},
    {"LANG_JAPANESE", 0x11}, {"LANG_KOREAN", 0x12},    {"LANG_POLISH", 0x15},
    {"LANG_PORTUGUESE", 0x16}, {"LANG_RUSSIAN", 0x19}, {"LANG_SPANISH", 0x0A},
    {"LANG_TURKISH", 0x1F}};
// Values repeat because a sublanguage only has meaning together with its primary language.
const std::map<std::string, std::uint16_t> kSub = {
    {"SUBLANG_NEUTRAL", 0x00},
    {"SUBLANG_ENGLISH_US", 0x01},
    {"SUBLANG_PORTUGUESE_BRAZILIAN", 0x01},
    {"SUBLANG_CHINESE_TRADITIONAL", 0x01},
    {"SUBLANG_CHINESE_SIMPLIFIED", 0x02}};

std::uint16_t LangIdOf(const std::string& statement) {
  static const std::regex kNames(R"((\w+)\s*,\s*(\w+))");
  std::smatch match;
  if (!std::regex_match(statement, match, kNames) || kPrimary.count(match[1]) == 0 ||
      kSub.count(match[2]) == 0) {
    throw std::runtime_error("unknown LANGUAGE statement: " + statement);
  }
  constexpr unsigned kSubShift = 10;
  // The sublanguage sits above the low ten bits: LANG_ENGLISH with SUBLANG_ENGLISH_US gives 0x01
  // << 10 | 0x09 = 0x0409.
  return static_cast<std::uint16_t>(kSub.at(match[2]) << kSubShift | kPrimary.at(match[1]));
}

// UTF-16 of the UTF-8 text of a file written by hand.
std::u16string Utf16Of(const std::string& text) {
  std::u16string units;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
    // four.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t n = 1; n < length && at + n < text.size(); ++n) {
      point = point << 6 | (static_cast<unsigned char>(text[at + n]) & 0x3F);
    }
    if (point >= 0x10000) {
      // Beyond 0xFFFF a surrogate pair is needed: U+1F600 leaves 0xF600, which gives 0xD83D and
      // 0xDE00.
      units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(point));
    }
    at += length;
  }
  return units;
}

std::u16string Compiled(const std::string& text) {
  return Utf16Of(std::regex_replace(text, std::regex("\"\""), "\""));
}

}  // namespace

RcTable ParsedRc(const std::string& source) {
  static const std::regex kLanguage(R"(^\s*LANGUAGE\s+(.*?)\s*$)");
  // The text group takes a quote only when doubled, so a lone quote ends the text; the trailing
  // \s* also absorbs the CR that a binary read leaves.
  static const std::regex kEntry(R"re(^\s*(IDS_\w+)\s*,\s*"((?:[^"]|"")*)"\s*$)re");
  RcTable table;
  std::istringstream lines(source);
  std::string line;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, match, kLanguage)) table.language = match[1];
    // emplace keeps the first text when an ID is repeated, whereas a later LANGUAGE line replaces
    // an earlier one.
    if (std::regex_match(line, match, kEntry)) table.texts.emplace(match[1], match[2]);
  }
  return table;
}

// A file that cannot be opened gives an empty string, not an error.
std::string LangFileText(const std::string& name) {
  std::ifstream file(std::string(VANTOREL_LANG_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

const StringTables& CompiledStringTables() {
  // Built on the first call; if that throws, the next call tries again.
  static const StringTables tables = [] {
    std::map<std::string, std::uint32_t> numbers;
    static const std::regex kDefine(R"(#define (IDS_\w+) ([0-9]+))");
    const std::string ids = LangFileText("message_ids.h");
    for (auto it = std::sregex_iterator(ids.begin(), ids.end(), kDefine);
         it != std::sregex_iterator(); ++it) {
      numbers[(*it)[1]] = static_cast<std::uint32_t>(std::stoul((*it)[2]));
    }
    StringTables compiled;
    for (const auto& entry : std::filesystem::directory_iterator(VANTOREL_LANG_DIR)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".rc" || name == "strings.rc") continue;
      const RcTable table = ParsedRc(LangFileText(name));
      // Files with the same LANGID share one table.
      auto& strings = compiled[LangIdOf(table.language)];
      for (const auto& [id, text] : table.texts) {
        if (numbers.count(id) == 0) throw std::runtime_error(name + ": " + id + " has no number");
        strings[numbers.at(id)] = Compiled(text);
      }
    }
    return compiled;
  }();
  return tables;
}
