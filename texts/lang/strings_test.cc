// The string tables of every language against English's: every message
// there, the same insertions, the plural forms the language has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/string_tables.h"
#include "texts/plural_rules.h"

namespace {

// The %1-style insertions of a text, sorted ("%%" is a percent sign).
std::vector<std::string> Insertions(const std::string& text) {
  // Matching %% as a unit keeps %%1 from counting as %1: the search resumes after both percent
  // signs.
  static const std::regex kInsertion(R"(%(%|[1-9][0-9]?))");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kInsertion);
       it != std::sregex_iterator(); ++it) {
    // Group 1 is what follows the percent sign. Repeats are kept, so a text with %1 twice differs
    // from one with it once.
    if ((*it)[1] != "%") found.push_back(it->str());
  }
  // Sorting lets a translation reorder its insertions: "%2 %1" and "%1: %2" both give %1, %2.
  std::sort(found.begin(), found.end());
  return found;
}

// MessageOf strips these suffixes and Faults appends them. A form that PluralFormsOf returns needs
// an entry here, or the at() in Faults throws.
const std::map<PluralForm, std::string> kFormSuffix = {{PluralForm::kOne, "_ONE"},
                                                       {PluralForm::kFew, "_FEW"},
                                                       {PluralForm::kMany, "_MANY"},
                                                       {PluralForm::kOther, "_OTHER"}};

// A plural message's base name, or the name itself.
std::string MessageOf(const std::string& id) {
  // IDS_DONE_ONE gives IDS_DONE. The suffix alone decides, so a message without plural forms must
  // not end in one of these four. An ID that is nothing but a suffix is returned whole, so the
  // base name is never empty.
  for (const auto& [form, suffix] : kFormSuffix) {
    if (id.size() > suffix.size() && id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0) {
      return id.substr(0, id.size() - suffix.size());
    }
  }
  return id;
}

// What is wrong with a translation: each fault in a line of its own, none
// when the table has every message of English's, each with English's
// insertions, plural messages in exactly the language's forms, no text empty.
std::vector<std::string> Faults(const RcTable& english, const RcTable& table, std::uint16_t language) {
  std::vector<std::string> faults;
  std::set<std::string> plural;  // English's plural messages
  std::map<std::string, std::string> english_text;  // by message: its last form's text
  for (const auto& [id, text] : english.texts) {
    // An ID that MessageOf shortens is a plural form; one it returns unchanged is a plain message.
    if (MessageOf(id) != id) plural.insert(MessageOf(id));
    // Later forms overwrite earlier ones, so every plural form of a translation is compared with
    // the same English text. A singular that spells out its number, such as "ein Programm" for "%1
    // program", is therefore a fault.
    english_text[MessageOf(id)] = text;
  }
  std::set<std::string> wanted;
  for (const auto& [message, text] : english_text) {
    if (plural.count(message) == 0) {
      wanted.insert(message);
      continue;
    }
    // The forms come from the language's own rule, not from English's table. For Russian, IDS_DONE
    // becomes _ONE, _FEW and _MANY, although English has _ONE and _OTHER.
    for (const PluralForm form : PluralFormsOf(language)) wanted.insert(message + kFormSuffix.at(form));
  }
  // Each wanted ID yields at most one fault, so an empty text is not also reported for its lost
  // insertions.
  for (const std::string& id : wanted) {
    const auto found = table.texts.find(id);
    if (found == table.texts.end()) {
      faults.push_back(id + " is missing");
    } else if (found->second.empty()) {
      faults.push_back(id + " is empty");
    } else if (Insertions(found->second) != Insertions(english_text[MessageOf(id)])) {
      faults.push_back(id + " has other insertions than English");
    }
  }
  // The other direction: a misspelt ID, or a plural form the language does not use, is in the
  // table but not wanted.
  for (const auto& [id, text] : table.texts) {
    if (wanted.count(id) == 0) faults.push_back(id + " is not a message or form of this language");
  }
  return faults;
}

// One language file with what the test expects of it. The statement is compared as text, so its
// spelling and spacing must match what ParsedRc returns.
struct Language {
  const char* file;
  const char* statement;   // its LANGUAGE statement
  std::uint16_t primary;   // primary language ID, for the plural rule
};

// English is listed too, so its own plural forms and empty texts are checked. Both Chinese files
// have 0x04 because the primary language ID does not tell them apart; their statements do.
const std::vector<Language> kLanguages = {
    {"en.rc", "LANG_ENGLISH, SUBLANG_ENGLISH_US", 0x09},
    {"de.rc", "LANG_GERMAN, SUBLANG_NEUTRAL", 0x07},
    {"fr.rc", "LANG_FRENCH, SUBLANG_NEUTRAL", 0x0C},
    {"es.rc", "LANG_SPANISH, SUBLANG_NEUTRAL", 0x0A},
    {"it.rc", "LANG_ITALIAN, SUBLANG_NEUTRAL", 0x10},
    {"pt-BR.rc", "LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN", 0x16},
    {"nl.rc", "LANG_DUTCH, SUBLANG_NEUTRAL", 0x13},
    {"pl.rc", "LANG_POLISH, SUBLANG_NEUTRAL", 0x15},
    {"ru.rc", "LANG_RUSSIAN, SUBLANG_NEUTRAL", 0x19},
    {"tr.rc", "LANG_TURKISH, SUBLANG_NEUTRAL", 0x1F},
    {"ja.rc", "LANG_JAPANESE, SUBLANG_NEUTRAL", 0x11},
    {"zh-CN.rc", "LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED", 0x04},
    {"zh-TW.rc", "LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL", 0x04},
    {"ko.rc", "LANG_KOREAN, SUBLANG_NEUTRAL", 0x12},
};

