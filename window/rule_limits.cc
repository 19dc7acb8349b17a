/*
 * Turns a firewall rule's fields into the short text of its row. LimitPhrases takes a mask of
 * limits from RuleLimits and builds the phrases in a fixed order, reading the fields themselves
 * where their values matter. RuleStateText then picks the sentence for the rule's effect and puts
 * at most two of those phrases into it. The wording and the list separator come from Messages, so
 * they follow the user's language.
 */
#include "window/rule_limits.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "firewall/rule_reach.h"
#include "platform/shell_platform.h"

namespace {

constexpr std::int32_t kEveryProfile = kProfileDomain | kProfilePrivate | kProfilePublic;
// Joined is written for exactly two: it takes the front phrase and the one at kPhrasesNamed - 1,
// so a larger number needs a loop there.
constexpr std::size_t kPhrasesNamed = 2;  // a row names this many of a rule's limits
const char16_t kMore[] = u"…";

// The protocols the firewall's console names: IANA's number, the name.
using NamedProtocol = std::pair<std::int32_t, const char16_t*>;
constexpr NamedProtocol kNamedProtocols[] = {
    {0, u"HOPOPT"},       {1, u"ICMPv4"},      {2, u"IGMP"},       {6, u"TCP"},
    {17, u"UDP"},         {41, u"IPv6"},       {43, u"IPv6-Route"}, {44, u"IPv6-Frag"},
    {47, u"GRE"},         {58, u"ICMPv6"},     {59, u"IPv6-NoNxt"}, {60, u"IPv6-Opts"},
    {112, u"VRRP"},       {113, u"PGM"},       {115, u"L2TP"},
};

// One port by its number ("443"), not a list, range or keyword.
bool OnePort(const std::u16string& ports) {
  // all_of is true for an empty string, hence the separate test. "443" passes; "8000-8080" fails
  // at the dash and "80,443" at the comma.
  return !ports.empty() && std::all_of(ports.begin(), ports.end(), [](char16_t unit) {
    return unit >= u'0' && unit <= u'9';
  });
}

// A list of ports up to its second entry, "…" in place of the rest.
std::u16string FirstPorts(const std::u16string& ports) {
  const std::size_t first = ports.find(u',');
  if (first == std::u16string::npos) return ports;
  const std::size_t second = ports.find(u',', first + 1);
  if (second == std::u16string::npos) return ports;
  // The second comma is kept before the ellipsis: in "53,123,5353" it is at index 6, so seven
  // units are taken and the result is "53,123,…". "80,443" has one comma and was returned whole
  // above.
  return ports.substr(0, second + 1) + kMore;
}

// The protocol's phrase, with the remote ports where it has them (set
// *ports_said then).
std::u16string ProtocolPhrase(const Messages& messages, const FirewallRuleSeen& rule,
                              bool* ports_said) {
  // Any protocol with ICMP types named: ICMP of either version.
  const std::u16string name =
      rule.protocol == kRuleProtocolAny ? u"ICMP" : ProtocolName(messages, rule.protocol);
  // *ports_said stays false on this path, so LimitPhrases can still add its general phrase about
  // ports.
  if (rule.protocol == kRuleProtocolAny || MeansAny(rule.remote_ports)) {
    return Text(messages, IDS_LIMIT_PROTOCOL, {name});
  }
  *ports_said = true;
  return Text(messages, OnePort(rule.remote_ports) ? IDS_LIMIT_PORT : IDS_LIMIT_PORTS,
              {name, FirstPorts(rule.remote_ports)});
}

// The phrases of the limits after the protocol and the ports.
void AddOtherPhrases(const Messages& messages, const FirewallRuleSeen& rule, std::uint32_t limits,
                     std::vector<std::u16string>& phrases) {
  if ((limits & kRuleLimitInterfaces) != 0) phrases.push_back(Text(messages, IDS_LIMIT_INTERFACES));
  if ((limits & kRuleLimitService) != 0) {
    // "*" stands for services in general, so there is no name to put in the phrase.
    phrases.push_back(rule.service == u"*" ? Text(messages, IDS_LIMIT_SERVICES)
                                           : Text(messages, IDS_LIMIT_SERVICE, {rule.service}));
  }
  if ((limits & kRuleLimitPackage) != 0) phrases.push_back(Text(messages, IDS_LIMIT_PACKAGE));
  if ((limits & kRuleLimitUsers) != 0) phrases.push_back(Text(messages, IDS_LIMIT_USERS));
  if ((limits & kRuleLimitSecurity) != 0) phrases.push_back(Text(messages, IDS_LIMIT_SECURITY));
}

// The first phrases joined, "…" after them where some are left out.
std::u16string Joined(const Messages& messages, const std::vector<std::u16string>& phrases,
                      bool more) {
  // Needs at least one phrase, as front() on an empty vector is undefined; RuleStateText tests for
  // that before it calls.
  std::u16string text = phrases.front();
  if (phrases.size() >= kPhrasesNamed) {
    text = Text(messages, IDS_LIST_MIDDLE, {text, phrases[kPhrasesNamed - 1]});
  }
  if (more || phrases.size() > kPhrasesNamed) text += kMore;
  return text;
}

}  // namespace

