// Which program a firewall rule names, compared as Vantorel compares
// paths: lower-cased by the system's mapping, so that C:\Apps\Tool.EXE and
// c:\apps\tool.exe are one program.
#ifndef VANTOREL_FIREWALL_RULE_PROGRAM_H_
#define VANTOREL_FIREWALL_RULE_PROGRAM_H_

#include <string_view>
#include <vector>

#include "platform/firewall_rule_seen.h"
#include "platform/platform.h"

// How every rule name Vantorel gives begins (rules/rule_name.h).
constexpr char16_t kVantorelRulePrefix[] = u"Vantorel-";

// Whether rule's ApplicationName, lower-cased (CharLowerBuffW), is
// lower_path unit for unit. A rule without a program names none.
bool RuleNamesProgram(const Platform& platform, const FirewallRuleSeen& rule,
                      std::u16string_view lower_path);

// The outbound block rules among rules whose program is lower_path,
// whatever their reach otherwise (switched off or limited too), in order.
std::vector<FirewallRuleSeen> BlockRulesOfProgram(const Platform& platform,
                                                  const std::vector<FirewallRuleSeen>& rules,
                                                  std::u16string_view lower_path);

#endif  // VANTOREL_FIREWALL_RULE_PROGRAM_H_
