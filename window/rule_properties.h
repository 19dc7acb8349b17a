// What the window's Properties box says of one row: its program's rules of
// Vantorel's, each field that narrows them as the firewall gives it, and
// the rule not Vantorel's that blocks the program too.
#ifndef VANTOREL_WINDOW_RULE_PROPERTIES_H_
#define VANTOREL_WINDOW_RULE_PROPERTIES_H_

#include <string>
#include <vector>

#include "platform/firewall_rule_seen.h"
#include "texts/messages.h"
#include "window/program_rows.h"

// The profiles rule applies in (no line where it applies in none), then a
// line for each of its fields that narrows it: protocol, ICMP types, remote
// and local ports, remote and local addresses, interfaces, service,
// package, authorised users and computers, and security, each with its
// value as the firewall gives it.
std::vector<std::u16string> RuleFieldLines(const Messages& messages, const FirewallRuleSeen& rule);

// The box's text, paragraphs apart by a blank line: the program's path (as
// shown); then for each of its rules, its name, what it does
// (RuleStateText) and its field lines; then the rule not Vantorel's that
// blocks it too, where there is one.
std::u16string PropertiesText(const Messages& messages, const ProgramRow& row);

#endif  // VANTOREL_WINDOW_RULE_PROPERTIES_H_
