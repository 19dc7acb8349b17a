/*
 * Checks the Properties box at two levels: the list of lines RuleFieldLines makes of one rule, and
 * the whole text PropertiesText makes of a row. Rules start from SeenRule, which narrows nothing,
 * and are changed field by field; Listed pairs one with an effect, and MessagesIn gives the texts
 * of a language after resetting the shared fake shell. Whole results are compared, so a line too
 * many, a lost blank line or a changed order fails.
 */
#include "window/rule_properties.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"
#include "tests/support/seen_rule.h"

namespace {

const std::u16string kName = u"Vantorel-tool.exe-c179f4e03976c7d16a344db0dba428c2";

ListedRule Listed(const FirewallRuleSeen& rule, RuleEffect effect) {
  // The name and application are copied from the rule itself, so the entry and its fields agree.
  // The effect is the caller's to choose; it isn't worked out from the fields.
  return ListedRule{rule.name, rule.application, effect, rule};
}

Messages MessagesIn(std::uint16_t language) {
  ResetShell();
  Shell().ui_language = language;
  return MessagesFor(FakeShellPlatform());
}

// Each field that narrows a rule has its line, with its value as the
// firewall gives it; the profiles' line is there whenever the rule applies
// somewhere.
TEST(RuleFieldLines, OneLineForEachFieldThatNarrows) {
  const Messages messages = MessagesIn(0x0409);
  FirewallRuleSeen full = SeenRule(kName, u"c:\\apps\\tool.exe");
  // The baseline: a rule that narrows nothing still has its line of profiles, and no other.
  EXPECT_EQ(RuleFieldLines(messages, full),
            std::vector<std::u16string>{u"Applies in the domain, private and public profiles"});

  FirewallRuleSeen every = full;
  every.profiles = kProfilePrivate | kProfilePublic;
  every.protocol = 58;
  every.icmp_types = u"128:*";
  // Ports beside ICMPv6 are no realistic pair, but each line depends on its own field, so both are
  // expected.
  every.remote_ports = u"1-2";
  every.local_ports = u"5000";
  every.remote_addresses = u"10.0.0.0/8,LocalSubnet";
  every.local_addresses = u"192.168.1.2";
  every.interface_types = u"Wireless";
  // Two named interfaces after a type show that the values are joined in order on one line.
  every.interfaces = {u"Ethernet 2", u"Wi-Fi"};
  every.service = u"wuauserv";
  every.package = u"S-1-15-2-1";
  every.local_user_owner = u"S-1-5-21-1-2-3-1001";
  every.local_user_authorized = u"O:LSD:(A;;CC;;;S-1-5-21-1-2-3-1001)";
  // remote_user_authorized, which comes between the two in the join, stays empty, so this also
  // checks that a gap adds no separator.
  every.remote_machine_authorized = u"O:LSD:(A;;CC;;;WD)";
  every.secure_flags = 2;
  // The extra parentheses around the expected vector keep the commas in its braces from being read
  // as further macro arguments.
  EXPECT_EQ(RuleFieldLines(messages, every),
            (std::vector<std::u16string>{
                u"Applies in the private and public profiles",
                u"Protocol: ICMPv6",
                u"ICMP types and codes: 128:*",
                u"Remote ports: 1-2",
                u"Local ports: 5000",
                u"Remote addresses: 10.0.0.0/8,LocalSubnet",
                u"Local addresses: 192.168.1.2",
                u"Interfaces: Wireless, Ethernet 2, Wi-Fi",
                u"Service: wuauserv",
                u"App package: S-1-15-2-1, S-1-5-21-1-2-3-1001",
                u"Authorized users and computers: O:LSD:(A;;CC;;;S-1-5-21-1-2-3-1001), "
                u"O:LSD:(A;;CC;;;WD)",
                u"Only connections secured by IPsec (SecureFlags 2)",
            }));

  // No profile: no line of where it applies; "ALL" is every interface; a
  // protocol without a name by its number; services only.
  FirewallRuleSeen odd = full;
  odd.profiles = 0;
  // "ALL" in capitals and no named interface leave the joined text empty, so there is no line of
  // interfaces.
  odd.interface_types = u"ALL";
  odd.protocol = 132;
  odd.service = u"*";
  EXPECT_EQ(RuleFieldLines(messages, odd),
            (std::vector<std::u16string>{u"Protocol: 132", u"Services only"}));
}

// The program, each of its rules (a paragraph each: name, what it does,
// its fields), and another's rule that blocks it too.
TEST(PropertiesText, EveryRuleOfTheProgram) {
  const Messages messages = MessagesIn(0x0409);
  FirewallRuleSeen port = SeenRule(kName, u"c:\\apps\\tool.exe");
  port.protocol = kRuleProtocolTcp;
  port.remote_ports = u"443";
  // Spelled unlike the row's path on purpose of the comparison: the box takes its path from the
  // row, and this one must not appear in the text.
  FirewallRuleSeen off = SeenRule(kName, u"C:/Apps/TOOL.EXE");
  off.enabled = false;
  off.profiles = kProfilePublic;
  // The fourth value is the other rule's name, the last paragraph of the box; the fifth is the
  // path as shown, which wins over the first.
  ProgramRow row{u"c:\\apps\\tool.exe", u"c:\\apps\\tool.exe", ProgramState::kLimited,
                 u"MyCorp block tool.exe", u"C:\\Apps\\Tool.exe"};
  // The order here is the order of the paragraphs.
  row.rules = {Listed(port, RuleEffect::kLimited), Listed(off, RuleEffect::kSwitchedOff)};
  // The second rule tells its profiles twice, from both sides: the state line names the two left
  // out, the field line the one it applies in.
  EXPECT_EQ(PropertiesText(messages, row),
            u"C:\\Apps\\Tool.exe\n"
            u"\n"
            u"Rule: " + kName + u"\n"
            u"Limited: only TCP port 443\n"
            u"Applies in the domain, private and public profiles\n"
            u"Protocol: TCP\n"
            u"Remote ports: 443\n"
            u"\n"
            u"Rule: " + kName + u"\n"
            u"Rule switched off, and limited: not in the domain and private profiles\n"
            u"Applies in the public profile\n"
            u"\n"
            u"Also blocked by the rule “MyCorp block tool.exe”, which Vantorel did not make.");

  // A rule that blocks fully, for a program shown as its rule names it.
  ProgramRow blocked{u"D:\\x.exe", u"d:\\x.exe", ProgramState::kBlocked};
  blocked.rules = {Listed(SeenRule(kName, u"D:\\x.exe"), RuleEffect::kBlocks)};
  EXPECT_EQ(PropertiesText(messages, blocked),
            u"D:\\x.exe\n\nRule: " + kName +
                u"\nBlocked\nApplies in the domain, private and public profiles");
}

TEST(PropertiesText, InTheUsersLanguage) {
  FirewallRuleSeen rule = SeenRule(kName, u"c:\\apps\\tool.exe");
  rule.profiles = kProfilePrivate;
  rule.protocol = kRuleProtocolUdp;
  // Without a fifth value the shown path is empty, so the first is used. The row holds no
  // translated text and serves both languages.
  ProgramRow row{u"c:\\apps\\tool.exe", u"c:\\apps\\tool.exe", ProgramState::kLimited, u"MyCorp"};
  row.rules = {Listed(rule, RuleEffect::kLimited)};
  const struct {
    std::uint16_t language;
    std::u16string text;
  } cases[] = {
      {0x0407, u"c:\\apps\\tool.exe\n\nRegel: " + kName +
                   u"\nEingeschränkt: nicht in den Domänen- und öffentlichen Profilen, nur UDP\n"
                   u"Gilt im privaten Profil\nProtokoll: UDP\n\n"
                   u"Auch durch die Regel „MyCorp“ blockiert, die nicht von Vantorel stammt."},
      {0x0411, u"c:\\apps\\tool.exe\n\nルール: " + kName +
                   u"\n制限付き: ドメイン プロファイルとパブリック プロファイルを除く、UDP のみ\n"
                   u"適用先: プライベート プロファイル\nプロトコル: UDP\n\n"
                   u"Vantorel が作成していない規則「MyCorp」によってもブロックされています。"},
  };
  // MessagesIn runs anew for each case, so the language of one doesn't carry over to the next.
  for (const auto& c : cases) EXPECT_EQ(PropertiesText(MessagesIn(c.language), row), c.text);
}

}  // namespace
