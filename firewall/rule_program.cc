#include "firewall/rule_program.h"

#include <string>

#include "firewall/canonical_path.h"
#include "firewall/program_identity.h"
#include "firewall/rule_reach.h"

namespace {

std::u16string_view NameOf(std::u16string_view key) {
  const std::size_t separator = key.find_last_of(u"\\/");
  return separator == std::u16string_view::npos ? key : key.substr(separator + 1);
}

// Whether a path of key may reach the file of the program's key: only then
// is its file looked at.
bool MayBeOneFile(std::u16string_view key, std::u16string_view program_key) {
  return NameOf(key) == NameOf(program_key) || key.find(u'~') != std::u16string_view::npos ||
         program_key.find(u'~') != std::u16string_view::npos;
}

}  // namespace

bool RuleNamesProgram(const Platform& platform, const FirewallRuleSeen& rule,
                      std::u16string_view path) {
  return !rule.application.empty() &&
         ProgramKey(platform, rule.application) == ProgramKey(platform, path);
}

std::vector<FirewallRuleSeen> BlockRulesOfProgram(const Platform& platform,
                                                  const ItemPlatform& items,
                                                  const std::vector<FirewallRuleSeen>& rules,
                                                  std::u16string_view path) {
  const std::u16string plain = ProgramKey(platform, path);
  const ProgramIdentity program = IdentifyProgram(platform, items, path);
  std::vector<FirewallRuleSeen> found;
  for (const FirewallRuleSeen& rule : rules) {
    if (ReachOf(rule) == RuleReach::kNotABlockRule || rule.application.empty()) continue;
    const std::u16string key = ProgramKey(platform, rule.application);
    const bool named = key == plain || key == program.key ||
                       (program.file && MayBeOneFile(key, program.key) &&
                        SameProgram(program, IdentifyProgram(platform, items, rule.application)));
    if (named) found.push_back(rule);
  }
  return found;
}
