// What narrows one of Vantorel's rules, in the few words its row has room
// for: the profiles it leaves out, the protocol and ports it keeps to, the
// addresses, interfaces, services, packages, users or security it needs.
#ifndef VANTOREL_WINDOW_RULE_LIMITS_H_
#define VANTOREL_WINDOW_RULE_LIMITS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/firewall_rule_seen.h"
#include "texts/messages.h"
#include "window/program_rows.h"

// Whether a field's list of addresses, ports or ICMP types is any: empty
// (none apply, or none given) or "*".
bool MeansAny(const std::u16string& values);

// A field's number as the user's locale writes it.
std::u16string NumberOf(const Messages& messages, std::int32_t value);

// The name the firewall's console gives an IP protocol ("TCP", "ICMPv6");
// null for one it does not name.
const char16_t* KnownProtocolName(std::int32_t protocol);

// An IP protocol by its name, or as "protocol 47" where it has none.
std::u16string ProtocolName(const Messages& messages, std::int32_t protocol);

// One short phrase for each thing that narrows rule (RuleLimits), in the
// order of its kRuleLimit* bits: "not in the public profile", "only TCP port
// 443", "only some remote addresses"; none when nothing does. Remote ports
// go with the protocol; only the first two of a list are named.
std::vector<std::u16string> LimitPhrases(const Messages& messages, const FirewallRuleSeen& rule);

// What one rule does, as the state column says it: "Blocked", "Limited:"
// with its first two phrases, or "Rule switched off", with ", and limited:"
// and its phrases where it narrows too. "…" follows the phrases where rule
// has more of them, or more is set (other rules limit the program too).
// A limited rule whose fields narrow nothing (none were read) is "Limited:
// not in every profile, or only some traffic".
std::u16string RuleStateText(const Messages& messages, const ListedRule& rule, bool more = false);

#endif  // VANTOREL_WINDOW_RULE_LIMITS_H_
