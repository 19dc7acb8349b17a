/*
 * Recognises Vantorel's own rules by the form of the name first, then by what the rule does, so a
 * matching name on a rule that is not a block rule is refused.
 */
#include "firewall/vantorel_rule.h"

#include <cstddef>

#include "firewall/rule_program.h"
#include "firewall/rule_reach.h"

namespace {

constexpr std::size_t kDigestDigits = 32;
constexpr char16_t kFirstPrintable = 0x20;

bool IsLowerHex(char16_t unit) {
  return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f');
}

// A unit that may stand in a Windows file name.
bool InFileName(char16_t unit) {
  return unit >= kFirstPrintable && std::u16string_view(u"\\/:*?\"<>|").find(unit) ==
                                        std::u16string_view::npos;
}

}  // namespace

bool IsVantorelRuleName(std::u16string_view name) {
  const std::u16string_view prefix = kVantorelRulePrefix;
  // At least one file-name unit, the dash and the digest must follow the prefix; this also keeps
  // the index below from wrapping.
  if (name.size() < prefix.size() + 2 + kDigestDigits) return false;
  if (name.substr(0, prefix.size()) != prefix) return false;
  // Counted from the end, since the file name may itself hold dashes.
  const std::size_t dash = name.size() - kDigestDigits - 1;
  if (name[dash] != u'-') return false;
  for (std::size_t i = dash + 1; i < name.size(); ++i) {
    if (!IsLowerHex(name[i])) return false;
  }
  for (std::size_t i = prefix.size(); i < dash; ++i) {
    if (!InFileName(name[i])) return false;
  }
  return true;
}

bool IsVantorelRule(const FirewallRuleSeen& rule) {
  return IsVantorelRuleName(rule.name) && ReachOf(rule) != RuleReach::kNotABlockRule;
}
