/*
 * Tests the wording of the result box by handing WorkerSummary small hand-made reports and
 * comparing the returned text. A table covers single outcomes, mixed failures and the policy
 * warnings; a second test deals with a list of failures longer than the box gives lines to. Three
 * small helpers build the outcomes, so that each case shows only a path and how it ended. The icon
 * is not compared.
 */
#include "shell/worker_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

PathOutcome Done(const std::u16string& path) { return {path, PathEnd::kDone, 0}; }
// The code is the number that the cases expect to see as netsh's exit code.
PathOutcome Failed(const std::u16string& path, std::uint32_t code) {
  return {path, PathEnd::kFailed, code};
}
PathOutcome Ended(const std::u16string& path, PathEnd end) { return {path, end, 0}; }

// A policy left at its defaults, for the cases that expect no policy warning.
const LocalRulesPolicy kApplied{};

TEST(WorkerSummary, Texts) {
  const struct {
    const char* name;
    RuleVerb verb;
    // The paths differ in form on purpose: backslashes, forward slashes, a drive without a slash,
    // a bare name and a trailing backslash. The cases expect the last part as the name, but the
    // whole path where it ends in a backslash and no file name is left.
    std::vector<PathOutcome> outcomes;
    // Also set to ignored in two cases that expect no warning, a block where nothing succeeded and
    // a restore, so that the missing warning is due to the outcome or the verb and not to the
    // policy.
    LocalRulesPolicy policy;
    // Compared as a whole, so the order of paragraphs, the blank lines between them and the
    // punctuation all count.
    std::u16string text;
  } cases[] = {
      {"one blocked", RuleVerb::kBlock, {Done(u"C:\\Apps\\Tool.exe")}, kApplied,
       u"Network access was blocked for 1 program."},
      {"three restored", RuleVerb::kUnblock,
       {Done(u"C:\\a.exe"), Done(u"C:\\b.exe"), Done(u"C:\\c.exe")}, kApplied,
       u"Network access was restored for 3 programs."},
      {"every kind of failure by file name", RuleVerb::kBlock,
       {Done(u"C:\\ok.exe"), Failed(u"C:\\Program Files\\Łódź\\ünï.exe", 1),
        Ended(u"D:/x/slow.exe", PathEnd::kTimedOut), Ended(u"E:gone.exe", PathEnd::kNotStarted),
        Ended(u"C:\\deep\\long.exe", PathEnd::kTooLong), Ended(u"C:\\Folder\\", PathEnd::kNotAProgram),
        Ended(u"C:\\x\\lost.exe", PathEnd::kUnread), Failed(u"crash.exe", 3221225477u)},
       kApplied,
       u"Network access was blocked for 1 program.\n\n"
       u"Could not block 7 programs:\n"
       u"ünï.exe: netsh ended with exit code 1.\n"
       u"slow.exe: netsh did not finish within 60 seconds.\n"
       u"gone.exe: netsh could not be started.\n"
       u"long.exe: the path is too long for netsh.\n"
       u"C:\\Folder\\: this is not a program file.\n"
       u"lost.exe: how netsh ended could not be read.\n"
       u"crash.exe: netsh ended with exit code 3221225477."},
      {"nothing restored", RuleVerb::kUnblock, {Failed(u"C:\\a.exe", 1)}, kApplied,
       u"Could not restore 1 program:\na.exe: netsh ended with exit code 1."},
      {"rules ignored in the profile in use", RuleVerb::kBlock, {Done(u"C:\\a.exe")},
       {LocalRulesPolicy::kIgnored, kProfilePublic},
       u"Network access was blocked for 1 program.\n\n"
       u"Windows ignores these rules: group policy turns off local firewall rules in the active "
       u"public profile."},
      {"rules ignored in two profiles in use", RuleVerb::kBlock, {Done(u"C:\\a.exe")},
       {LocalRulesPolicy::kIgnored, kProfileDomain | kProfilePrivate},
       u"Network access was blocked for 1 program.\n\n"
       u"Windows ignores these rules: group policy turns off local firewall rules in the active "
       u"domain and private profiles."},
      {"rules ignored, no profile named", RuleVerb::kBlock, {Done(u"C:\\a.exe")},
       {LocalRulesPolicy::kIgnored, 0},
       u"Network access was blocked for 1 program.\n\n"
       u"Windows ignores these rules: group policy turns off local firewall rules on this "
       u"computer."},
      {"rules maybe ignored, one profile", RuleVerb::kBlock,
       {Done(u"C:\\a.exe"), Done(u"C:\\b.exe")}, {LocalRulesPolicy::kMaybeIgnored, kProfileDomain},
       u"Network access was blocked for 2 programs.\n\n"
       u"Windows may ignore these rules: group policy turns off local firewall rules in the "
       u"domain profile."},
      {"rules maybe ignored, every profile", RuleVerb::kBlock,
       {Done(u"C:\\a.exe"), Failed(u"C:\\b.exe", 5)},
       {LocalRulesPolicy::kMaybeIgnored, kProfileDomain | kProfilePrivate | kProfilePublic},
       u"Network access was blocked for 1 program.\n\n"
       u"Could not block 1 program:\nb.exe: netsh ended with exit code 5.\n\n"
       u"Windows may ignore these rules: group policy turns off local firewall rules in the "
       u"domain, private and public profiles."},
      {"no warning when no rule was added", RuleVerb::kBlock, {Failed(u"C:\\a.exe", 1)},
       {LocalRulesPolicy::kIgnored, kProfilePublic},
       u"Could not block 1 program:\na.exe: netsh ended with exit code 1."},
      {"no warning for restored programs", RuleVerb::kUnblock, {Done(u"C:\\a.exe")},
       {LocalRulesPolicy::kIgnored, kProfilePublic},
       u"Network access was restored for 1 program."},
  };
  for (const auto& c : cases) {
    // The braces fill only verb, outcomes and policy. The firewall and order members keep their
    // defaults, so their warnings do not enter these texts.
    EXPECT_EQ(WorkerSummary({c.verb, c.outcomes, c.policy}).text, c.text) << c.name;
  }
}

