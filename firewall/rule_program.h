// Which program a firewall rule names, compared as Vantorel compares
// programs (firewall/program_identity.h): C:\Apps\Tool.EXE, c:/apps/tool.exe
// and C:\Apps\TOOL~1.EXE are one program.
#ifndef VANTOREL_FIREWALL_RULE_PROGRAM_H_
#define VANTOREL_FIREWALL_RULE_PROGRAM_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "firewall/program_identity.h"

#include "platform/firewall_rule_seen.h"
#include "platform/item_platform.h"
#include "platform/platform.h"

// How every rule name Vantorel gives begins (rules/rule_name.h).
constexpr char16_t kVantorelRulePrefix[] = u"Vantorel-";

// Whether rule's ApplicationName has the key of path (ProgramKey), without
// looking at the file. A rule without a program names none.
bool RuleNamesProgram(const Platform& platform, const FirewallRuleSeen& rule,
                      std::u16string_view path);

// Outbound block rules for programs, each program's key worked out once,
// to be asked about one program after another (BlockRulesOfProgram).
struct ProgramRules {
  std::vector<FirewallRuleSeen> rules;  // in the firewall's order
  std::vector<std::u16string> keys;     // ProgramKey of each rule's program
  std::multimap<std::u16string, std::size_t> by_key;
  std::multimap<std::u16string, std::size_t> by_file_name;  // the key's last name
  std::vector<std::size_t> short_named;  // rules whose key holds a "~" (an 8.3 name)
  // The identity of rules' files, looked at once, when first needed.
  std::map<std::size_t, ProgramIdentity> identities;
};

// The outbound block rules among rules (whether switched off or limited),
// ready to be asked about.
ProgramRules IndexProgramRules(const Platform& platform, std::vector<FirewallRuleSeen> rules);

// The rules that name the program path, in order: by key, or (SameProgram)
// where both files are there and are one file. The files of rules by
// another key are looked at only where they may be the program's under
// another spelling: the same file name, or a "~" in either path (an 8.3
// name).
std::vector<FirewallRuleSeen> BlockRulesOfProgram(const Platform& platform,
                                                  const ItemPlatform& items, ProgramRules& rules,
                                                  std::u16string_view path);

#endif  // VANTOREL_FIREWALL_RULE_PROGRAM_H_
