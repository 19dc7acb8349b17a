#include "worker/firewall_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_worker_platform.h"
#include "tests/support/seen_rule.h"

namespace {

// The name Vantorel gives C:\Apps\Tool.EXE's rule (code page 1252).
const std::u16string kToolRule = u"Vantorel-tool.exe-c179f4e03976c7d16a344db0dba428c2";
// The capitals matter: the rule name above holds the file name in lower case, and the first case
// below spells the folder differently, so a match must not depend on case.
const std::u16string kToolPath = u"C:\\Apps\\Tool.EXE";

// A rule as netsh's add rule leaves it (FirewallRuleSeen's defaults).
FirewallRuleSeen Changed(FirewallRuleSeen rule, void (*change)(FirewallRuleSeen&)) {
  change(rule);
  return rule;
}

TEST(AlreadyBlocked, OnlyARuleThatBlocksThisProgramFully) {
  const std::optional<PathEnd> kRun;  // netsh adds its rule
  const FirewallRuleSeen ours = SeenRule(kToolRule, u"C:\\APPS\\tool.exe");
  const struct {
    const char* name;
    bool answers;
    std::vector<FirewallRuleSeen> rules;
    std::optional<PathEnd> holds;
  } cases[] = {
      {"ours already there", true, {ours}, PathEnd::kAlreadyBlocked},
      {"none of that name", true, {SeenRule(u"Other", kToolPath)}, kRun},
      {"that name for another program", true, {SeenRule(kToolRule, u"C:\\Apps\\Tool2.exe")}, kRun},
      {"that name without a program", true, {SeenRule(kToolRule, u"")}, kRun},
      {"an inbound rule", true, {SeenRule(kToolRule, kToolPath, kRuleDirectionIn)}, kRun},
      {"an allowing rule", true,
       {SeenRule(kToolRule, kToolPath, kRuleDirectionOut, kRuleActionAllow)}, kRun},
      {"switched off", true, {Changed(ours, [](FirewallRuleSeen& r) { r.enabled = false; })},
       kRun},
      {"the public profile only", true,
       {Changed(ours, [](FirewallRuleSeen& r) { r.profiles = kProfilePublic; })}, kRun},
      {"some remote addresses only", true,
       {Changed(ours, [](FirewallRuleSeen& r) { r.remote_addresses = u"10.0.0.0/8"; })}, kRun},
      {"one remote port only", true,
       {Changed(ours, [](FirewallRuleSeen& r) {
          r.protocol = kRuleProtocolTcp;
          r.remote_ports = u"443";
        })},
       kRun},
      {"the firewall cannot tell", false, {ours}, kRun},
  };
  for (const auto& c : cases) {
    ResetFake();
    ResetShell();
    Shell().rules_answer = c.answers;
    Shell().rules = c.rules;
    EXPECT_EQ(AlreadyBlocked(FakePlatform(), FakeShellPlatform(), kToolPath), c.holds) << c.name;
    EXPECT_EQ(Shell().rules_asked, std::vector<std::u16string>{kToolRule}) << c.name;
  }
}

// A path outside the code page is looked up under the name netsh gets.
TEST(AlreadyBlocked, NameOutsideTheCodePage) {
  ResetFake();
  ResetShell();
  Shell().rules_answer = true;
  Shell().rules = {SeenRule(u"Vantorel-app.exe-889a0d5088f4d7d720ce2f22a827ee86",
                        u"c:\\users\\łukasz\\appdata\\local\\app.exe")};
  EXPECT_EQ(AlreadyBlocked(FakePlatform(), FakeShellPlatform(),
                           u"C:\\Users\\Łukasz\\AppData\\Local\\App.exe"),
            PathEnd::kAlreadyBlocked);
}

TEST(AlreadyBlocked, NoProgramNoQuestion) {
  ResetFake();
  ResetShell();
  Shell().rules_answer = true;
  EXPECT_EQ(AlreadyBlocked(FakePlatform(), FakeShellPlatform(), u"C:\\Folder\\"), std::nullopt);
  EXPECT_TRUE(Shell().rules_asked.empty());
}

std::vector<std::u16string> NamesOf(const ProgramRules& rules) {
  std::vector<std::u16string> names;
  for (const FirewallRuleSeen& rule : rules.rules) names.push_back(rule.name);
  return names;
}

// Vantorel's own rules by their exact form and kind; beside them every
// other enabled outbound block rule for a program, whatever its name.
TEST(ReadBlockRules, VantorelsOwnAndEveryOtherThatBlocksAProgram) {
  ResetFake();
  ResetShell();
  ResetWorker();
  Shell().rules_answer = true;
  const std::u16string kDigest = u"-0123456789abcdef0123456789abcdef";
  const std::u16string kA = u"Vantorel-a.exe" + kDigest, kB = u"Vantorel-b.exe" + kDigest,
                       kC = u"Vantorel-c.exe" + kDigest;
  const FirewallRuleSeen off =
      Changed(SeenRule(kB, u"c:\\b.exe"), [](FirewallRuleSeen& r) { r.enabled = false; });
  const FirewallRuleSeen narrow =
      Changed(SeenRule(kC, u"c:\\c.exe"), [](FirewallRuleSeen& r) { r.profiles = kProfilePublic; });
  const FirewallRuleSeen other_off =
      Changed(SeenRule(u"MyCorp off", u"c:\\a.exe"), [](FirewallRuleSeen& r) { r.enabled = false; });
  Shell().rules = {SeenRule(kA, u"c:\\a.exe"),
                   SeenRule(u"MyCorp block a.exe", u"c:\\a.exe"),
                   SeenRule(kA, u"c:\\a.exe", kRuleDirectionIn),
                   SeenRule(kA, u"c:\\a.exe", kRuleDirectionOut, kRuleActionAllow),
                   SeenRule(kA, u""),
                   SeenRule(u"Vantorel-Updater", u"c:\\a.exe"),  // another product's, of the prefix
                   SeenRule(u"Vantorel-x\" name=\"all" + kDigest, u"c:\\a.exe"),
                   other_off,
                   off,
                   narrow};
  bool cancelled = true;
  const std::optional<BlockRulesRead> read =
      ReadBlockRules(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), &cancelled);
  ASSERT_TRUE(read.has_value());
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(NamesOf(read->vantorel), (std::vector<std::u16string>{kA, kB, kC}));
  EXPECT_EQ(NamesOf(read->others),
            (std::vector<std::u16string>{u"MyCorp block a.exe", u"Vantorel-Updater",
                                         u"Vantorel-x\" name=\"all" + kDigest}));
  EXPECT_EQ(Shell().rules_walked, std::vector<std::u16string>{u"Vantorel-|blocks"});