// A long list of failures names the first ones and counts the rest.
TEST(WorkerSummary, LongFailureListIsCut) {
  std::vector<PathOutcome> outcomes;
  // Fourteen failures, a.exe to n.exe, four more than kFailuresListed.
  for (char16_t letter = u'a'; letter < u'a' + 14; ++letter) {
    outcomes.push_back(Failed(u"C:\\" + std::u16string(1, letter) + u".exe", 1));
  }
  // The success comes last in the report but first in the expected text: the order of paragraphs
  // does not follow the order of outcomes.
  outcomes.push_back(Done(u"C:\\z.exe"));
  std::u16string expected = u"Network access was restored for 1 program.\n\nCould not restore 14 programs:";
  for (char16_t letter = u'a'; letter < u'a' + kFailuresListed; ++letter) {
    expected += u"\n" + std::u16string(1, letter) + u".exe: netsh ended with exit code 1.";
  }
  // The 4 is 14 less the 10 of kFailuresListed. It is written out, unlike the loop bound above, so
  // it has to be changed along with that constant.
  expected += u"\nand 4 more.";
  EXPECT_EQ(WorkerSummary({RuleVerb::kUnblock, outcomes, kApplied}).text, expected);

  // Drops k.exe to n.exe and the success, which leaves ten failures.
  outcomes.resize(kFailuresListed);  // exactly as many as are listed: no "more"
  const std::u16string text = WorkerSummary({RuleVerb::kUnblock, outcomes, kApplied}).text;
  // Searches the whole text, so no other sentence for this report may contain the word.
  EXPECT_EQ(text.find(u"more"), std::u16string::npos);
  // j.exe is the tenth and last failure, so a list that stopped one entry early would be noticed
  // here.
  EXPECT_NE(text.find(u"j.exe"), std::u16string::npos);
}

}  // namespace
