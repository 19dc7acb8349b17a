// Names of the firewall rules: one name per lower-cased program path.
//
// A block run and a later unblock run find the same rule only because both
// derive the same name from the same path, so the scheme is a stored format:
// "Vantorel-" + file-name part + "-" + MD5 text of the whole path.
#ifndef VANTOREL_RULES_RULE_NAME_H_
#define VANTOREL_RULES_RULE_NAME_H_

#include <string>
#include <string_view>

// The bytes after the path's last backslash, slash or colon (single bytes,
// in every code page); the whole path when it holds none of them.
std::string_view FileNamePart(std::string_view path);

// The rule name of a lower-cased program path: 42 bytes plus the length of
// its file-name part.
std::string RuleNameFor(std::string_view path);

#endif  // VANTOREL_RULES_RULE_NAME_H_
