#include "worker/firewall_settles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/request_rule.h"
#include "rules/netsh_arguments.h"  // the runs as the worker makes them
#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_worker_platform.h"
#include "tests/support/seen_rule.h"

namespace {

// The rule name Vantorel gives path (code page 1252).
std::u16string Name(const std::u16string& path) {
  // Called while tests are filling in Shell().rules, so what is reset here must not include the
  // shell's state. The result is dereferenced unchecked, so path must be one that gets a rule.
  ResetFake();
  return RuleForRequest(FakePlatform(), path)->name;
}

// The arguments carry the lower-cased path while the run keeps the path as selected, so tests can
// tell which of the two a result came from.
NetshRun Run(const std::u16string& path, RuleVerb verb) {
  const std::u16string name = Name(path);
  std::u16string lower = path;
  for (char16_t& unit : lower) unit = unit >= u'A' && unit <= u'Z' ? unit + 0x20 : unit;
  return NetshRun{path,
                  verb == RuleVerb::kBlock ? BlockArguments(name, lower)
                                           : UnblockArguments(name, lower),
                  name};
}

// B.exe is the one file name with a capital; its rules are written in lower case, so it matches
// only if case is ignored.
std::vector<NetshRun> Runs(RuleVerb verb) {
  return {Run(u"C:\\a.exe", verb), Run(u"C:\\B.exe", verb), Run(u"C:\\c.exe", verb),
          Run(u"C:\\d.exe", verb)};
}

void Reset() {
  ResetFake();
  ResetShell();
  ResetWorker();
  ResetItems();
  Shell().rules_answer = true;
  FakeWorkerPlatform().StartProgressDialog(u"Vantorel", u"Cancelling");
}

// kDone can mark an empty slot because it is not among the answers SettleRuns gives.
std::vector<PathEnd> Ends(const SettledRuns& settled) {
  std::vector<PathEnd> ends;
  for (const std::optional<PathOutcome>& outcome : settled.settled) {
    ends.push_back(outcome ? outcome->end : PathEnd::kDone);  // kDone: left to netsh
  }
  return ends;
}

// Cancel is looked at before each question, and the window shows which
// program is asked about.
TEST(SettleRuns, BlockAsksEachRuleAndStopsAtCancel) {
  Reset();
  Shell().rules = {SeenRule(Name(u"C:\\a.exe"), u"c:\\a.exe")};
  Shell().item_ms = 400;
  Worker().cancel_at_ms = Shell().now_ms + 700;  // during the second question
  const std::vector<NetshRun> runs = Runs(RuleVerb::kBlock);
  const SettledRuns settled =
      SettleRuns(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
                 FakeItemPlatform(), RuleVerb::kBlock, runs);
  EXPECT_TRUE(settled.cancelled);
  EXPECT_EQ(Shell().rules_asked, (std::vector<std::u16string>{Name(u"C:\\a.exe"), Name(u"C:\\B.exe")}));
  EXPECT_EQ(Ends(settled), (std::vector<PathEnd>{PathEnd::kAlreadyBlocked, PathEnd::kCancelled,
                                                 PathEnd::kCancelled, PathEnd::kCancelled}));
  EXPECT_TRUE(settled.left.empty());
  EXPECT_EQ(std::vector<std::u16string>(Worker().lines.end() - 4, Worker().lines.end()),
            (std::vector<std::u16string>{u"2|Program 1 of 4", u"3|C:\\a.exe", u"2|Program 2 of 4",
                                         u"3|C:\\B.exe"}));
  // The bar moved for the two answered, then stood: of 2 steps per program.
  EXPECT_EQ(Worker().progress_done, (std::vector<std::uint64_t>{1, 2}));
  EXPECT_EQ(Worker().progress_total, (std::vector<std::uint64_t>{8, 8}));
}

// Both verbs show each program as it is settled, counted among the
// selection's, and move the first half of the bar a step for each: a
// block as each answer comes, a restore as it matches the rules read once.
TEST(SettleRuns, ProgressShowsEachProgramAndMovesTheBar) {
  for (const RuleVerb verb : {RuleVerb::kBlock, RuleVerb::kUnblock}) {
    Reset();
    Shell().rules = {SeenRule(Name(u"C:\\c.exe"), u"c:\\c.exe")};
    Worker().lines.clear();
    const SettledRuns settled = SettleRuns(FakePlatform(), FakeShellPlatform(),
                                           FakeWorkerPlatform(), FakeItemPlatform(), verb,
                                           Runs(verb));
    EXPECT_FALSE(settled.cancelled);
    EXPECT_EQ(Worker().lines,
              (std::vector<std::u16string>{u"2|Program 1 of 4", u"3|C:\\a.exe", u"2|Program 2 of 4",
                                           u"3|C:\\B.exe", u"2|Program 3 of 4", u"3|C:\\c.exe",
                                           u"2|Program 4 of 4", u"3|C:\\d.exe"}))
        << (verb == RuleVerb::kBlock ? "block" : "restore");
    EXPECT_EQ(Worker().progress_done, (std::vector<std::uint64_t>{1, 2, 3, 4}));
    EXPECT_EQ(Worker().progress_total, std::vector<std::uint64_t>(4, 8));
  }
}

TEST(SettleRuns, BlockLeavesToNetshWhatTheFirewallDoesNotProve) {
  Reset();
  Shell().rules = {SeenRule(Name(u"C:\\a.exe"), u"c:\\a.exe"), SeenRule(Name(u"C:\\c.exe"), u"c:\\other.exe")};
  const std::vector<NetshRun> runs = Runs(RuleVerb::kBlock);
  const SettledRuns settled =
      SettleRuns(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
                 FakeItemPlatform(), RuleVerb::kBlock, runs);
  EXPECT_FALSE(settled.cancelled);
  EXPECT_EQ(Ends(settled), (std::vector<PathEnd>{PathEnd::kAlreadyBlocked, PathEnd::kDone,
                                                 PathEnd::kDone, PathEnd::kDone}));
  EXPECT_EQ(settled.owner, (std::vector<std::size_t>{1, 2, 3}));
  ASSERT_EQ(settled.left.size(), 3u);
  EXPECT_EQ(settled.left[0].arguments, runs[1].arguments);
}

// A restore deletes every rule of Vantorel's that names the program, each by
// the name and program the store holds and outbound only; a program none
// names was not blocked. A rule of the name's prefix that is not of
// Vantorel's form, or not an outbound block rule, is left alone: one that
// blocks is named instead.
TEST(SettleRuns, RestoreDeletesEveryVantorelRuleOfTheProgram) {
  Reset();
  // Rules another code page named (another digest of the same program).
  const std::u16string kOtherA = u"Vantorel-a.exe-0123456789abcdef0123456789abcdef";
  const std::u16string kOtherB = u"Vantorel-b.exe-0123456789abcdef0123456789abcdef";
  FirewallRuleSeen switched_off = SeenRule(kOtherB, u"c:\\b.exe");
  switched_off.enabled = false;
  FirewallRuleSeen inbound = SeenRule(Name(u"C:\\d.exe"), u"c:\\d.exe");
  inbound.direction = kRuleDirectionIn;
  FirewallRuleSeen allowing = SeenRule(Name(u"C:\\d.exe"), u"c:\\d.exe");
  allowing.action = kRuleActionAllow;
  Shell().rules = {SeenRule(Name(u"C:\\a.exe"), u"c:\\a.exe"), SeenRule(kOtherA, u"C:\\A.exe"),
                   SeenRule(kOtherA, u"c:\\a.exe"), switched_off,
                   SeenRule(Name(u"C:\\c.exe"), u"c:\\elsewhere\\c.exe"), inbound, allowing,
                   SeenRule(u"Vantorel-Updater", u"c:\\d.exe"), SeenRule(u"Other-d", u"c:\\d.exe")};
  const std::vector<NetshRun> runs = Runs(RuleVerb::kUnblock);
  const SettledRuns settled = SettleRuns(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
                                         FakeItemPlatform(), RuleVerb::kUnblock, runs);
  EXPECT_TRUE(Shell().rules_asked.empty());
  EXPECT_EQ(Shell().rules_walked.size(), 1u);
  EXPECT_EQ(Ends(settled), (std::vector<PathEnd>{PathEnd::kDone, PathEnd::kDone,
                                                 PathEnd::kWasNotBlocked, PathEnd::kBlockedByOther}));
  EXPECT_EQ(settled.settled[3]->rule, u"Vantorel-Updater");
  std::vector<std::u16string> texts;
  for (const NetshRun& run : settled.left) texts.push_back(run.arguments);
  const std::u16string kDelete = u"advfirewall firewall delete rule name=\"";
  EXPECT_EQ(texts, (std::vector<std::u16string>{
                       kDelete + Name(u"C:\\a.exe") + u"\" dir=out program=\"c:\\a.exe\"",
                       kDelete + kOtherA + u"\" dir=out program=\"C:\\A.exe\"",
                       kDelete + kOtherB + u"\" dir=out program=\"c:\\b.exe\""}));
  EXPECT_EQ(settled.owner, (std::vector<std::size_t>{0, 0, 1}));
  EXPECT_EQ(settled.left[1].rule_name, kOtherA);
  EXPECT_EQ(settled.left[1].path, u"C:\\a.exe");
  EXPECT_TRUE(settled.left[1].found);

  // One outcome per program: the first netsh that did not succeed, named as
  // the delete of a rule the firewall had shown.
  PathOutcome failed{u"C:\\a.exe", PathEnd::kFailed, 1};
  const std::vector<PathOutcome> outcomes = OutcomesOfRuns(
      runs, settled,
      {failed, PathOutcome{u"C:\\a.exe", PathEnd::kDone, 0},
       PathOutcome{u"C:\\B.exe", PathEnd::kDone, 0}});
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_EQ((outcomes[0].end), PathEnd::kFailed);
  EXPECT_EQ(outcomes[0].exit_code, 1u);
  EXPECT_TRUE(outcomes[0].rule_seen);
  EXPECT_EQ(outcomes[1].end, PathEnd::kDone);
  EXPECT_EQ(outcomes[1].path, u"C:\\B.exe");
  EXPECT_EQ(outcomes[2].end, PathEnd::kWasNotBlocked);
}

// Where a rule that is not Vantorel's still blocks the program (enabled,
// outbound, under any spelling of its path), a restore never says
// "restored" or "was not blocked": it names that rule, and deletes only
// Vantorel's own.
TEST(SettleRuns, RestoreNamesAnotherRuleThatStillBlocks) {
  const std::u16string kOurs = Name(u"C:\\a.exe");
  FirewallRuleSeen switched_off = SeenRule(u"MyCorp off", u"c:\\a.exe");
  switched_off.enabled = false;
  FirewallRuleSeen inbound = SeenRule(u"MyCorp in", u"c:\\a.exe", kRuleDirectionIn);
  FirewallRuleSeen ports = SeenRule(u"MyCorp 443", u"c:\\a.exe");
  ports.protocol = kRuleProtocolTcp;
  ports.remote_ports = u"443";
  const struct {
    const char* name;
    std::vector<FirewallRuleSeen> rules;
    PathEnd settled;       // kDone: netsh runs
    std::size_t deletes;   // netsh runs
    PathEnd outcome;       // once those runs succeeded
    std::u16string rule;   // the rule the outcome names
  } cases[] = {
      {"only another's", {SeenRule(u"MyCorp block a.exe", u"c:\\a.exe")},
       PathEnd::kBlockedByOther, 0, PathEnd::kBlockedByOther, u"MyCorp block a.exe"},
      {"another spelling", {SeenRule(u"MyCorp", u"C:/A.EXE")}, PathEnd::kBlockedByOther, 0,
       PathEnd::kBlockedByOther, u"MyCorp"},
      {"ours and another's", {SeenRule(u"MyCorp", u"c:\\a.exe"), SeenRule(kOurs, u"c:\\a.exe")},
       PathEnd::kDone, 1, PathEnd::kBlockedByOther, u"MyCorp"},
      {"a limited one blocks too", {ports}, PathEnd::kBlockedByOther, 0, PathEnd::kBlockedByOther,
       u"MyCorp 443"},
      {"switched off or inbound: none", {switched_off, inbound, SeenRule(kOurs, u"c:\\a.exe")},
       PathEnd::kDone, 1, PathEnd::kDone, u""},
  };
  for (const auto& c : cases) {
    Reset();
    Shell().rules = c.rules;
    const std::vector<NetshRun> runs = {::Run(u"C:\\a.exe", RuleVerb::kUnblock)};
    const SettledRuns settled = SettleRuns(FakePlatform(), FakeShellPlatform(),
                                           FakeWorkerPlatform(), FakeItemPlatform(),
                                           RuleVerb::kUnblock, runs);
    EXPECT_EQ(Ends(settled), std::vector<PathEnd>{c.settled}) << c.name;
    ASSERT_EQ(settled.left.size(), c.deletes) << c.name;
    for (const NetshRun& run : settled.left) EXPECT_EQ(run.rule_name, kOurs) << c.name;
    const std::vector<PathOutcome> ran(c.deletes, PathOutcome{u"C:\\a.exe", PathEnd::kDone, 0});
    const std::vector<PathOutcome> outcomes = OutcomesOfRuns(runs, settled, ran);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].end, c.outcome) << c.name;
    EXPECT_EQ(outcomes[0].rule, c.rule) << c.name;
  }
}

