// Which of the firewall's rules are Vantorel's own: the one test the worker
// (before it deletes a rule) and the window (before it lists one) share.
#ifndef VANTOREL_FIREWALL_VANTOREL_RULE_H_
#define VANTOREL_FIREWALL_VANTOREL_RULE_H_

#include <string_view>

#include "platform/firewall_rule_seen.h"

// True for a name of the form Vantorel gives its rules: "Vantorel-", a file
// name (not empty, and only units a Windows file name may hold: no control
// character and none of \ / : * ? " < > |), "-" and 32 lower-case
// hexadecimal digits (the MD5 of the program's path).
bool IsVantorelRuleName(std::u16string_view name);

// True for a rule of Vantorel's: a name of that form on an outbound block
// rule for one program, whether enabled or not, limited or not.
bool IsVantorelRule(const FirewallRuleSeen& rule);

#endif  // VANTOREL_FIREWALL_VANTOREL_RULE_H_
