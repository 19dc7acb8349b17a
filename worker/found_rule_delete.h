// The netsh text that deletes a rule the worker found in the firewall's
// store: by its own name and program, and outbound only, so that no inbound
// rule of the same name and program goes with it.
#ifndef VANTOREL_WORKER_FOUND_RULE_DELETE_H_
#define VANTOREL_WORKER_FOUND_RULE_DELETE_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/firewall_rule_seen.h"

// advfirewall firewall delete rule name="<name>" dir=out program="<program>",
// with the rule's name and ApplicationName as the store holds them; nothing
// when either cannot stand between netsh's quotes as it is (FitsNetshQuotes):
// stored text never becomes netsh syntax.
std::optional<std::u16string> FoundRuleDeleteArguments(const FirewallRuleSeen& rule);

// Whether text can stand between two double quotes on netsh's command line
// and be read back as itself: not empty, no double quote, no control
// character, and no backslash at its end (which would take the closing
// quote as part of the text).
bool FitsNetshQuotes(std::u16string_view text);

#endif  // VANTOREL_WORKER_FOUND_RULE_DELETE_H_
