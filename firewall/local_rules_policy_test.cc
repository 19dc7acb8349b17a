/*
 * Runs ReadLocalRulesPolicy against a fake shell through one table of cases. Each row sets what
 * the two firewall calls and the registry return, then states the expected answer, the profile
 * bits and whether the registry was read. The first four rows let both firewall calls succeed and
 * so expect no registry read; the others fail at least one call and expect the fallback.
 */
#include "firewall/local_rules_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"

namespace {

// Negative as a signed 32-bit value, so it fails the >= 0 test that ReadLocalRulesPolicy puts on
// both results.
constexpr std::int32_t kNotImplemented = static_cast<std::int32_t>(0x80004001);  // E_NOTIMPL
// Key path and value name joined by a bar, the form the fake uses both for policy_values and for
// registry_reads.
const std::u16string kDomain =
    u"SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\DomainProfile|AllowLocalPolicyMerge";
const std::u16string kPrivate =
    u"SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\PrivateProfile|AllowLocalPolicyMerge";
const std::u16string kPublic =
    u"SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\PublicProfile|AllowLocalPolicyMerge";

TEST(ReadLocalRulesPolicy, Answers) {
  // The first row sets the public policy value to 0 while the firewall reports kModifyStateOk, to
  // show that the value is not consulted. In the fourth, 0x7FFFFFF8 leaves the three lowest bits
  // clear, so masking leaves kProfilePublic alone.
  const struct {
    const char* name;
    std::int32_t types_result, types, state_result, state;
    std::map<std::u16string, std::uint32_t> values;
    std::int32_t registry_error;
    LocalRulesPolicy::Answer answer;
    std::int32_t profiles;
    bool registry_read;
  } cases[] = {
      {"firewall: local rules apply", 0, kProfilePublic, 0, kModifyStateOk, {{kPublic, 0}}, 0,
       LocalRulesPolicy::kApplied, 0, false},
      {"firewall: group policy overrides", 0, kProfileDomain | kProfilePrivate, 0,
       kModifyStateGpOverride, {}, 0, LocalRulesPolicy::kIgnored, kProfileDomain | kProfilePrivate,
       false},
      {"firewall: only inbound rules are blocked", 0, kProfilePublic, 0, kModifyStateInboundBlocked,
       {}, 0, LocalRulesPolicy::kApplied, 0, false},
      {"firewall: unknown profile bits are dropped", 0, 0x7FFFFFF8 | kProfilePublic, 0,
       kModifyStateGpOverride, {}, 0, LocalRulesPolicy::kIgnored, kProfilePublic, false},
      {"no firewall answer, no policy values", kNotImplemented, 0, kNotImplemented, 0, {}, 0,
       LocalRulesPolicy::kApplied, 0, true},
      {"profiles unknown, registry names domain", kNotImplemented, 0, 0, kModifyStateOk,
       {{kDomain, 0}}, 0, LocalRulesPolicy::kMaybeIgnored, kProfileDomain, true},
      {"state unknown, registry names private and public", 0, kProfilePublic, kNotImplemented, 0,
       {{kPrivate, 0}, {kPublic, 0}, {kDomain, 1}}, 0, LocalRulesPolicy::kMaybeIgnored,
       kProfilePrivate | kProfilePublic, true},
      {"merging allowed by any value but 0", kNotImplemented, 0, kNotImplemented, 0,
       {{kDomain, 1}, {kPrivate, 2}, {kPublic, 0xFFFFFFFF}}, 0, LocalRulesPolicy::kApplied, 0,
       true},
      {"registry unreadable", kNotImplemented, 0, kNotImplemented, 0, {{kDomain, 0}}, 5,
       LocalRulesPolicy::kApplied, 0, true},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().profile_types_result = c.types_result;
    Shell().profile_types = c.types;
    Shell().modify_state_result = c.state_result;
    Shell().modify_state = c.state;
    Shell().policy_values = c.values;
    Shell().registry_error = c.registry_error;
    const LocalRulesPolicy policy = ReadLocalRulesPolicy(FakeShellPlatform());
    EXPECT_EQ(policy.answer, c.answer) << c.name;
    EXPECT_EQ(policy.profiles, c.profiles) << c.name;
    if (c.registry_read) {
      // Exact order and count: all three keys are read even after one has already named a profile.
      EXPECT_EQ(Shell().registry_reads, (std::vector<std::u16string>{kDomain, kPrivate, kPublic}))
          << c.name;
    } else {
      EXPECT_TRUE(Shell().registry_reads.empty()) << c.name;
    }
  }
}

}  // namespace