bool MeansAny(const std::u16string& values) { return values.empty() || values == u"*"; }

std::u16string NumberOf(const Messages& messages, std::int32_t value) {
  // Negating in unsigned arithmetic keeps the lowest value from overflowing: -5 becomes 5, and
  // -2147483648 becomes 2147483648, which an int32_t can't hold.
  if (value < 0) return u"-" + Number(messages, 0U - static_cast<std::uint32_t>(value));
  return Number(messages, static_cast<std::uint32_t>(value));
}

const char16_t* KnownProtocolName(std::int32_t protocol) {
  const auto* const named =
      std::find_if(std::begin(kNamedProtocols), std::end(kNamedProtocols),
                   [protocol](const NamedProtocol& known) { return known.first == protocol; });
  // The name is a string literal, so the pointer stays valid for the whole run and the caller
  // frees nothing.
  return named == std::end(kNamedProtocols) ? nullptr : named->second;
}

std::u16string ProtocolName(const Messages& messages, std::int32_t protocol) {
  if (const char16_t* name = KnownProtocolName(protocol)) return name;
  return Text(messages, IDS_PROTOCOL_NUMBER, {NumberOf(messages, protocol)});
}

std::vector<std::u16string> LimitPhrases(const Messages& messages, const FirewallRuleSeen& rule) {
  const std::uint32_t limits = RuleLimits(rule);
  std::vector<std::u16string> phrases;
  if ((limits & kRuleLimitProfiles) != 0) {
    // The profile bits the rule lacks: with domain and private set, the public bit alone is left.
    // The mask is added to IDS_WHERE_NOT_NAMED to choose the text, so those ids must stay
    // consecutive and in the order of the mask's values.
    const auto left_out = static_cast<std::uint32_t>(kEveryProfile & ~rule.profiles);
    phrases.push_back(
        Text(messages, IDS_LIMIT_NOT_WHERE, {Text(messages, IDS_WHERE_NOT_NAMED + left_out)}));
  }
  bool ports_said = false;
  if ((limits & kRuleLimitProtocol) != 0) phrases.push_back(ProtocolPhrase(messages, rule, &ports_said));
  if (!MeansAny(rule.remote_addresses)) {
    phrases.push_back(Text(messages, IDS_LIMIT_REMOTE_ADDRESSES));
  }
  if (!MeansAny(rule.local_addresses)) phrases.push_back(Text(messages, IDS_LIMIT_LOCAL_ADDRESSES));
  // ProtocolPhrase must have run by now, as it sets ports_said. TCP with remote port 443 and any
  // local port is fully told by "only TCP port 443"; with local port 5000 as well, this phrase is
  // still added.
  if ((limits & kRuleLimitPorts) != 0 && !(ports_said && MeansAny(rule.local_ports))) {
    phrases.push_back(Text(messages, IDS_LIMIT_SOME_PORTS));
  }
  AddOtherPhrases(messages, rule, limits, phrases);
  return phrases;
}

std::u16string RuleStateText(const Messages& messages, const ListedRule& rule, bool more) {
  const std::vector<std::u16string> phrases = LimitPhrases(messages, rule.fields);
  switch (rule.effect) {
    case RuleEffect::kBlocks:
      return Text(messages, IDS_STATE_BLOCKED);
    case RuleEffect::kLimited:
      // Joined can't take an empty list, so a limited rule without phrases gets a general
      // sentence, and more has no effect on it.
      if (phrases.empty()) return Text(messages, IDS_STATE_LIMITED);
      return Text(messages, IDS_STATE_LIMITED_BY, {Joined(messages, phrases, more)});
    case RuleEffect::kSwitchedOff:
      break;
  }
  if (phrases.empty()) return Text(messages, IDS_STATE_SWITCHED_OFF);
  return Text(messages, IDS_STATE_SWITCHED_OFF_LIMITED, {Joined(messages, phrases, more)});
}