// A rule of Vantorel's whose stored program cannot stand between netsh's
// quotes as it is (here a control character, as a path a script passed may
// hold) is never put on netsh's command line: it is kept for the box, and
// the other programs' rules are deleted all the same. The box names it
// before another's rule that blocks the program too.
TEST(SettleRuns, RestoreLeavesARuleNetshCannotBeGiven) {
  Reset();
  const std::u16string kTabbed = u"C:\\x\\a\tb.exe";
  const std::u16string kKept = u"Vantorel-ab.exe-0123456789abcdef0123456789abcdef";
  Shell().rules = {SeenRule(u"MyCorp", kTabbed), SeenRule(kKept, u"c:\\x\\a\tb.exe"),
                   SeenRule(Name(u"C:\\c.exe"), u"c:\\c.exe")};
  const std::vector<NetshRun> runs = {::Run(kTabbed, RuleVerb::kUnblock),
                                      ::Run(u"C:\\c.exe", RuleVerb::kUnblock)};
  const SettledRuns settled = SettleRuns(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
                                         FakeItemPlatform(), RuleVerb::kUnblock, runs);
  ASSERT_TRUE(settled.settled[0].has_value());
  EXPECT_EQ(settled.settled[0]->end, PathEnd::kRuleLeft);
  EXPECT_EQ(settled.settled[0]->rule, kKept);
  EXPECT_EQ(settled.owner, (std::vector<std::size_t>{1}));
  for (const NetshRun& run : settled.left) {
    EXPECT_EQ(run.arguments.find(u'\t'), std::u16string::npos) << "stored text on netsh's line";
  }
  const std::vector<PathOutcome> outcomes =
      OutcomesOfRuns(runs, settled, {PathOutcome{u"C:\\c.exe", PathEnd::kDone, 0}});
  EXPECT_EQ(outcomes[0].end, PathEnd::kRuleLeft);
  EXPECT_EQ(outcomes[1].end, PathEnd::kDone);
}

