/*
 * Checks which profiles are reported as having the firewall off, the exact warning sentences, and
 * that policy and firewall state are read together. The fake shell's state is shared between
 * tests, so each test resets it before setting its own values.
 */
#include "firewall/rules_effect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"

namespace {

TEST(ProfilesWithFirewallOff, OnlyProfilesInUse) {
  // The two failing cases still set the public profile as in use and off, so the expected 0 must
  // come from the failed call, not from the data.
  constexpr std::int32_t kFails = kNotImplementedResult;
  const struct {
    const char* name;
    std::int32_t in_use_result;
    std::int32_t in_use;
    std::int32_t enabled_result;
    std::int32_t off;
    std::int32_t reported;
    // The profiles whose firewall state must be queried, in the order domain, private, public.
    // With domain and private in use and private and public off, public is never asked and the
    // report is private alone.
    std::vector<std::int32_t> asked;
  } cases[] = {
      {"off where in use", 0, kProfilePublic, 0, kProfilePublic, kProfilePublic, {kProfilePublic}},
      {"off elsewhere only", 0, kProfileDomain | kProfilePrivate, 0,
       kProfilePrivate | kProfilePublic, kProfilePrivate, {kProfileDomain, kProfilePrivate}},
      {"on everywhere", 0, kProfileDomain | kProfilePrivate | kProfilePublic, 0, 0, 0,
       {kProfileDomain, kProfilePrivate, kProfilePublic}},
      {"profiles in use unknown", kFails, kProfilePublic, 0, kProfilePublic, 0, {}},
      {"enabled unknown", 0, kProfilePublic, kFails, kProfilePublic, 0, {kProfilePublic}},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().profile_types_result = c.in_use_result;
    Shell().profile_types = c.in_use;
    Shell().firewall_enabled_result = c.enabled_result;
    Shell().firewall_off = c.off;
    // This call fills profiles_asked, so it must come before the check of that list.
    EXPECT_EQ(ProfilesWithFirewallOff(FakeShellPlatform()), c.reported) << c.name;
    EXPECT_EQ(Shell().profiles_asked, c.asked) << c.name;
  }
}

// The words the box and the window share: where group policy ignores local
// rules, and where the firewall is off; nothing where all is well.
TEST(RulesEffectWords, WhereRulesHaveNoEffect) {
  ResetShell();
  const Messages messages = MessagesFor(FakeShellPlatform());
  EXPECT_EQ(PolicyWarning(messages, LocalRulesPolicy{LocalRulesPolicy::kIgnored, kProfilePublic}),
            u"Windows ignores these rules: group policy turns off local firewall rules in the "
            u"active public profile.");
  // A default policy must give no sentence, which lets callers test for an empty string.
  EXPECT_EQ(PolicyWarning(messages, LocalRulesPolicy{}), u"");
  EXPECT_EQ(FirewallOffWarning(messages, kProfilePrivate),
            u"Windows Defender Firewall is turned off in the active private profile, so these "
            u"rules have no effect there until it is turned on.");
  EXPECT_EQ(FirewallOffWarning(messages, 0), u"");
}

TEST(ReadRulesEffect, PolicyAndFirewallTogether) {
  ResetShell();
  Shell().modify_state = kModifyStateGpOverride;
  Shell().profile_types = kProfilePrivate;
  Shell().firewall_off = kProfilePrivate;
  const RulesEffect effect = ReadRulesEffect(FakeShellPlatform());
  EXPECT_EQ(effect.policy.answer, LocalRulesPolicy::kIgnored);
  // The policy answer carries the profile in use, which is what the warning later names.
  EXPECT_EQ(effect.policy.profiles, kProfilePrivate);
  EXPECT_EQ(effect.firewall_off, kProfilePrivate);
}

}  // namespace
