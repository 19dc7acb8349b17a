// The argument texts with which netsh adds or deletes a program's rule.
//
// Plain concatenations, in ANSI bytes or in UTF-16: nothing is escaped, since
// neither a rule name nor a path taken from the command line can hold a
// double quote.
#ifndef VANTOREL_RULES_NETSH_ARGUMENTS_H_
#define VANTOREL_RULES_NETSH_ARGUMENTS_H_

#include <string>
#include <string_view>

// advfirewall firewall add rule name="<rule>" dir=out action=block program="<path>"
std::string BlockArguments(std::string_view rule_name, std::string_view path);
std::u16string BlockArguments(std::u16string_view rule_name, std::u16string_view path);

// advfirewall firewall delete rule name="<rule>" program="<path>"
std::string UnblockArguments(std::string_view rule_name, std::string_view path);
std::u16string UnblockArguments(std::u16string_view rule_name, std::u16string_view path);

#endif  // VANTOREL_RULES_NETSH_ARGUMENTS_H_
