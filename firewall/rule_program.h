// Which program a firewall rule names, compared as Vantorel compares
// programs (firewall/program_identity.h): C:\Apps\Tool.EXE, c:/apps/tool.exe
// and C:\Apps\TOOL~1.EXE are one program.
#ifndef VANTOREL_FIREWALL_RULE_PROGRAM_H_
#define VANTOREL_FIREWALL_RULE_PROGRAM_H_

#include <string_view>
#include <vector>

#include "platform/firewall_rule_seen.h"
#include "platform/item_platform.h"
#include "platform/platform.h"

// How every rule name Vantorel gives begins (rules/rule_name.h).
constexpr char16_t kVantorelRulePrefix[] = u"Vantorel-";

// Whether rule's ApplicationName has the key of path (ProgramKey), without
// looking at the file. A rule without a program names none.
bool RuleNamesProgram(const Platform& platform, const FirewallRuleSeen& rule,
                      std::u16string_view path);

// The outbound block rules among rules that name the program path, whatever
// their reach otherwise (switched off or limited too), in order: by key, or
// (SameProgram) where both files are there and are one file. The files of
// rules by another key are looked at only where they may be the program's
// under another spelling: the same file name, or a "~" in the path (an 8.3
// name).
std::vector<FirewallRuleSeen> BlockRulesOfProgram(const Platform& platform,
                                                  const ItemPlatform& items,
                                                  const std::vector<FirewallRuleSeen>& rules,
                                                  std::u16string_view path);

#endif  // VANTOREL_FIREWALL_RULE_PROGRAM_H_
