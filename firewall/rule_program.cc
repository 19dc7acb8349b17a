/*
 * Sorts firewall rules by the program they name, so that finding one program's block rules need
 * not open every rule's file. IndexProgramRules keeps the block rules and enters each under its
 * key and file name, and in short_named if the key holds a "~". BlockRulesOfProgram takes the
 * rules that match by key, then compares file identities for the remaining candidates and stores
 * those identities in the index for later questions.
 */
#include "firewall/rule_program.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "firewall/canonical_path.h"
#include "firewall/program_identity.h"
#include "firewall/rule_reach.h"

namespace {

std::u16string_view NameOf(std::u16string_view key) {
  const std::size_t separator = key.find_last_of(u"\\/");
  return separator == std::u16string_view::npos ? key : key.substr(separator + 1);
}

}  // namespace

bool RuleNamesProgram(const Platform& platform, const FirewallRuleSeen& rule,
                      std::u16string_view path) {
  return !rule.application.empty() &&
         ProgramKey(platform, rule.application) == ProgramKey(platform, path);
}

ProgramRules IndexProgramRules(const Platform& platform, std::vector<FirewallRuleSeen> rules) {
  ProgramRules index;
  for (FirewallRuleSeen& rule : rules) {
    if (ReachOf(rule) == RuleReach::kNotABlockRule || rule.application.empty()) continue;
    // This position is the rule's number in by_key, by_file_name, short_named and identities, and
    // keys runs parallel to rules, so rules must not be reordered or removed afterwards.
    const std::size_t at = index.rules.size();
    std::u16string key = ProgramKey(platform, rule.application);
    index.by_key.emplace(key, at);
    index.by_file_name.emplace(std::u16string(NameOf(key)), at);
    if (key.find(u'~') != std::u16string::npos) index.short_named.push_back(at);
    index.keys.push_back(std::move(key));
    index.rules.push_back(std::move(rule));
  }
  return index;
}

std::vector<FirewallRuleSeen> BlockRulesOfProgram(const Platform& platform,
                                                  const ItemPlatform& items, ProgramRules& rules,
                                                  std::u16string_view path) {
  const std::u16string plain = ProgramKey(platform, path);
  const ProgramIdentity program = IdentifyProgram(platform, items, path);
  std::set<std::size_t> named;
  // A rule may use the short name just as path does (longna~1.exe) or the full one (longname.exe),
  // so both keys are tried. Where they are equal, the set still holds each position once.
  for (const std::u16string* key : {&plain, &program.key}) {
    const auto [first, last] = rules.by_key.equal_range(*key);
    for (auto at = first; at != last; ++at) named.insert(at->second);
  }
  if (program.file) {
    // The rules whose file may be this one under another spelling.
    std::set<std::size_t> maybe;
    // A "~" left in the long key may hide any file name, so no rule can be ruled out by its name.
    if (program.key.find(u'~') != std::u16string::npos) {
      for (std::size_t at = 0; at < rules.rules.size(); ++at) maybe.insert(at);
    } else {
      const auto [first, last] = rules.by_file_name.equal_range(std::u16string(NameOf(program.key)));
      for (auto at = first; at != last; ++at) maybe.insert(at->second);
      maybe.insert(rules.short_named.begin(), rules.short_named.end());
    }
    for (const std::size_t at : maybe) {
      if (named.count(at) != 0) continue;
      auto identity = rules.identities.find(at);
      if (identity == rules.identities.end()) {
        identity = rules.identities
                       .emplace(at, IdentifyProgram(platform, items, rules.rules[at].application))
                       .first;
      }
      if (SameProgram(program, identity->second)) named.insert(at);
    }
  }
  // The set is ordered by position, so found keeps the firewall's order.
  std::vector<FirewallRuleSeen> found(named.size());
  std::transform(named.begin(), named.end(), found.begin(),
                 [&rules](std::size_t at) { return rules.rules[at]; });
  return found;
}
