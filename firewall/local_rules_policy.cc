/*
 * Asks the firewall first and returns on its answer. The three policy keys are read only when one
 * of the two firewall calls fails, so a registry value cannot overrule what the firewall says.
 */
#include "firewall/local_rules_policy.h"

namespace {

constexpr std::int32_t kAllProfiles = kProfileDomain | kProfilePrivate | kProfilePublic;

const struct {
  std::int32_t profile;
  const char16_t* key;
} kPolicyKeys[] = {
    {kProfileDomain, u"SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\DomainProfile"},
    {kProfilePrivate, u"SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\PrivateProfile"},
    {kProfilePublic, u"SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\PublicProfile"},
};

}  // namespace

LocalRulesPolicy ReadLocalRulesPolicy(const ShellPlatform& shell) {
  LocalRulesPolicy policy;
  std::int32_t in_use = 0;
  std::int32_t modify_state = kModifyStateOk;
  if (shell.get_CurrentProfileTypes(&in_use) >= 0 &&
      shell.get_LocalPolicyModifyState(&modify_state) >= 0) {
    if (modify_state == kModifyStateGpOverride) {
      policy.answer = LocalRulesPolicy::kIgnored;
      // The mask drops bits outside the three known profiles, so callers see kProfile* bits only.
      policy.profiles = in_use & kAllProfiles;
    }
    return policy;
  }
  // A missing value leaves merging on, as does any value but 0.
  for (const auto& key : kPolicyKeys) {
    std::uint32_t merge = 1;
    if (shell.RegGetValueW(key.key, u"AllowLocalPolicyMerge", &merge) == 0 && merge == 0) {
      // The bits add up: a 0 under domain and public gives both, and a key that cannot be read
      // does not stop the others.
      policy.profiles |= key.profile;
    }
  }
  if (policy.profiles != 0) policy.answer = LocalRulesPolicy::kMaybeIgnored;
  return policy;
}