// Compares each language file with English's table, then checks that every ID English uses has a
// number of its own in message_ids.h.
TEST(StringTablesTest, EveryLanguageHasEveryMessage) {
  const RcTable english = ParsedRc(LangFileText("en.rc"));
  // Without this, an English table that parsed to nothing would leave no message to look for and
  // no number to check.
  ASSERT_FALSE(english.texts.empty());
  const std::string included = LangFileText("strings.rc");
  const std::string ids = LangFileText("message_ids.h");
  for (const Language& language : kLanguages) {
    const RcTable table = ParsedRc(LangFileText(language.file));
    EXPECT_EQ(table.language, language.statement) << language.file;
    EXPECT_NE(included.find(std::string("#include \"") + language.file + "\""), std::string::npos)
        << language.file << " is not compiled in";
    for (const std::string& fault : Faults(english, table, language.primary)) {
      ADD_FAILURE() << language.file << ": " << fault;
    }
  }
  std::set<std::string> numbers;
  for (const auto& [id, text] : english.texts) {
    std::smatch match;
    // The space after the ID and the line end after the digits make the match exact: IDS_DONE
    // cannot match the line of IDS_DONE_ONE. A define with anything after its number is not found.
    const std::regex defined("#define " + id + " ([0-9]+)\n");
    // Stops the test here, because the next line reads the number from match.
    ASSERT_TRUE(std::regex_search(ids, match, defined)) << id << " has no number";
    // insert reports false when the number is already in the set, which is how two IDs sharing one
    // are found.
    EXPECT_TRUE(numbers.insert(match[1]).second) << id << " shares its number";
  }
}

// The check itself, on small tables: it names what a translation lacks.
TEST(StringTablesTest, FaultsNameWhatATranslationLacks) {
  const RcTable english = ParsedRc(
      "  IDS_LABEL, \"Block\"\n"
      "  IDS_DONE_ONE, \"%1 program was blocked.\"\n"
      "  IDS_DONE_OTHER, \"%1 programs were blocked.\"\n"
      "  IDS_NAMED, \"%1: %2\"\n");
  struct Case {
    const char* name;
    std::string table;
    std::uint16_t language;
    std::vector<std::string> faults;
  };
  // The second table also swaps %1 and %2 in IDS_NAMED and expects no fault for it. The Russian
  // one lacks two forms and has a surplus one, so it exercises both loops of Faults.
  const std::vector<Case> cases = {
      {"German, complete", "IDS_LABEL, \"Blockieren\"\nIDS_DONE_ONE, \"%1 Programm\"\n"
                           "IDS_DONE_OTHER, \"%1 Programme\"\nIDS_NAMED, \"%1: %2\"\n",
       0x07, {}},
      {"a message missing", "IDS_DONE_ONE, \"%1\"\nIDS_DONE_OTHER, \"%1\"\nIDS_NAMED, \"%2 %1\"\n",
       0x07, {"IDS_LABEL is missing"}},
      {"an insertion lost and one added",
       "IDS_LABEL, \"%1\"\nIDS_DONE_ONE, \"ein Programm\"\nIDS_DONE_OTHER, \"%1\"\n"
       "IDS_NAMED, \"%1: %2\"\n",
       0x07,
       {"IDS_DONE_ONE has other insertions than English",
        "IDS_LABEL has other insertions than English"}},
      {"Russian without its few and many", "IDS_LABEL, \"x\"\nIDS_DONE_ONE, \"%1\"\n"
                                           "IDS_DONE_OTHER, \"%1\"\nIDS_NAMED, \"%1 %2\"\n",
       0x19,
       {"IDS_DONE_FEW is missing", "IDS_DONE_MANY is missing",
        "IDS_DONE_OTHER is not a message or form of this language"}},
      {"Japanese with one form only", "IDS_LABEL, \"x\"\nIDS_DONE_OTHER, \"%1\"\n"
                                      "IDS_NAMED, \"%1 %2\"\n",
       0x11, {}},
      {"an empty text", "IDS_LABEL, \"\"\nIDS_DONE_ONE, \"%1\"\nIDS_DONE_OTHER, \"%1\"\n"
                        "IDS_NAMED, \"%1%2\"\n",
       0x07, {"IDS_LABEL is empty"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> faults = Faults(english, ParsedRc(c.table), c.language);
    // Faults puts surplus IDs after the wanted ones, so the result is sorted before comparing. The
    // expected lists above must be written in sorted order too.
    std::sort(faults.begin(), faults.end());
    EXPECT_EQ(faults, c.faults) << c.name;
  }
}

}  // namespace
