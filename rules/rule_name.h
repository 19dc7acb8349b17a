// Names of the firewall rules: one name per lower-cased program path.
//
// A block run and a later unblock run find the same rule only because both
// derive the same name from the same path, so the scheme is a stored format:
// "Vantorel-" + file-name part + "-" + MD5 text of the whole path. A path the
// ANSI code page holds exactly is named from its ANSI bytes (as every earlier
// version did); any other path from its UTF-16, hashed as UTF-8.
#ifndef VANTOREL_RULES_RULE_NAME_H_
#define VANTOREL_RULES_RULE_NAME_H_

#include <string>
#include <string_view>

// What follows the path's last backslash, slash or colon (single bytes, in
// every code page, or UTF-16 units); the whole path when it holds none.
std::string_view FileNamePart(std::string_view path);
std::u16string_view FileNamePart(std::u16string_view path);

// The rule name of a lower-cased path in ANSI bytes: 42 bytes plus the length
// of its file-name part.
std::string RuleNameFor(std::string_view path);

// The rule name of a lower-cased path that the ANSI code page does not hold:
// the digest is the MD5 of the path's UTF-8 bytes.
std::u16string RuleNameForUtf16(std::u16string_view path);

#endif  // VANTOREL_RULES_RULE_NAME_H_
