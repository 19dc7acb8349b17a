// The netsh argument text for one program's rule, in the form netsh is
// started with (UTF-16).
#ifndef VANTOREL_RULES_FIREWALL_COMMAND_H_
#define VANTOREL_RULES_FIREWALL_COMMAND_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

enum class RuleVerb { kBlock, kUnblock };

// The add (block) or delete (unblock) text for a lower-cased program path.
// When the ANSI code page holds the path exactly, the rule name and text are
// made of its ANSI bytes, as earlier versions made them, then widened;
// otherwise of its UTF-16. Either way the program value is the path itself,
// unit for unit.
std::u16string NetshArgumentsFor(const Platform& platform, RuleVerb verb, std::u16string_view path);

#endif  // VANTOREL_RULES_FIREWALL_COMMAND_H_
