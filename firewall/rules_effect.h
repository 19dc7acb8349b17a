// Whether the rules in place take effect now: group policy may ignore local
// rules, and the firewall may be off in a profile in use; and the words for
// either, which the worker's box and the window share.
#ifndef VANTOREL_FIREWALL_RULES_EFFECT_H_
#define VANTOREL_FIREWALL_RULES_EFFECT_H_

#include <cstdint>
#include <string>

#include "firewall/local_rules_policy.h"
#include "platform/shell_platform.h"
#include "texts/messages.h"

struct RulesEffect {
  LocalRulesPolicy policy;
  std::int32_t firewall_off = 0;  // kProfile* bits: profiles in use whose firewall is off
};

// The profiles in use (kProfile* bits) in which the firewall is off; 0 when
// the firewall cannot tell.
std::int32_t ProfilesWithFirewallOff(const ShellPlatform& shell);

// ReadLocalRulesPolicy and ProfilesWithFirewallOff.
RulesEffect ReadRulesEffect(const ShellPlatform& shell);

// The sentence that says where group policy ignores (or may ignore) local
// rules; empty where they apply.
std::u16string PolicyWarning(const Messages& messages, const LocalRulesPolicy& policy);

// The sentence that says in which profiles in use the firewall is off;
// empty for none.
std::u16string FirewallOffWarning(const Messages& messages, std::int32_t profiles);

#endif  // VANTOREL_FIREWALL_RULES_EFFECT_H_
