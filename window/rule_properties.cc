/*
 * Builds the text of the Properties box for one program's row. PropertiesText writes the path,
 * then a paragraph for each rule: its name, the sentence from RuleStateText and the lines from
 * RuleFieldLines, and last the other rule that blocks the program, if any. Where the row's
 * sentence shortens or generalises, the field lines give whole values, and fields that narrow
 * nothing are left out. Their order is fixed by the order of the calls.
 */
#include "window/rule_properties.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "platform/shell_platform.h"
#include "window/rule_limits.h"

namespace {

// Masks off other bits, so that the sum with IDS_WHERE_NOT_NAMED in RuleFieldLines stays among the
// texts for these three profiles.
constexpr std::int32_t kEveryProfile = kProfileDomain | kProfilePrivate | kProfilePublic;

// "All" in any case: the interface types that mean every one.
bool AllKeyword(const std::u16string& text) {
  static const char16_t kAll[] = u"all";
  // std::size counts the literal's terminating null, hence the minus one: the text must be three
  // units long.
  if (text.size() != std::size(kAll) - 1) return false;
  for (std::size_t n = 0; n < text.size(); ++n) {
    // Folds ASCII letters only, whatever the locale, so "ALL" and "All" both match.
    const char16_t unit = text[n] >= u'A' && text[n] <= u'Z'
                              ? static_cast<char16_t>(text[n] - u'A' + u'a')
                              : text[n];
    if (unit != kAll[n]) return false;
  }
  return true;
}

// The values that are given, joined as the language joins a list's items.
std::u16string JoinedValues(const Messages& messages,
                            std::initializer_list<const std::u16string*> values) {
  std::u16string joined;
  for (const std::u16string* value : values) {
    if (value->empty()) continue;
    // Joins from the left: for a, b and c the text made of a and b becomes the first item of the
    // next join. Empty values were skipped, so no stray separator appears.
    joined = joined.empty() ? *value : Text(messages, IDS_LIST_MIDDLE, {joined, *value});
  }
  return joined;
}

void AddLine(const Messages& messages, std::uint32_t id, const std::u16string& value,
             std::vector<std::u16string>& lines) {
  lines.push_back(Text(messages, id, {value}));
}

// The interfaces' line: the types other than "All", then the named ones.
std::u16string InterfacesOf(const Messages& messages, const FirewallRuleSeen& rule) {
  std::u16string joined =
      rule.interface_types.empty() || AllKeyword(rule.interface_types) ? u"" : rule.interface_types;
  for (const std::u16string& name : rule.interfaces) {
    // Passing joined's own address is fine: JoinedValues builds its result in a string of its own,
    // and joined is assigned after it returns. "Wireless" and then "Ethernet 2" give "Wireless,
    // Ethernet 2".
    joined = JoinedValues(messages, {&joined, &name});
  }
  return joined;
}

// The lines of the protocol, its ICMP types and the ports.
void AddTrafficLines(const Messages& messages, const FirewallRuleSeen& rule,
                     std::vector<std::u16string>& lines) {
  if (rule.protocol != kRuleProtocolAny) {
    const char16_t* name = KnownProtocolName(rule.protocol);
    // A bare number, not ProtocolName's phrase, because the line's label already says protocol:
    // "Protocol: 132".
    AddLine(messages, IDS_PROPS_PROTOCOL,
            name != nullptr ? std::u16string(name) : NumberOf(messages, rule.protocol), lines);
  }
  if (!MeansAny(rule.icmp_types)) AddLine(messages, IDS_PROPS_ICMP_TYPES, rule.icmp_types, lines);
  if (!MeansAny(rule.remote_ports)) AddLine(messages, IDS_PROPS_REMOTE_PORTS, rule.remote_ports, lines);
  if (!MeansAny(rule.local_ports)) AddLine(messages, IDS_PROPS_LOCAL_PORTS, rule.local_ports, lines);
}

// The lines of whom and what else the rule is held to.
void AddHolderLines(const Messages& messages, const FirewallRuleSeen& rule,
                    std::vector<std::u16string>& lines) {
  // Tested before the check for empty, since "*" is not empty and would otherwise be shown as a
  // service's name.
  if (rule.service == u"*") {
    lines.push_back(Text(messages, IDS_PROPS_SERVICES));
  } else if (!rule.service.empty()) {
    AddLine(messages, IDS_PROPS_SERVICE, rule.service, lines);
  }
  // Either field may be given without the other; they share one line, which is dropped when both
  // are empty.
  const std::u16string package = JoinedValues(messages, {&rule.package, &rule.local_user_owner});
  if (!package.empty()) AddLine(messages, IDS_PROPS_PACKAGE, package, lines);
  const std::u16string users =
      JoinedValues(messages, {&rule.local_user_authorized, &rule.remote_user_authorized,
                              &rule.remote_machine_authorized});
  if (!users.empty()) AddLine(messages, IDS_PROPS_USERS, users, lines);
  if (rule.secure_flags != 0) {
    AddLine(messages, IDS_PROPS_SECURITY, NumberOf(messages, rule.secure_flags), lines);
  }
}

}  // namespace

std::vector<std::u16string> RuleFieldLines(const Messages& messages, const FirewallRuleSeen& rule) {
  std::vector<std::u16string> lines;
  // These are the profiles the rule has, while LimitPhrases picks from the same run of texts by
  // those it lacks. Zero means none and gets no line.
  const auto profiles = static_cast<std::uint32_t>(rule.profiles & kEveryProfile);
  if (profiles != 0) {
    AddLine(messages, IDS_PROPS_WHERE, Text(messages, IDS_WHERE_NOT_NAMED + profiles), lines);
  }
  AddTrafficLines(messages, rule, lines);
  if (!MeansAny(rule.remote_addresses)) {
    AddLine(messages, IDS_PROPS_REMOTE_ADDRESSES, rule.remote_addresses, lines);
  }
  if (!MeansAny(rule.local_addresses)) {
    AddLine(messages, IDS_PROPS_LOCAL_ADDRESSES, rule.local_addresses, lines);
  }
  const std::u16string interfaces = InterfacesOf(messages, rule);
  if (!interfaces.empty()) AddLine(messages, IDS_PROPS_INTERFACES, interfaces, lines);
  AddHolderLines(messages, rule, lines);
  return lines;
}

std::u16string PropertiesText(const Messages& messages, const ProgramRow& row) {
  // Falls back to the program's own path when the row has no separate spelling to show.
  std::u16string text = row.shown.empty() ? row.program : row.shown;
  for (const ListedRule& rule : row.rules) {
    // Line breaks go before a piece, never after it, so the text has no trailing newline whichever
    // part comes last.
    text += u"\n\n" + Text(messages, IDS_PROPS_RULE, {rule.name});
    // more is left false: the program's other rules have paragraphs of their own here, so an
    // ellipsis stands just for what this rule's sentence leaves out.
    text += u'\n' + RuleStateText(messages, rule);
    for (const std::u16string& line : RuleFieldLines(messages, rule.fields)) text += u'\n' + line;
  }
  if (!row.other_rule.empty()) {
    text += u"\n\n" + Text(messages, IDS_PROPS_OTHER_RULE, {row.other_rule});
  }
  return text;
}
