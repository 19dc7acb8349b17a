// Whether the firewall applies local rules, such as the ones Vantorel adds.
//
// Group policy can turn local rules off (AllowLocalPolicyMerge = 0, common in
// managed fleets): netsh still adds the rule, and the firewall ignores it.
#ifndef VANTOREL_FIREWALL_LOCAL_RULES_POLICY_H_
#define VANTOREL_FIREWALL_LOCAL_RULES_POLICY_H_

#include <cstdint>

#include "platform/shell_platform.h"

struct LocalRulesPolicy {
  enum Answer {
    kApplied,       // the firewall applies them, or nothing says otherwise
    kIgnored,       // the firewall says it ignores them in the profiles in use
    kMaybeIgnored,  // policy turns them off in the named profiles, which may be in use
  };
  Answer answer = kApplied;
  std::int32_t profiles = 0;  // kProfile* bits: the ones in use, or the named ones
};

// Asks the firewall (INetFwPolicy2: the profiles in use and whether local
// rules take effect there). Where it cannot answer, reads the policy value
// AllowLocalPolicyMerge of the domain, private and public profiles under
// HKLM\SOFTWARE\Policies\Microsoft\WindowsFirewall: 0 names a profile.
LocalRulesPolicy ReadLocalRulesPolicy(const ShellPlatform& shell);

#endif  // VANTOREL_FIREWALL_LOCAL_RULES_POLICY_H_
