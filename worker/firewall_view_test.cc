/*
 * Checks, on fake platforms, when the firewall's own answer settles a block or restore without
 * netsh, and which profiles are reported as having the firewall off. A test resets the fakes,
 * fills in rules or call results, calls the function, then compares both the answer and the
 * questions the fake recorded. An empty answer means that netsh still has to run, so the doubtful
 * cases expect that one.
 */
#include "worker/firewall_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"

namespace {

// The name Vantorel gives C:\Apps\Tool.EXE's rule (code page 1252).
const std::u16string kToolRule = u"Vantorel-tool.exe-c179f4e03976c7d16a344db0dba428c2";
// The capitals matter: the rule name above holds the file name in lower case, and the first case
// below spells the folder differently, so a match must not depend on case.
const std::u16string kToolPath = u"C:\\Apps\\Tool.EXE";

// With the defaults this is an outbound block rule. The fields not set here keep the initial
// values of FirewallRuleSeen, so a case changes just the property it is about.
FirewallRuleSeen Rule(const std::u16string& name, const std::u16string& program,
                      std::int32_t direction = kRuleDirectionOut,
                      std::int32_t action = kRuleActionBlock) {
  FirewallRuleSeen rule;
  rule.name = name;
  rule.application = program;
  rule.direction = direction;
  rule.action = action;
  return rule;
}

TEST(StateAlreadyHolds, ExistsAbsentOrCannotTell) {
  // Left empty on purpose: it compares equal to a std::nullopt result.
  const std::optional<PathEnd> kRun;  // netsh decides
  const struct {
    const char* name;
    RuleVerb verb;
    bool answers;
    std::vector<FirewallRuleSeen> rules;
    std::optional<PathEnd> holds;
  } cases[] = {
      {"block: ours already there", RuleVerb::kBlock, true,
       {Rule(kToolRule, u"C:\\APPS\\tool.exe")}, PathEnd::kAlreadyBlocked},
      {"block: none of that name", RuleVerb::kBlock, true, {Rule(u"Other", kToolPath)}, kRun},
      {"block: that name for another program", RuleVerb::kBlock, true,
       {Rule(kToolRule, u"C:\\Apps\\Tool2.exe")}, kRun},
      {"block: that name without a program", RuleVerb::kBlock, true, {Rule(kToolRule, u"")}, kRun},
      {"block: an inbound rule", RuleVerb::kBlock, true,
       {Rule(kToolRule, kToolPath, kRuleDirectionIn)}, kRun},
      {"block: an allowing rule", RuleVerb::kBlock, true,
       {Rule(kToolRule, kToolPath, kRuleDirectionOut, kRuleActionAllow)}, kRun},
      {"block: the firewall cannot tell", RuleVerb::kBlock, false,
       {Rule(kToolRule, kToolPath)}, kRun},
      {"restore: none of that name", RuleVerb::kUnblock, true, {Rule(u"Other", kToolPath)},
       PathEnd::kWasNotBlocked},
      {"restore: ours there", RuleVerb::kUnblock, true, {Rule(kToolRule, kToolPath)}, kRun},
      // Not ours, but netsh deletes only a rule of this name and program:
      // let it say whether there was one.
      {"restore: that name for another program", RuleVerb::kUnblock, true,
       {Rule(kToolRule, u"C:\\Apps\\Tool2.exe")}, kRun},
      {"restore: the firewall cannot tell", RuleVerb::kUnblock, false, {}, kRun},
  };
  // The lookup record is compared in full for each case, so without the resets the names asked for
  // by earlier cases would be counted too.
  for (const auto& c : cases) {
    ResetFake();
    ResetShell();
    Shell().rules_answer = c.answers;
    Shell().rules = c.rules;
    EXPECT_EQ(StateAlreadyHolds(FakePlatform(), FakeShellPlatform(), c.verb, kToolPath), c.holds)
        << c.name;
    // One question, by rule name, is expected in every case, even where the firewall cannot
    // answer. A second lookup or one by another name fails here.
    EXPECT_EQ(Shell().rules_asked, std::vector<std::u16string>{kToolRule}) << c.name;
  }
}

// A path outside the code page is looked up under the name netsh gets.
TEST(StateAlreadyHolds, NameOutsideTheCodePage) {
  ResetFake();
  ResetShell();
  Shell().rules_answer = true;
  // The stored program has a small ł and the path a capital Ł, so folding only ASCII letters would
  // not match them.
  Shell().rules = {Rule(u"Vantorel-app.exe-889a0d5088f4d7d720ce2f22a827ee86",
                        u"c:\\users\\łukasz\\appdata\\local\\app.exe")};
  EXPECT_EQ(StateAlreadyHolds(FakePlatform(), FakeShellPlatform(), RuleVerb::kBlock,
                              u"C:\\Users\\Łukasz\\AppData\\Local\\App.exe"),
            PathEnd::kAlreadyBlocked);
}

// A path ending in a backslash names no program and so has no rule name. Restoring makes this
// strict: looking up a rule that is absent could otherwise be taken for "was not blocked".
TEST(StateAlreadyHolds, NoProgramNoQuestion) {
  ResetFake();
  ResetShell();
  Shell().rules_answer = true;
  EXPECT_EQ(StateAlreadyHolds(FakePlatform(), FakeShellPlatform(), RuleVerb::kUnblock,
                              u"C:\\Folder\\"),
            std::nullopt);
  EXPECT_TRUE(Shell().rules_asked.empty());
}

TEST(ProfilesWithFirewallOff, OnlyProfilesInUse) {
  constexpr std::int32_t kFails = kNotImplementedResult;
  const struct {
    const char* name;
    std::int32_t in_use_result;
    // The expected report is the overlap of in_use and off. In the second case domain and private
    // are in use while private and public are off, so private alone is reported.
    std::int32_t in_use;
    std::int32_t enabled_result;
    std::int32_t off;
    std::int32_t reported;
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
    EXPECT_EQ(ProfilesWithFirewallOff(FakeShellPlatform()), c.reported) << c.name;
    // The order counts as well: domain, private, public, leaving out profiles not in use. When the
    // profiles in use are unknown, no profile may be asked about.
    EXPECT_EQ(Shell().profiles_asked, c.asked) << c.name;
  }
}

}  // namespace
