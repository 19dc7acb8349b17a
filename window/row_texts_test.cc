#include "window/row_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"

namespace {

TEST(CellsOf, FileNameFolderStateAndDescription) {
  ResetShell();
  const Messages messages = MessagesFor(FakeShellPlatform());
  const StateTexts states = StateTextsOf(messages);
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
      {{u"C:\\a.exe", u"c:\\a.exe", ProgramState::kBlocked, u"MyCorp block a.exe"},
       {u"a.exe", u"C:\\",
        u"Blocked; also blocked by the rule “MyCorp block a.exe”, which Vantorel did not make"}},
      {{u"C:\\a.exe", u"c:\\a.exe", ProgramState::kSwitchedOff, u"MyCorp"},
       {u"a.exe", u"C:\\",
        u"Rule switched off; also blocked by the rule “MyCorp”, which Vantorel did not make"}},
      // The file's description, as it is shown on disk.
      {{u"c:\\apps\\tool.exe", u"c:\\apps\\tool.exe", ProgramState::kBlocked, u"",
        u"C:\\Apps\\Tool.exe", 3, u"Vantorel's tool"},
       {u"Tool.exe", u"C:\\Apps", u"Blocked", u"Vantorel's tool"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CellsOf(messages, states, c.row), c.cells);
}

// A limited or switched-off row says what limits the first of its rules
// in that state, "…" after it where another in that state limits it too;
// a row that a rule blocks, or whose file is gone, says only that.
TEST(CellsOf, WhatLimitsTheRowsRule) {
  ResetShell();
  const Messages messages = MessagesFor(FakeShellPlatform());
  const StateTexts states = StateTextsOf(messages);
  const auto rule = [](RuleEffect effect, std::int32_t profiles, std::int32_t protocol) {
    FirewallRuleSeen fields;
    fields.name = u"Vantorel-a.exe-1";
    fields.application = u"c:\\a.exe";
    fields.enabled = effect != RuleEffect::kSwitchedOff;
    fields.profiles = profiles;
    fields.protocol = protocol;
    return ListedRule{fields.name, fields.application, effect, fields};
  };
  const ListedRule full = rule(RuleEffect::kBlocks, kRuleProfilesAll, kRuleProtocolAny);
  const ListedRule private_only = rule(RuleEffect::kLimited, kProfilePrivate, kRuleProtocolAny);
  const ListedRule udp = rule(RuleEffect::kLimited, kRuleProfilesAll, kRuleProtocolUdp);
  const ListedRule off = rule(RuleEffect::kSwitchedOff, kRuleProfilesAll, kRuleProtocolAny);
  const ListedRule off_tcp = rule(RuleEffect::kSwitchedOff, kRuleProfilesAll, kRuleProtocolTcp);
  const struct {
    const char* name;
    ProgramState state;
    std::vector<ListedRule> rules;
    std::u16string other_rule;
    std::u16string text;
  } cases[] = {
      {"limited", ProgramState::kLimited, {off, private_only}, u"",
       u"Limited: not in the domain and public profiles"},
      {"limited by two rules", ProgramState::kLimited, {udp, off, private_only}, u"",
       u"Limited: only UDP…"},
      {"switched off", ProgramState::kSwitchedOff, {off}, u"", u"Rule switched off"},
      {"switched off, and narrowed", ProgramState::kSwitchedOff, {off_tcp, off}, u"",
       u"Rule switched off, and limited: only TCP…"},
      {"another's rule too", ProgramState::kLimited, {udp}, u"MyCorp",
       u"Limited: only UDP; also blocked by the rule “MyCorp”, which Vantorel did not make"},
      {"blocked", ProgramState::kBlocked, {udp, full}, u"", u"Blocked"},
      {"missing", ProgramState::kMissing, {udp}, u"", u"Program no longer exists"},
  };
  for (const auto& c : cases) {
    ProgramRow row{u"C:\\a.exe", u"c:\\a.exe", c.state, c.other_rule};
    row.rules = c.rules;
    EXPECT_EQ(CellsOf(messages, states, row)[static_cast<std::size_t>(Column::kState)], c.text)
        << c.name;
  }
}

// Where the rules in place have no effect now, "Blocked" says why, and the
// line above the list says where; the other states stay as they are.
TEST(StateTextsOf, BlockedSaysWhenRulesHaveNoEffect) {
  ResetShell();
  const Messages messages = MessagesFor(FakeShellPlatform());
  const LocalRulesPolicy ignored{LocalRulesPolicy::kIgnored, kProfilePublic};
  const LocalRulesPolicy maybe{LocalRulesPolicy::kMaybeIgnored, kProfileDomain};
  const std::u16string kOff =
      u"Windows Defender Firewall is turned off in the active public profile, so these rules "
      u"have no effect there until it is turned on.";
  const std::u16string kIgnored =
      u"Windows ignores these rules: group policy turns off local firewall rules in the active "
      u"public profile.";
  const struct {
    const char* name;
    RulesEffect effect;
    std::u16string blocked;
    std::u16string notice;
  } cases[] = {
      {"in effect", {}, u"Blocked", u""},
      {"firewall off", {LocalRulesPolicy(), kProfilePublic}, u"Blocked, but the firewall is off",
       kOff},
      {"policy ignores", {ignored, 0}, u"Blocked, but group policy ignores local rules", kIgnored},
      {"both", {ignored, kProfilePublic}, u"Blocked, but the firewall is off", kOff + u" " + kIgnored},
      {"policy may ignore", {maybe, 0}, u"Blocked",
       u"Windows may ignore these rules: group policy turns off local firewall rules in the domain "
       u"profile."},
  };
  for (const auto& c : cases) {
    const StateTexts states = StateTextsOf(messages, c.effect);
    EXPECT_EQ(states[static_cast<std::size_t>(ProgramState::kBlocked)], c.blocked) << c.name;
    EXPECT_EQ(states[static_cast<std::size_t>(ProgramState::kLimited)],
              u"Limited: not in every profile, or only some traffic")
        << c.name;
    EXPECT_EQ(EffectNotice(messages, c.effect), c.notice) << c.name;
  }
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
  EXPECT_EQ(CopiedText({{u"a.exe", u"C:\\x y", u"Blocked", u"A tool"}}),
            u"a.exe\tC:\\x y\tBlocked\tA tool\r\n");
  // Empty cells keep their place.
  EXPECT_EQ(CopiedText({{u"a.exe", u"C:\\", u"Blocked", u""},
                        {u"b.exe", u"", u"Rule switched off", u"B"}}),
            u"a.exe\tC:\\\tBlocked\t\r\nb.exe\t\tRule switched off\tB\r\n");
}

}  // namespace
