/*
 * Checks the row text of a rule, from its fields to the finished sentence, and the naming of
 * protocols. Listed builds a rule that starts with nothing narrowed, applies a test's change and
 * pairs it with an effect; MessagesIn supplies the texts of one language through the fake shell.
 * The expected strings are whole sentences, so a change in wording, phrase order or separator
 * shows up here. The shell is shared state, which MessagesIn resets before it sets the language.
 */
#include "window/rule_limits.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/fake_shell_platform.h"
#include "tests/support/seen_rule.h"

namespace {

using Change = std::function<void(FirewallRuleSeen&)>;

// netsh's "add rule ... dir=out action=block program=..." as the firewall
// reads it back, changed; listed as it would be.
ListedRule Listed(const Change& change, RuleEffect effect = RuleEffect::kLimited) {
  FirewallRuleSeen rule = SeenRule(u"Vantorel-tool.exe-c179f4e03976c7d16a344db0dba428c2",
                                   u"c:\\apps\\tool.exe");
  change(rule);
  // Done after change has run, so the rule ends up disabled whatever the change set. RuleStateText
  // itself goes by the effect, not by this field.
  if (effect == RuleEffect::kSwitchedOff) rule.enabled = false;
  return ListedRule{rule.name, rule.application, effect, rule};
}

Messages MessagesIn(std::uint16_t language) {
  // The reset comes first, as the language set next would otherwise be at risk of being wiped with
  // the rest of the fake's state.
  ResetShell();
  Shell().ui_language = language;
  return MessagesFor(FakeShellPlatform());
}

// What a limited or switched-off row says of its rule: what it leaves out
// or keeps to, the first two limits where there are more.
TEST(RuleStateText, SaysWhatLimitsTheRule) {
  const Messages messages = MessagesIn(0x0409);
  // A case's change touches just the fields it is about; the others keep SeenRule's values, which
  // give no phrase. The last case, with no change at all, relies on that to reach the general
  // sentence.
  const struct {
    const char* name;
    Change change;
    RuleEffect effect;
    std::u16string text;
  } cases[] = {
      {"one profile left out", [](FirewallRuleSeen& r) { r.profiles = kProfileDomain | kProfilePrivate; },
       RuleEffect::kLimited, u"Limited: not in the public profile"},
      {"two profiles left out", [](FirewallRuleSeen& r) { r.profiles = kProfilePrivate; },
       RuleEffect::kLimited, u"Limited: not in the domain and public profiles"},
      {"no profile", [](FirewallRuleSeen& r) { r.profiles = 0; }, RuleEffect::kLimited,
       u"Limited: not in the domain, private and public profiles"},
      {"TCP port 443",
       [](FirewallRuleSeen& r) {
         r.protocol = kRuleProtocolTcp;
         r.remote_ports = u"443";
       },
       RuleEffect::kLimited, u"Limited: only TCP port 443"},
      {"UDP, any port", [](FirewallRuleSeen& r) { r.protocol = kRuleProtocolUdp; },
       RuleEffect::kLimited, u"Limited: only UDP"},
      {"a range of ports",
       [](FirewallRuleSeen& r) {
         r.protocol = kRuleProtocolTcp;
         // The dash makes OnePort false, so the plural "ports" is chosen although there is a
         // single entry.
         r.remote_ports = u"8000-8080";
       },
       RuleEffect::kLimited, u"Limited: only TCP ports 8000-8080"},
      {"a long list of ports, cut after two",
       [](FirewallRuleSeen& r) {
         r.protocol = kRuleProtocolUdp;
         // Two commas: the text is cut after the second. This ellipsis belongs to the port list,
         // not to the count of phrases, which is one here.
         r.remote_ports = u"53,123,5353";
       },
       RuleEffect::kLimited, u"Limited: only UDP ports 53,123,…"},
      {"local ports only",
       [](FirewallRuleSeen& r) {
         r.protocol = kRuleProtocolTcp;
         // The remote ports are any, so the protocol's phrase leaves ports out and the local port
         // brings a second, general phrase.
         r.local_ports = u"5000";
       },
       RuleEffect::kLimited, u"Limited: only TCP, only some ports"},
      {"a protocol without a name", [](FirewallRuleSeen& r) { r.protocol = 132; },
       RuleEffect::kLimited, u"Limited: only protocol 132"},
      {"ICMPv6 types", [](FirewallRuleSeen& r) {
         r.protocol = 58;
         // The types get no words of their own in the row; the protocol's phrase is all that is
         // said. RuleFieldLines is where their value appears.
         r.icmp_types = u"128:*";
       },
       RuleEffect::kLimited, u"Limited: only ICMPv6"},
      {"remote addresses", [](FirewallRuleSeen& r) { r.remote_addresses = u"10.0.0.0/8"; },
       RuleEffect::kLimited, u"Limited: only some remote addresses"},
      {"local addresses", [](FirewallRuleSeen& r) { r.local_addresses = u"192.168.1.2"; },
       RuleEffect::kLimited, u"Limited: only some local addresses"},
      {"an interface type", [](FirewallRuleSeen& r) { r.interface_types = u"Wireless"; },
       RuleEffect::kLimited, u"Limited: only some network interfaces"},
      {"a service", [](FirewallRuleSeen& r) { r.service = u"wuauserv"; }, RuleEffect::kLimited,
       u"Limited: only the service wuauserv"},
      {"services only", [](FirewallRuleSeen& r) { r.service = u"*"; }, RuleEffect::kLimited,
       u"Limited: only services"},
      {"a package's owner", [](FirewallRuleSeen& r) { r.local_user_owner = u"S-1-5-21-1-2-3-1001"; },
       RuleEffect::kLimited, u"Limited: only one app package"},
      {"remote machines", [](FirewallRuleSeen& r) { r.remote_machine_authorized = u"O:LSD:(A;;CC;;;WD)"; },
       RuleEffect::kLimited, u"Limited: only some users or computers"},
      {"security", [](FirewallRuleSeen& r) { r.secure_flags = 1; }, RuleEffect::kLimited,
       u"Limited: only connections secured by IPsec"},
      {"two limits",
       [](FirewallRuleSeen& r) {
         // Exactly two phrases fit, so no ellipsis follows.
         r.profiles = kProfileDomain | kProfilePrivate;
         r.remote_addresses = u"LocalSubnet";
       },
       RuleEffect::kLimited, u"Limited: not in the public profile, only some remote addresses"},
      {"several limits: the first two",
       [](FirewallRuleSeen& r) {
         // Four phrases result: profiles, protocol with its port, remote addresses and services.
         // The first two are shown and the ellipsis stands for the other two.
         r.profiles = kProfilePublic;
         r.protocol = kRuleProtocolTcp;
         r.remote_ports = u"443";
         r.remote_addresses = u"10.0.0.0/8";
         r.service = u"*";
       },
       RuleEffect::kLimited, u"Limited: not in the domain and private profiles, only TCP port 443…"},
      {"switched off", [](FirewallRuleSeen&) {}, RuleEffect::kSwitchedOff, u"Rule switched off"},
      {"switched off and narrowed",
       [](FirewallRuleSeen& r) {
         r.protocol = kRuleProtocolTcp;
         // One comma means two entries, which FirstPorts returns uncut.
         r.remote_ports = u"80,443";
       },
       RuleEffect::kSwitchedOff, u"Rule switched off, and limited: only TCP ports 80,443"},
      {"blocks", [](FirewallRuleSeen&) {}, RuleEffect::kBlocks, u"Blocked"},
      {"limited, with no field read", [](FirewallRuleSeen&) {}, RuleEffect::kLimited,
       u"Limited: not in every profile, or only some traffic"},
  };
  for (const auto& c : cases) {
    // The case's name is printed on failure, since all cases share this one line.
    EXPECT_EQ(RuleStateText(messages, Listed(c.change, c.effect)), c.text) << c.name;
  }
}

// Other rules that limit the program too: "…" after what the first says.
TEST(RuleStateText, MoreRulesAddAnEllipsis) {
  const Messages messages = MessagesIn(0x0409);
  const ListedRule udp = Listed([](FirewallRuleSeen& r) { r.protocol = kRuleProtocolUdp; });
  // The rule has a single phrase, so the ellipsis here comes from more alone.
  EXPECT_EQ(RuleStateText(messages, udp, true), u"Limited: only UDP…");
  const ListedRule off = Listed([](FirewallRuleSeen&) {}, RuleEffect::kSwitchedOff);
  // Without phrases there is nothing for an ellipsis to follow, so more is ignored.
  EXPECT_EQ(RuleStateText(messages, off, true), u"Rule switched off");
}

TEST(RuleStateText, InTheUsersLanguage) {
  // Three phrases (profiles, protocol with port, remote addresses), so the ellipsis is tested in
  // both languages. The rules hold no translated text and can be built once, outside the loop.
  const ListedRule limited = Listed([](FirewallRuleSeen& r) {
    r.profiles = kProfileDomain | kProfilePrivate;
    r.protocol = kRuleProtocolTcp;
    r.remote_ports = u"443";
    r.remote_addresses = u"10.0.0.0/8";
  });
  // Two profiles are left out but they make one phrase, so no ellipsis is expected.
  const ListedRule off = Listed([](FirewallRuleSeen& r) { r.profiles = kProfilePrivate; },
                                RuleEffect::kSwitchedOff);
  const struct {
    std::uint16_t language;
    std::u16string limited;
    std::u16string off;
  } cases[] = {
      {0x0407, u"Eingeschränkt: nicht im öffentlichen Profil, nur TCP-Port 443…",
       u"Regel deaktiviert und eingeschränkt: nicht in den Domänen- und öffentlichen Profilen"},
      {0x0411, u"制限付き: パブリック プロファイルを除く、TCP ポート 443 のみ…",
       u"ルールが無効、制限付き: ドメイン プロファイルとパブリック プロファイルを除く"},
  };
  for (const auto& c : cases) {
    // The messages are made anew for each language, as MessagesIn reads it from the fake shell at
    // that point.
    const Messages messages = MessagesIn(c.language);
    EXPECT_EQ(RuleStateText(messages, limited), c.limited);
    EXPECT_EQ(RuleStateText(messages, off), c.off);
  }
}

TEST(ProtocolName, NamedAsTheConsoleNamesThem) {
  const Messages messages = MessagesIn(0x0409);
  EXPECT_EQ(ProtocolName(messages, kRuleProtocolTcp), u"TCP");
  EXPECT_EQ(ProtocolName(messages, 1), u"ICMPv4");
  EXPECT_EQ(ProtocolName(messages, 47), u"GRE");
  // Zero is a protocol with a name of its own, not a sign that none was given.
  EXPECT_EQ(ProtocolName(messages, 0), u"HOPOPT");
  // A number outside the table: KnownProtocolName gives null and ProtocolName falls back to a
  // phrase with the number.
  EXPECT_EQ(ProtocolName(messages, 255), u"protocol 255");
  EXPECT_EQ(KnownProtocolName(255), nullptr);
}

}  // namespace
