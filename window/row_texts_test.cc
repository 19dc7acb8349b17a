#include "window/row_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"

namespace {

TEST(CellsOf, FileNameFolderAndState) {
  ResetShell();
  const StateTexts states = StateTextsOf(MessagesFor(FakeShellPlatform()));
  const struct {
    ProgramRow row;
    RowCells cells;
  } cases[] = {
      {{u"C:\\Program Files\\App\\app.exe", u"c:\\program files\\app\\app.exe",
        ProgramState::kBlocked},
       {u"app.exe", u"C:\\Program Files\\App", u"Blocked"}},
      {{u"C:\\x.exe", u"c:\\x.exe", ProgramState::kSwitchedOff},
       {u"x.exe", u"C:\\", u"Rule switched off"}},
      {{u"D:\\y\\y.exe", u"d:\\y\\y.exe", ProgramState::kLimited},
       {u"y.exe", u"D:\\y", u"Limited: not in every profile, or only some traffic"}},
      {{u"E:\\z.exe", u"e:\\z.exe", ProgramState::kMissing},
       {u"z.exe", u"E:\\", u"Program no longer exists"}},
      {{u"F:\\z.exe", u"f:\\z.exe", ProgramState::kUnavailable},
       {u"z.exe", u"F:\\", u"Drive or share not available"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CellsOf(states, c.row), c.cells);
}

TEST(StateTextsOf, InTheUsersLanguage) {
  const struct {
    std::uint16_t language;
    StateTexts texts;
  } cases[] = {
      {0x0407,
       {u"Blockiert",
        u"Eingeschränkt: nicht in jedem Profil oder nur für einen Teil des Datenverkehrs",
        u"Regel deaktiviert", u"Laufwerk oder Freigabe nicht verfügbar",
        u"Programm existiert nicht mehr"}},
      {0x0411,
       {u"ブロック済み", u"制限付き: 一部のプロファイルまたは一部の通信のみ", u"ルールが無効",
        u"ドライブまたは共有が利用できません", u"プログラムが存在しません"}},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().ui_language = c.language;
    EXPECT_EQ(StateTextsOf(MessagesFor(FakeShellPlatform())), c.texts);
  }
}

TEST(CopiedText, RowsTabSeparatedOnePerLine) {
  EXPECT_EQ(CopiedText({}), u"");
  EXPECT_EQ(CopiedText({{u"a.exe", u"C:\\x y", u"Blocked"}}), u"a.exe\tC:\\x y\tBlocked\r\n");
  EXPECT_EQ(CopiedText({{u"a.exe", u"C:\\", u"Blocked"}, {u"b.exe", u"", u"Rule switched off"}}),
            u"a.exe\tC:\\\tBlocked\r\nb.exe\t\tRule switched off\r\n");
}

}  // namespace