  for (const std::int32_t fails : {kNotImplementedResult, static_cast<std::int32_t>(0x800706BA)}) {
    Shell().enum_rules_result = fails;
    EXPECT_FALSE(
        ReadBlockRules(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), &cancelled))
        << fails;
    EXPECT_FALSE(cancelled);
  }
}

// A long walk beats the watchdog's heart after each batch, and stops at a
// cancel: then it gives nothing.
TEST(ReadBlockRules, HeartbeatsAndCancel) {
  const auto heartbeats = [] {
    return std::count_if(Worker().watchdog.begin(), Worker().watchdog.end(),
                         [](const FakeWatchdogCall& call) { return call.heartbeat; });
  };
  for (const bool cancel : {false, true}) {
    ResetFake();
    ResetShell();
    ResetWorker();
    Shell().rules_answer = true;
    for (int n = 0; n < 10 * static_cast<int>(kFakeWalkBatch); ++n) {
      Shell().rules.push_back(SeenRule(u"Other " + std::u16string(1, u'a' + n % 26), u""));
    }
    Shell().rule_ms = 10;
    FakeWorkerPlatform().StartProgressDialog(u"Vantorel", u"Cancelling");
    if (cancel) Worker().cancel_at_ms = Shell().now_ms + 3 * kFakeWalkBatch * 10;
    bool cancelled = !cancel;
    const std::optional<BlockRulesRead> read =
        ReadBlockRules(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), &cancelled);
    EXPECT_EQ(cancelled, cancel);
    EXPECT_EQ(read.has_value(), !cancel);
    EXPECT_EQ(heartbeats(), cancel ? 3 : 9) << cancel;
  }
}

}  // namespace
