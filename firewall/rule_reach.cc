/*
 * Turns a rule's fields into limit bits and those into one verdict. ReachOf first settles
 * direction, action and program, then whether the rule is on. In ReachOf only an enabled outbound
 * block rule gets as far as RuleLimits, which itself reads none of those four fields.
 */
#include "firewall/rule_reach.h"

#include <string>

namespace {

// ASCII letters compared without regard to case: the keywords Windows
// answers with ("All", "*") are ASCII.
bool SameKeyword(const std::u16string& text, std::u16string_view keyword) {
  // Equal lengths make keyword[n] valid for each n below.
  if (text.size() != keyword.size()) return false;
  for (std::size_t n = 0; n < text.size(); ++n) {
    const auto lower = [](char16_t unit) {
      return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
    };
    if (lower(text[n]) != lower(keyword[n])) return false;
  }
  return true;
}

// Addresses: "*" is any (an empty list is taken as any too).
bool AnyAddress(const std::u16string& addresses) {
  return addresses.empty() || addresses == u"*";
}

// Ports and ICMP types: empty (none apply, as for any protocol) or "*".
bool AnyPortOrType(const std::u16string& values) { return values.empty() || values == u"*"; }

constexpr std::int32_t kEveryProfile = 0x1 | 0x2 | 0x4;  // domain, private, public

}  // namespace

std::uint32_t RuleLimits(const FirewallRuleSeen& rule) {
  std::uint32_t limits = 0;
  // Masking ignores bits beyond the three: 0x3 stays 0x3 and is a limit, while 0x7 with higher
  // bits set still gives 0x7.
  if ((rule.profiles & kEveryProfile) != kEveryProfile) limits |= kRuleLimitProfiles;
  // Protocol 0 is a real protocol number, so the test is against kRuleProtocolAny, not zero.
  if (rule.protocol != kRuleProtocolAny || !AnyPortOrType(rule.icmp_types)) {
    limits |= kRuleLimitProtocol;
  }
  if (!AnyAddress(rule.local_addresses) || !AnyAddress(rule.remote_addresses)) {
    limits |= kRuleLimitAddresses;
  }
  if (!AnyPortOrType(rule.local_ports) || !AnyPortOrType(rule.remote_ports)) {
    limits |= kRuleLimitPorts;
  }
  if (!(rule.interface_types.empty() || SameKeyword(rule.interface_types, u"All")) ||
      !rule.interfaces.empty()) {
    limits |= kRuleLimitInterfaces;
  }
  // Even "*" is a limit here, as it means services only; an empty field is the one value that sets
  // no bit.
  if (!rule.service.empty()) limits |= kRuleLimitService;
  if (!rule.package.empty() || !rule.local_user_owner.empty()) limits |= kRuleLimitPackage;
  if (!rule.local_user_authorized.empty() || !rule.remote_user_authorized.empty() ||
      !rule.remote_machine_authorized.empty()) {
    limits |= kRuleLimitUsers;
  }
  if (rule.secure_flags != 0) limits |= kRuleLimitSecurity;
  return limits;
}

RuleReach ReachOf(const FirewallRuleSeen& rule) {
  if (rule.direction != kRuleDirectionOut || rule.action != kRuleActionBlock ||
      rule.application.empty()) {
    return RuleReach::kNotABlockRule;
  }
  // Comes after the test above, so a disabled inbound rule is kNotABlockRule, not kSwitchedOff.
  if (!rule.enabled) return RuleReach::kSwitchedOff;
  return RuleLimits(rule) == 0 ? RuleReach::kBlocksProgram : RuleReach::kLimited;
}