// A rule made under another spelling of the program's path, or naming its
// file by its 8.3 name, is the program's: deleted by its own name and
// program, not "was not blocked".
TEST(SettleRuns, RestoreFindsTheProgramUnderAnySpelling) {
  Reset();
  AddProgram(u"C:\\Apps\\LongName.exe");
  AddAlias(u"C:\\Apps\\LONGNA~1.EXE", u"C:\\Apps\\LongName.exe");
  const std::u16string kSlashes = u"Vantorel-tool.exe-0123456789abcdef0123456789abcdef";
  const std::u16string kShort = u"Vantorel-LONGNA~1.EXE-0123456789abcdef0123456789abcdef";
  Shell().rules = {SeenRule(kSlashes, u"c:/apps/tool.exe"), SeenRule(kShort, u"C:\\Apps\\LONGNA~1.EXE")};
  const std::vector<NetshRun> runs = {::Run(u"C:\\Apps\\tool.exe", RuleVerb::kUnblock),
                                      ::Run(u"C:\\Apps\\LongName.exe", RuleVerb::kUnblock),
                                      ::Run(u"C:\\Apps\\tool.exe2", RuleVerb::kUnblock)};
  const SettledRuns settled = SettleRuns(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
                                         FakeItemPlatform(), RuleVerb::kUnblock, runs);
  EXPECT_EQ(Ends(settled),
            (std::vector<PathEnd>{PathEnd::kDone, PathEnd::kDone, PathEnd::kWasNotBlocked}));
  std::vector<std::u16string> texts;
  for (const NetshRun& run : settled.left) texts.push_back(run.arguments);
  const std::u16string kDelete = u"advfirewall firewall delete rule name=\"";
  EXPECT_EQ(texts, (std::vector<std::u16string>{
                       kDelete + kSlashes + u"\" dir=out program=\"c:/apps/tool.exe\"",
                       kDelete + kShort + u"\" dir=out program=\"C:\\Apps\\LONGNA~1.EXE\""}));
  EXPECT_EQ(settled.owner, (std::vector<std::size_t>{0, 1}));
}

TEST(SettleRuns, RestoreWhereTheFirewallCannotTellOrTheUserCancelled) {
  Reset();
  Shell().rules = {SeenRule(Name(u"C:\\a.exe"), u"c:\\a.exe")};
  Shell().enum_rules_result = static_cast<std::int32_t>(0x800706BA);
  const std::vector<NetshRun> runs = Runs(RuleVerb::kUnblock);
  SettledRuns settled = SettleRuns(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
                                   FakeItemPlatform(), RuleVerb::kUnblock, runs);
  EXPECT_EQ(Ends(settled), std::vector<PathEnd>(4, PathEnd::kDone));
  EXPECT_EQ(settled.owner, (std::vector<std::size_t>{0, 1, 2, 3}));

  Reset();
  Worker().cancel_at_ms = 0;
  settled = SettleRuns(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
                       FakeItemPlatform(), RuleVerb::kUnblock, runs);
  EXPECT_TRUE(settled.cancelled);
  EXPECT_TRUE(Shell().rules_walked.empty());
  EXPECT_EQ(Ends(settled), std::vector<PathEnd>(4, PathEnd::kCancelled));
}

}  // namespace
