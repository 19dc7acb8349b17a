#include "texts/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"

namespace {

constexpr std::uint16_t kEnglish = 0x0409;
constexpr std::uint16_t kGerman = 0x0407;
constexpr std::uint16_t kFrench = 0x040C;
constexpr std::uint16_t kPolish = 0x0415;
constexpr std::uint16_t kRussian = 0x0419;
constexpr std::uint16_t kJapanese = 0x0411;
constexpr std::uint16_t kGreek = 0x0408;  // no table of its own

// The real string tables, the user's UI language set; Russian, Polish and
// French get the forms of one message of their own here, so that their
// plural rules show whatever their files hold.
Messages In(std::uint16_t language) {
  ResetShell();
  Shell().ui_language = language;
  auto& russian = Shell().string_tables[0x0019];
  russian[IDS_BLOCKED_ONE] = u"%1 программа";
  russian[IDS_BLOCKED_FEW] = u"%1 программы";
  russian[IDS_BLOCKED_MANY] = u"%1 программ";
  russian.erase(IDS_SKIPPED_ONE);
  russian.erase(IDS_SKIPPED_FEW);
  russian.erase(IDS_SKIPPED_MANY);
  auto& polish = Shell().string_tables[0x0015];
  polish[IDS_BLOCKED_ONE] = u"%1 program";
  polish[IDS_BLOCKED_FEW] = u"%1 programy";
  polish[IDS_BLOCKED_MANY] = u"%1 programów";
  auto& french = Shell().string_tables[0x000C];
  french[IDS_BLOCKED_ONE] = u"%1 programme";
  french[IDS_BLOCKED_MANY] = u"%1 de programmes";
  french[IDS_BLOCKED_OTHER] = u"%1 programmes";
  return MessagesFor(FakeShellPlatform());
}

// Each count in the form its language takes, numbers as the locale writes
// them where it can (a '.' grouping here), plain digits where it cannot.
TEST(Messages, PluralFormsByLanguage) {
  const struct {
    std::uint16_t language;
    std::uint64_t count;
    std::u16string text;
  } cases[] = {
      {kEnglish, 0, u"Network access was blocked for 0 programs: a.exe."},
      {kEnglish, 1, u"Network access was blocked for 1 program: a.exe."},
      {kEnglish, 21, u"Network access was blocked for 21 programs: a.exe."},
      {kGerman, 1, u"Der Netzwerkzugriff wurde für 1 Programm blockiert: a.exe."},
      {kGerman, 2, u"Der Netzwerkzugriff wurde für 2 Programme blockiert: a.exe."},
      {kGerman, 1000, u"Der Netzwerkzugriff wurde für 1.000 Programme blockiert: a.exe."},
      {kRussian, 1, u"1 программа"},
      {kRussian, 2, u"2 программы"},
      {kRussian, 5, u"5 программ"},
      {kRussian, 11, u"11 программ"},
      {kRussian, 21, u"21 программа"},
      {kRussian, 22, u"22 программы"},
      {kRussian, 25, u"25 программ"},
      {kRussian, 0, u"0 программ"},
      {kPolish, 1, u"1 program"},
      {kPolish, 21, u"21 programów"},
      {kPolish, 22, u"22 programy"},
      {kPolish, 1000, u"1.000 programów"},
      {kFrench, 0, u"0 programme"},
      {kFrench, 1, u"1 programme"},
      {kFrench, 2, u"2 programmes"},
      {kFrench, 1000000, u"1.000.000 de programmes"},
      {kJapanese, 1, u"1 個のプログラムのネットワーク アクセスをブロックしました: a.exe。"},
      {kJapanese, 2, u"2 個のプログラムのネットワーク アクセスをブロックしました: a.exe。"},
      {kGreek, 1, u"Network access was blocked for 1 program: a.exe."},
      {kGreek, 2, u"Network access was blocked for 2 programs: a.exe."},
  };
  for (const auto& c : cases) {
    const Messages messages = In(c.language);
    Shell().thousands_separator = u".";
    EXPECT_EQ(CountText(messages, IDS_BLOCKED_ONE, c.count, {u"a.exe"}), c.text)
        << std::hex << c.language << std::dec << ", " << c.count;
  }
  const Messages german = In(kGerman);  // GetNumberFormatEx fails
  EXPECT_EQ(CountText(german, IDS_BLOCKED_ONE, 1000, {u"a.exe"}),
            u"Der Netzwerkzugriff wurde für 1000 Programme blockiert: a.exe.");
}

// A string a language lacks comes from English, in English's plural form
// for the count; the language's other strings stay its own.
TEST(Messages, AMissingStringFallsBackToEnglish) {
  Messages german = In(kGerman);
  Shell().string_tables[0x0007].erase(IDS_NONE_BLOCKED);
  EXPECT_EQ(Text(german, IDS_NONE_BLOCKED), u"No program was blocked.");
  EXPECT_EQ(Text(german, IDS_NONE_RESTORED),
            u"Der Netzwerkzugriff wurde für kein Programm wiederhergestellt.");
  // Russian has no IDS_SKIPPED_* here: 21 is "one" in Russian, "other" in English.
  const Messages russian = In(kRussian);
  EXPECT_EQ(CountText(russian, IDS_SKIPPED_ONE, 21), u"Skipped 21 items:");
  EXPECT_EQ(CountText(russian, IDS_SKIPPED_ONE, 1), u"Skipped 1 item:");
}

// Which table answers for a UI language: the language, its neutral
// table, Chinese by script, else English.
TEST(Messages, TableOfTheUiLanguage) {
  const struct {
    std::uint16_t language;
    std::u16string label;
  } cases[] = {
      {kEnglish, u"Block network access"},
      {0x0809, u"Block network access"},              // en-GB
      {kGerman, u"Netzwerkzugriff blockieren"},
      {0x0C07, u"Netzwerkzugriff blockieren"},        // de-AT
      {kJapanese, u"ネットワーク アクセスをブロック"},
      {0x0C04, u"封鎖網路存取"},                      // zh-HK: Traditional
      {0x1004, u"阻止网络访问"},                      // zh-SG: Simplified
      {0x0816, u"Block network access"},              // pt-PT: the table is pt-BR only
      {0x0416, u"Bloquear o acesso à rede"},            // pt-BR
      {kGreek, u"Block network access"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(In(c.language), IDS_MENU_BLOCK), c.label) << std::hex << c.language;
  }
}

// Texts with their insertions; a module without tables answers nothing
// (the fault box then has its own English text).
TEST(Messages, InsertionsAndNoTables) {
  const Messages english = In(kEnglish);
  EXPECT_EQ(Text(english, IDS_NAMED_REASON, {u"a.exe", u"this file does not exist."}),
            u"a.exe: this file does not exist.");
  EXPECT_EQ(Text(english, IDS_ADD_FAILED, {u"0xC0000005"}).substr(0, 48),
            u"netsh could not add the rule (exit code 0xC00000");
  EXPECT_EQ(CountText(english, IDS_AND_MORE_NAMED_ONE, 4, {u"k, l, m and n"}),
            u"and 4 more: k, l, m and n.");
  EXPECT_EQ(Text(english, IDS_SENTENCES, {u"One.", u"Two."}), u"One. Two.");
  Shell().string_tables.clear();
  EXPECT_EQ(Text(english, IDS_FAULT), u"");
  EXPECT_EQ(CountText(english, IDS_BLOCKED_ONE, 2), u"");
}

}  // namespace
