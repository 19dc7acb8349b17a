/*
 * Asks the shell which firewall profiles are in use, which of those have the firewall off and what
 * group policy does to local rules, then words the answers. Profile bits pass unchanged from the
 * queries to the text, and an empty string means nothing to warn about.
 */
#include "firewall/rules_effect.h"

namespace {

// Where the policy or the firewall applies: the profiles by their bits.
std::u16string WhereProfiles(const Messages& messages, std::int32_t profiles, bool in_use) {
  constexpr std::int32_t kAllProfiles = kProfileDomain | kProfilePrivate | kProfilePublic;
  const auto bits = static_cast<std::uint32_t>(profiles & kAllProfiles);
  // The profile bits are an offset from the base message, so the eight messages of each block must
  // stay in bit order: public alone, bit 4, picks base + 4. The mask above keeps other bits from
  // reaching past the block.
  return Text(messages, (in_use ? IDS_WHERE_ACTIVE_NOT_NAMED : IDS_WHERE_NOT_NAMED) + bits);
}

}  // namespace

std::int32_t ProfilesWithFirewallOff(const ShellPlatform& shell) {
  std::int32_t in_use = 0;
  if (shell.get_CurrentProfileTypes(&in_use) < 0) return 0;
  std::int32_t off = 0;
  for (const std::int32_t profile : {kProfileDomain, kProfilePrivate, kProfilePublic}) {
    // Starts as on, and a failed query is not counted as off either.
    bool enabled = true;
    if ((in_use & profile) != 0 && shell.get_FirewallEnabled(profile, &enabled) >= 0 && !enabled) {
      off |= profile;
    }
  }
  return off;
}

RulesEffect ReadRulesEffect(const ShellPlatform& shell) {
  return RulesEffect{ReadLocalRulesPolicy(shell), ProfilesWithFirewallOff(shell)};
}

std::u16string PolicyWarning(const Messages& messages, const LocalRulesPolicy& policy) {
  switch (policy.answer) {
    case LocalRulesPolicy::kIgnored:
      return Text(messages, IDS_RULES_IGNORED, {WhereProfiles(messages, policy.profiles, true)});
    case LocalRulesPolicy::kMaybeIgnored:
      return Text(messages, IDS_RULES_MAYBE_IGNORED,
                  {WhereProfiles(messages, policy.profiles, false)});
    case LocalRulesPolicy::kApplied:
      break;
  }
  return std::u16string();
}

std::u16string FirewallOffWarning(const Messages& messages, std::int32_t profiles) {
  if (profiles == 0) return std::u16string();
  return Text(messages, IDS_FIREWALL_OFF, {WhereProfiles(messages, profiles, true)});
}
