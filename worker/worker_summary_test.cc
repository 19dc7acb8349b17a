/*
 * Checks the box that WorkerSummary builds, its text compared as one whole string, so that a
 * changed word, line break or order of sentences shows up. Small builders make a PathOutcome for
 * each way an item can end, Report packs them with the verb and the warnings into a WorkerReport,
 * and the tests compare the result with the expected sentences, mostly in tables of cases. The
 * messages come from the real string tables through a fake shell platform whose state the tests
 * share. English() and In() therefore reset that state before they load messages, and no test
 * depends on what an earlier one left behind.
 */
#include "worker/worker_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_shell_platform.h"

namespace {

// The English texts of the real string tables.
Messages English() {
  // The reset must come before MessagesFor, because a test may have run earlier that set another
  // UI language through In(). The expected English texts rely on the state after the reset giving
  // English.
  ResetShell();
  return MessagesFor(FakeShellPlatform());
}

// The two zeros are netsh's exit code and the Windows error of a failed start, in that order. They
// stay zero for ends that carry neither number, such as a timeout, a refusal or a cancel.
PathOutcome Ended(const std::u16string& path, PathEnd end) { return {path, end, 0, 0}; }
PathOutcome Done(const std::u16string& path) { return Ended(path, PathEnd::kDone); }
PathOutcome Failed(const std::u16string& path, std::uint32_t code) {
  // What a code means depends on the verb. Exit code 1 while blocking reads as "could not add the
  // rule (exit code 1)", while the same code when restoring reads as "found no rule to delete",
  // and code 2 when restoring as "could not delete the rule (exit code 2)".
  return {path, PathEnd::kFailed, code, 0};
}
// A delete of a rule the firewall had just shown, failed with code.
PathOutcome SeenFailed(const std::u16string& path, std::uint32_t code) {
  PathOutcome outcome = Failed(path, code);
  // This flag alone changes the sentence for exit code 1 of a delete. Without it the box says that
  // netsh found no rule, so the program was most likely not blocked. With it the rule is known to
  // have been there, so the box says that netsh could not delete it (exit code 1).
  outcome.rule_seen = true;
  return outcome;
}
// The outcome of a rule that is Vantorel's own but was left in place. The rule's name is quoted in
// the box, so that the user can find and delete it in the firewall's own console.
PathOutcome RuleLeft(const std::u16string& path, const std::u16string& rule) {
  PathOutcome outcome = Ended(path, PathEnd::kRuleLeft);
  outcome.rule = rule;
  return outcome;
}
PathOutcome NotStarted(const std::u16string& path, std::uint32_t error) {
  // The error goes in the fourth place and the exit code stays zero, as netsh never ran. Swapping
  // the two would still compile, since both are plain numbers. An error of 0 is a case of its own:
  // it gives the sentence without a number, "netsh could not be started", while 1450 is shown as
  // "(Windows error 1450)".
  return {path, PathEnd::kNotStarted, 0, error};
}

// The defaults describe a plain run: the default policy, no profile with its firewall off, no
// cancel and no doubt about the order. A case thus names just the conditions it is about, but to
// reach a later one it must spell out those before it, as the "order not ensured" case does.
WorkerReport Report(RuleVerb verb, std::vector<PathOutcome> outcomes,
                    LocalRulesPolicy policy = LocalRulesPolicy(), std::int32_t firewall_off = 0,
                    bool cancelled = false, bool order_not_ensured = false) {
  // Aggregate initialization, so the values must follow the order in which WorkerReport declares
  // its members. The last braces are the empty list of folders, and removal, not listed here,
  // keeps its default of false. WithFolders and Removal set these two afterwards.
  return {verb, std::move(outcomes), policy, firewall_off, cancelled, order_not_ensured, {}};
}

// Short names for the tables below. An unblock is called a restore here because that is the word
// the box uses for it.
constexpr RuleVerb kBlock = RuleVerb::kBlock;
constexpr RuleVerb kRestore = RuleVerb::kUnblock;
// A default policy, the same value Report falls back on. Cases pass it by name where an argument
// after it is needed, and expect no sentence about group policy from it.
const LocalRulesPolicy kApplied{};
// The verdict comes first, then the profiles it concerns. With kIgnored the box speaks of the
// "active" profiles, or of "this computer" when no profile bit is set. With kMaybeIgnored it says
// that Windows "may" ignore the rules and leaves out "active".
const LocalRulesPolicy kIgnoredPublic{LocalRulesPolicy::kIgnored, kProfilePublic};
constexpr std::uint32_t kInfo = kBoxIconInformation;
constexpr std::uint32_t kWarn = kBoxIconWarning;
constexpr std::uint32_t kError = kBoxIconError;

// One selection's whole box: its text and its icon, in English.
struct BoxCase {
  // Printed when a check fails, as that is the one thing that tells which row of a table went
  // wrong.
  const char* name;
  WorkerReport report;
  // The whole expected text, blank lines between paragraphs included. There is no line break at
  // the end.
  std::u16string text;
  std::uint32_t icon;
};

// Uses EXPECT rather than ASSERT, so that a wrong text does not hide a wrong icon and the
// remaining cases of the table still run. The messages are loaded anew for each case.
void ExpectBox(const BoxCase& c) {
  const SummaryBox box = WorkerSummary(English(), c.report);
  EXPECT_EQ(box.text, c.text) << c.name;
  EXPECT_EQ(box.icon, c.icon) << c.name;
}

// "Network access was blocked for 1 program: <name>."
std::u16string Blocked1(const std::u16string& name) {
  // The full stop belongs to the sentence, so what follows in the same paragraph must begin with a
  // space and what follows in a new one with two line breaks. The name may carry its folder, as in
  // "tool.exe (in C:\B)".
  return u"Network access was blocked for 1 program: " + name + u".";
}
const std::u16string kBlocked1 = Blocked1(u"a.exe");
// The reason without the program's name: each use puts "a.exe: " or the like in front. It holds
// for exit code 1 of an add, so cases with another code write the sentence out.
const std::u16string kAddFailed =
    u"netsh could not add the rule (exit code 1). Check that the Windows Defender Firewall "
    u"service is running, then try again.";

// The whole box, text and icon, for each kind of selection. The icon is
// the error icon when nothing is in the wanted state, information when
// everything is and nothing warns, else the warning icon.
TEST(WorkerSummary, TextsAndIcons) {
  // The case with all of netsh's failures has eleven outcomes: one done and ten failed. Ten is
  // exactly kFailuresListed, so each still gets its own line; an eleventh failure would move to a
  // closing "and 1 more" line. Its paths also mix separators: "D:/x/five.exe" and "E:gone.exe"
  // must come out as "five.exe" and "gone.exe". Small exit codes appear in decimal, but 3221225477
  // appears as 0xC0000005. Where Tool.exe and tool.exe meet, names differing just in case count as
  // the same, so both are shown with their folders.
  const BoxCase cases[] = {
      {"one blocked", Report(kBlock, {Done(u"C:\\Apps\\Tool.exe")}, kApplied),
       Blocked1(u"Tool.exe"), kInfo},
      {"three restored",
       Report(kRestore, {Done(u"C:\\a.exe"), Done(u"C:\\b.exe"), Done(u"C:\\c.exe")}),
       u"Network access was restored for 3 programs: a.exe, b.exe and c.exe.", kInfo},
      {"one blocked, one already",
       Report(kBlock, {Done(u"C:\\a.exe"), Ended(u"C:\\b.exe", PathEnd::kAlreadyBlocked)}),
       kBlocked1 + u" 1 program was already blocked, so nothing was added for it: b.exe.", kInfo},
      {"all already blocked",
       Report(kBlock, {Ended(u"C:\\a.exe", PathEnd::kAlreadyBlocked),
                 Ended(u"C:\\b.exe", PathEnd::kAlreadyBlocked)}),
       u"2 programs were already blocked, so nothing was added for them: a.exe and b.exe.", kInfo},
      {"restored, and some were not blocked",
       Report(kRestore, {Done(u"C:\\a.exe"), Ended(u"C:\\b.exe", PathEnd::kWasNotBlocked),
                   Ended(u"C:\\c.exe", PathEnd::kWasNotBlocked)}),
       u"Network access was restored for 1 program: a.exe. 2 programs were not blocked, so there "
       u"was nothing to restore: b.exe and c.exe.",
       kInfo},
      {"one was not blocked", Report(kRestore, {Ended(u"C:\\a.exe", PathEnd::kWasNotBlocked)}),
       u"1 program was not blocked, so there was nothing to restore: a.exe.", kInfo},
      {"every way netsh can fail, by file name",
       Report(kBlock,
        {Done(u"C:\\ok.exe"), Failed(u"C:\\Program Files\\Łódź\\ünï.exe", 1),
         Failed(u"D:/x/five.exe", 5), Failed(u"crash.exe", 3221225477u),
         Ended(u"C:\\x\\slow.exe", PathEnd::kTimedOut), NotStarted(u"E:gone.exe", 0),
         NotStarted(u"C:\\denied.exe", 5), NotStarted(u"C:\\nonetsh.exe", 2),
         NotStarted(u"C:\\odd.exe", 1450), Ended(u"C:\\x\\lost.exe", PathEnd::kUnread),
         Ended(u"C:\\deep\\long.exe", PathEnd::kTooLong)}),
       Blocked1(u"ok.exe") +
           u"\n\nCould not block 10 programs:\n"
           u"ünï.exe: " + kAddFailed + u"\n"
           u"five.exe: netsh could not add the rule (exit code 5). Check that the Windows Defender "
           u"Firewall service is running, then try again.\n"
           u"crash.exe: netsh could not add the rule (exit code 0xC0000005). Check that the "
           u"Windows Defender Firewall service is running, then try again.\n"
           u"slow.exe: netsh did not finish within 60 seconds and was stopped, so the rule may or "
           u"may not be in place. Try again.\n"
           u"gone.exe: netsh could not be started. Try again; if that fails too, restart Windows.\n"
           u"denied.exe: Windows denied access to netsh.exe, so it could not be started. Security "
           u"software may be blocking it.\n"
           u"nonetsh.exe: netsh.exe was not found in the Windows system folder.\n"
           u"odd.exe: netsh could not be started (Windows error 1450). Try again.\n"
           u"lost.exe: netsh ran, but Windows could not tell how it ended, so the rule may or may "
           u"not be in place. Try again.\n"
           u"long.exe: the path is too long to pass to netsh. Move the program to a folder with a "
           u"shorter path.",
       kWarn},
      {"nothing restored: what netsh's exit codes say",
       Report(kRestore, {Failed(u"C:\\a.exe", 1), Failed(u"C:\\b.exe", 2)}),
       u"Could not restore network access for 2 programs:\n"
       u"a.exe: netsh found no rule to delete, so it was most likely not blocked. If it still "
       u"cannot reach the network, check that the Windows Defender Firewall service is running, "
       u"then try again.\n"
       u"b.exe: netsh could not delete the rule (exit code 2). Check that the Windows Defender "
       u"Firewall service is running, then try again.",
       kError},
      {"a rule the firewall showed that netsh could not delete; a rule left alone",
       Report(kRestore, {Done(u"C:\\ok.exe"), SeenFailed(u"C:\\a.exe", 1),
                         RuleLeft(u"C:\\x\\b.exe", u"Vantorel-b.exe-0123456789abcdef0123456789abcdef")}),
       u"Network access was restored for 1 program: ok.exe.\n\n"
       u"Could not restore network access for 2 programs:\n"
       u"a.exe: netsh could not delete the rule (exit code 1). Check that the Windows Defender "
       u"Firewall service is running, then try again.\n"
       u"b.exe: Vantorel's rule “Vantorel-b.exe-0123456789abcdef0123456789abcdef” names the "
       u"program in a form that cannot be passed to netsh, so it was left as it is. Delete it in "
       u"Windows Defender Firewall with Advanced Security (wf.msc).",
       kWarn},
      {"still blocked by another's rule",
       Report(kRestore, {Done(u"C:\\ok.exe"), [] {
                           // Built in a lambda that is called on the spot, because Ended has no
                           // parameter for the rule's name and the table needs a single expression
                           // here. The program stays blocked, so it counts as not restored
                           // although no netsh command failed.
                           PathOutcome outcome = Ended(u"C:\\b.exe", PathEnd::kBlockedByOther);
                           outcome.rule = u"MyCorp block b.exe";
                           return outcome;
                         }()}),
       u"Network access was restored for 1 program: ok.exe.\n\n"
       u"Could not restore network access for 1 program:\n"
       u"b.exe: still blocked by the rule “MyCorp block b.exe”, which Vantorel did not make and "
       u"leaves as it is. Switch it off or delete it in Windows Defender Firewall with Advanced "
       u"Security (wf.msc) if the program should reach the network.",
       kWarn},
      {"one program not blocked", Report(kBlock, {Failed(u"C:\\a.exe", 1)}),
       u"Could not block 1 program:\na.exe: " + kAddFailed, kError},
      {"same file name in two folders",
       Report(kBlock, {Failed(u"C:\\A\\Tool.exe", 1), Done(u"C:\\B\\tool.exe")}),
       Blocked1(u"tool.exe (in C:\\B)") + u"\n\nCould not block 1 program:\nTool.exe (in C:\\A): " +
           kAddFailed,
       kWarn},
      {"every reason to skip an item",
       Report(kBlock,
        {Ended(u"C:\\Folder", PathEnd::kRefusedFolder),
         Ended(u"C:\\gone.exe", PathEnd::kRefusedMissing),
         Ended(u"C:\\notes.txt", PathEnd::kRefusedNotProgram),
         Ended(u"C:\\Link.lnk", PathEnd::kRefusedShortcut),
         Ended(u"C:\\locked.exe", PathEnd::kRefusedUnreadable),
         Ended(u"C:\\Linked Tools", PathEnd::kRefusedLink),
         Ended(u"app.exe", PathEnd::kNotAProgram), Ended(u"C:\\Dir\\", PathEnd::kNotAProgram),
         Done(u"C:\\ok.exe")}),
       Blocked1(u"ok.exe") +
           u"\n\nSkipped 8 items:\n"
           u"Folder: this is a folder. Select the programs in it instead.\n"
           u"gone.exe: this file does not exist.\n"
           u"notes.txt: this file is not a program.\n"
           u"Link.lnk: this shortcut does not lead to a program.\n"
           u"locked.exe: this file could not be read to tell whether it is a program.\n"
           u"Linked Tools: this folder is a link to another place, and links are not followed. "
           u"Select the folder it leads to instead.\n"
           u"app.exe: this is not the full path of a program file.\n"
           u"C:\\Dir\\: this is not the full path of a program file.",
       kWarn},
      {"only skipped items", Report(kBlock, {Ended(u"C:\\notes.txt", PathEnd::kRefusedNotProgram)}),
       u"No program was blocked.\n\nSkipped 1 item:\nnotes.txt: this file is not a program.",
       kError},
      {"nothing to restore", Report(kRestore, {Ended(u"C:\\F", PathEnd::kRefusedFolder)}),
       u"Network access was not restored for any program.\n\nSkipped 1 item:\n"
       u"F: this is a folder. Select the programs in it instead.",
       kError},
      {"empty", Report(kBlock, {}), u"No program was blocked.", kError},
      {"cancelled part way",
       Report(kBlock,
        {Done(u"C:\\a.exe"), Ended(u"C:\\b.exe", PathEnd::kCancelled),
         Ended(u"C:\\c.exe", PathEnd::kCancelled)},
        kApplied, 0, true),
       kBlocked1 + u"\n\nYou cancelled, so 2 programs were left as they were:\nb.exe\nc.exe",
       kWarn},
      {"cancelled before anything",
       Report(kRestore, {Ended(u"C:\\a.exe", PathEnd::kCancelled)}, kApplied, 0, true),
       u"Network access was not restored for any program.\n\n"
       u"You cancelled, so 1 program was left as it was:\na.exe",
       kError},
      {"order not ensured",
       Report(kRestore, {Done(u"C:\\a.exe")}, kApplied, 0, false, true),
       u"Network access was restored for 1 program: a.exe.\n\nVantorel could not make sure that "
       u"this selection was handled after the ones before it. If you blocked or restored the "
       u"same programs just before, do it again to be sure your last choice holds.",
       kWarn},
      {"rules ignored in the profile in use", Report(kBlock, {Done(u"C:\\a.exe")}, kIgnoredPublic),
       kBlocked1 + u"\n\nWindows ignores these rules: group policy turns off local firewall rules "
                   u"in the active public profile.",
       kWarn},
      {"rules ignored in two profiles in use",
       Report(kBlock, {Done(u"C:\\a.exe")},
              {LocalRulesPolicy::kIgnored, kProfileDomain | kProfilePrivate}),
       kBlocked1 + u"\n\nWindows ignores these rules: group policy turns off local firewall rules "
                   u"in the active domain and private profiles.",
       kWarn},
      {"rules ignored, no profile named",
       Report(kBlock, {Done(u"C:\\a.exe")}, {LocalRulesPolicy::kIgnored, 0}),
       kBlocked1 + u"\n\nWindows ignores these rules: group policy turns off local firewall rules "
                   u"on this computer.",
       kWarn},
      {"rules maybe ignored, every profile, one failed",
       Report(kBlock, {Done(u"C:\\a.exe"), Failed(u"C:\\b.exe", 1)},
        {LocalRulesPolicy::kMaybeIgnored, kProfileDomain | kProfilePrivate | kProfilePublic}),
       kBlocked1 + u"\n\nCould not block 1 program:\nb.exe: " + kAddFailed +
           u"\n\nWindows may ignore these rules: group policy turns off local firewall rules in "
           u"the domain, private and public profiles.",
       kWarn},
      {"rules already in place can be ignored too",
       Report(kBlock, {Ended(u"C:\\a.exe", PathEnd::kAlreadyBlocked)},
              {LocalRulesPolicy::kMaybeIgnored, kProfileDomain}),
       u"1 program was already blocked, so nothing was added for it: a.exe.\n\nWindows may "
       u"ignore these rules: group policy turns off local firewall rules in the domain profile.",
       kWarn},
      {"firewall off, group policy too",
       Report(kBlock, {Done(u"C:\\a.exe")}, kIgnoredPublic, kProfilePrivate | kProfilePublic),
       kBlocked1 + u"\n\nWindows ignores these rules: group policy turns off local firewall rules "
                   u"in the active public profile.\n\nWindows Defender Firewall is turned off in "
                   u"the active private and public profiles, so these rules have no effect there "
                   u"until it is turned on.",
       kWarn},
      {"firewall off in one profile",
       Report(kBlock, {Done(u"C:\\a.exe")}, kApplied, kProfileDomain),
       kBlocked1 + u"\n\nWindows Defender Firewall is turned off in the active domain profile, so "
                   u"these rules have no effect there until it is turned on.",
       kWarn},
      {"no warning when no rule is in place",
       Report(kBlock, {Failed(u"C:\\a.exe", 1)}, kIgnoredPublic, kProfilePublic),
       u"Could not block 1 program:\na.exe: " + kAddFailed, kError},
      {"no warning for restored programs",
       Report(kRestore, {Done(u"C:\\a.exe")}, kIgnoredPublic, kProfilePublic),
       u"Network access was restored for 1 program: a.exe.", kInfo},
  };
  // The cases are taken by reference, as each holds a whole report with its vector of outcomes.
  for (const BoxCase& c : cases) ExpectBox(c);
}

// Past ten, a list names the rest on one line, so the box's text (which
// Ctrl+C copies) still holds every name; each list counts on its own.
TEST(WorkerSummary, LongListsNameTheRestOnOneLine) {
  // Starts with the colon because it is appended right after a file name. The code is 2 and not 1,
  // since exit code 1 of a delete that carries no rule_seen would give the sentence about no rule
  // being found.
  const std::u16string kDeleteFailed =
      u": netsh could not delete the rule (exit code 2). Check that the Windows Defender Firewall "
      u"service is running, then try again.";
  std::vector<PathOutcome> outcomes;
  std::u16string failures = u"Could not restore network access for 14 programs:";
  // Makes a.exe to n.exe. The first ten, a to j, are expected with their reason; the other four, k
  // to n, are left for the closing line.
  for (std::size_t i = 0; i < 14; ++i) {
    // Adding i to a char16_t gives an int, so the cast is needed to get a character back. The
    // names stay single letters as long as the loop runs at most 26 times.
    const std::u16string name = std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".exe";
    outcomes.push_back(Failed(u"C:\\" + name, 2));
    if (i < kFailuresListed) failures += u"\n" + name + kDeleteFailed;
  }
  // 14 failures less the 10 listed leave 4. The names are joined with "and" before the last, and
  // no reason is given for them.
  failures += u"\nand 4 more: k.exe, l.exe, m.exe and n.exe.";
  std::u16string skipped = u"Skipped 11 items:";
  // Eleven refused items in the same report, one past the limit. Had the two lists shared one
  // count, the fourteen failures would have used it up and no skipped item would be listed with
  // its reason.
  for (std::size_t i = 0; i < 11; ++i) {
    const std::u16string name = std::u16string(1, static_cast<char16_t>(u'a' + i)) + u".txt";
    outcomes.push_back(Ended(u"C:\\" + name, PathEnd::kRefusedNotProgram));
    if (i < kFailuresListed) skipped += u"\n" + name + u": this file is not a program.";
  }
  skipped += u"\nand 1 more: k.txt.";
  // Added last, yet its sentence is expected first: the box orders its paragraphs by how items
  // ended, not by their place in the selection.
  outcomes.push_back(Done(u"C:\\z.exe"));
  EXPECT_EQ(WorkerSummary(English(), Report(kRestore, outcomes)).text,
            u"Network access was restored for 1 program: z.exe.\n\n" + failures + u"\n\n" +
                skipped);

  // Keeps just the first ten outcomes, the failures a.exe to j.exe. The skipped items and z.exe go
  // too, so a "more" in the text could come from the list of failures alone.
  outcomes.resize(kFailuresListed);  // exactly as many as are listed: no "more"
  const std::u16string text = WorkerSummary(English(), Report(kRestore, outcomes)).text;
  // A search for the bare word works because none of the other sentences in this box contains it.
  EXPECT_EQ(text.find(u"more"), std::u16string::npos);
  // The colon matters: it shows that the tenth program is listed with its reason. In a closing
  // line of names, j.exe would be followed by a comma, "and" or a full stop.
  EXPECT_NE(text.find(u"j.exe: "), std::u16string::npos);
}

// The messages of the real string tables in a UI language.
Messages In(std::uint16_t language) {
  ResetShell();
  // Set after the reset, so that the reset cannot overwrite it, and before MessagesFor, which
  // picks the string table by it.
  Shell().ui_language = language;
  return MessagesFor(FakeShellPlatform());
}

// count programs C:\P\p1.exe, p2.exe..., each ended so.
std::vector<PathOutcome> Numbered(std::size_t count, PathEnd end) {
  std::vector<PathOutcome> outcomes;
  // Counts from 1, so that the names match the expected p1.exe, p2.exe and so on. A count of zero
  // gives an empty vector.
  for (std::size_t n = 1; n <= count; ++n) {
    std::u16string digits;
    // Takes the digits from the right and puts each in front of the earlier ones. For 10 it first
    // inserts "0", then "1" before it, which gives "10". It would leave the text empty for zero,
    // which does not occur as n starts at 1.
    for (std::size_t rest = n; rest > 0; rest /= 10) {
      digits.insert(digits.begin(), static_cast<char16_t>(u'0' + rest % 10));
    }
    outcomes.push_back(Ended(u"C:\\P\\p" + digits + u".exe", end));
  }
  return outcomes;
}

// The sentences of what was done name their programs, as the lists of what
// was not do: by file name, by folder too where two share it; ten at most,
// then how many more; in the user's language.
TEST(WorkerSummary, WhatWasDoneNamesItsPrograms) {
  constexpr std::uint16_t kEnglish = 0x0409;
  constexpr std::uint16_t kGerman = 0x0407;
  constexpr std::uint16_t kJapanese = 0x0411;
  // Has commas throughout and no "and", so it fits just the lists that go on with " and 140 more"
  // or the like. With exactly ten programs the "and" stands before p10.exe, which is why that case
  // writes its names out. The German cases use it too, as the names are joined the same way there.
  const std::u16string kTen =
      u"p1.exe, p2.exe, p3.exe, p4.exe, p5.exe, p6.exe, p7.exe, p8.exe, p9.exe, p10.exe";
  // Japanese joins names with its own comma and no space after it, so the list for the other
  // languages cannot be reused.
  const std::u16string kTenJa =
      u"p1.exe、p2.exe、p3.exe、p4.exe、p5.exe、p6.exe、p7.exe、p8.exe、p9.exe、p10.exe";
  // One blocked program is put in front of eleven that already were. Each sentence counts for
  // itself: the first names its one program in full, the second names ten and adds "1 more".
  std::vector<PathOutcome> eleven_already = Numbered(11, PathEnd::kAlreadyBlocked);
  eleven_already.insert(eleven_already.begin(), Done(u"C:\\z.exe"));
  // A row has no icon, as the wording in each language is what matters here; the icons are checked
  // through BoxCase. The number after the names is the total less kSucceededNamed: 150 programs
  // give 140 more, and 12 give 2.
  const struct {
    const char* name;
    // Passed to In(), which loads the messages for this row.
    std::uint16_t language;
    WorkerReport report;
    std::u16string text;
  } cases[] = {
      {"ten, all named", kEnglish, Report(kBlock, Numbered(10, PathEnd::kDone)),
       u"Network access was blocked for 10 programs: p1.exe, p2.exe, p3.exe, p4.exe, p5.exe, "
       u"p6.exe, p7.exe, p8.exe, p9.exe and p10.exe."},
      {"150: ten, then how many more", kEnglish, Report(kBlock, Numbered(150, PathEnd::kDone)),
       u"Network access was blocked for 150 programs: " + kTen + u" and 140 more."},
      {"eleven already blocked beside one blocked", kEnglish, Report(kBlock, eleven_already),
       u"Network access was blocked for 1 program: z.exe. 11 programs were already blocked, so "
       u"nothing was added for them: " + kTen + u" and 1 more."},
      {"a restore past ten", kEnglish, Report(kRestore, Numbered(12, PathEnd::kWasNotBlocked)),
       u"12 programs were not blocked, so there was nothing to restore: " + kTen + u" and 2 more."},
      {"one file name in two folders", kEnglish,
       Report(kBlock, {Done(u"C:\\A\\tool.exe"),
                       Ended(u"D:\\B\\Tool.exe", PathEnd::kAlreadyBlocked),
                       Done(u"C:\\A\\other.exe")}),
       u"Network access was blocked for 2 programs: tool.exe (in C:\\A) and other.exe. 1 program "
       u"was already blocked, so nothing was added for it: Tool.exe (in D:\\B)."},
      {"German", kGerman,
       Report(kBlock, {Done(u"C:\\a.exe"), Done(u"C:\\b.exe"),
                       Ended(u"C:\\c.exe", PathEnd::kAlreadyBlocked)}),
       u"Der Netzwerkzugriff wurde für 2 Programme blockiert: a.exe und b.exe. 1 Programm war "
       u"bereits blockiert, daher wurde dafür nichts hinzugefügt: c.exe."},
      {"German past ten, one name in two folders", kGerman,
       Report(kRestore, [] {
         // Eleven restored programs leave one beyond the ten named, which checks the German
         // singular "1 weiteres". The two x.exe that follow belong to the other sentence, where
         // each needs its folder to be told apart.
         std::vector<PathOutcome> outcomes = Numbered(11, PathEnd::kDone);
         outcomes.push_back(Ended(u"C:\\A\\x.exe", PathEnd::kWasNotBlocked));
         outcomes.push_back(Ended(u"C:\\B\\x.exe", PathEnd::kWasNotBlocked));
         return outcomes;
       }()),
       u"Der Netzwerkzugriff wurde für 11 Programme wiederhergestellt: " + kTen +
           u" und 1 weiteres. 2 Programme waren nicht blockiert, daher gab es nichts "
           u"wiederherzustellen: x.exe (in C:\\A) und x.exe (in C:\\B)."},
      {"Japanese", kJapanese,
       Report(kBlock, {Done(u"C:\\a.exe"), Done(u"C:\\b.exe"),
                       Ended(u"C:\\c.exe", PathEnd::kAlreadyBlocked)}),
       u"2 個のプログラムのネットワーク アクセスをブロックしました: a.exe、b.exe。"
       u"1 個のプログラムは既にブロックされていたため、何も追加しませんでした: c.exe。"},
      {"Japanese past ten, one name in two folders", kJapanese,
       Report(kRestore, [] {
         // Thirteen less ten leaves the 3 of the expected text. The two x.exe check that the
         // folder is put in the Japanese form, "(C:\A 内)".
         std::vector<PathOutcome> outcomes = Numbered(13, PathEnd::kDone);
         outcomes.push_back(Ended(u"C:\\A\\x.exe", PathEnd::kWasNotBlocked));
         outcomes.push_back(Ended(u"C:\\B\\x.exe", PathEnd::kWasNotBlocked));
         return outcomes;
       }()),
       u"13 個のプログラムのネットワーク アクセスを復元しました: " + kTenJa +
           u" ほか 3 個。2 個のプログラムはブロックされていなかったため、復元するものはありませんでした: "
           u"x.exe (C:\\A 内)、x.exe (C:\\B 内)。"},
  };
  for (const auto& c : cases) {
    // The messages are loaded again for each row, since the language changes from one to the next.
    EXPECT_EQ(WorkerSummary(In(c.language), c.report).text, c.text) << c.name;
  }
}

// A removal of the rules of programs that no longer exist.
WorkerReport Removal(std::vector<PathOutcome> outcomes, bool cancelled = false) {
  // A removal is an unblock with one more flag, so it starts from a restore report. With the flag
  // left out, the same outcomes would be worded as network access restored.
  WorkerReport report = Report(kRestore, std::move(outcomes), kApplied, 0, cancelled);
  // Set by hand because Report does not take it and leaves it false.
  report.removal = true;
  return report;
}

PathOutcome OthersRule(const std::u16string& path, const std::u16string& rule) {
  // The same end as the "still blocked by another's rule" case of a restore. In a removal it is
  // worded as a rule that "still names" the program, since a program that is gone cannot be
  // blocked.
  PathOutcome outcome = Ended(path, PathEnd::kBlockedByOther);
  outcome.rule = rule;
  return outcome;
}

// The programs of a removal no longer exist: the box says their rules were
// removed (never that their network access was restored), that none were
// left, or which are left and why, in words that fit a program gone.
TEST(WorkerSummary, RemovalSaysTheRulesWereRemoved) {
  // Exit code 1 appears twice on purpose: for a.exe, with no rule seen, it means that the rule was
  // most likely removed already, while for b.exe, whose rule the firewall had shown, it is a
  // failed delete. A program with no rules left counts as a success, so a mix of removed and none
  // left still gets the information icon. A program held by another's rule does not, so alone it
  // gives the error icon.
  const BoxCase cases[] = {
      {"one removed", Removal({Done(u"C:\\Old\\Gone.exe")}),
       u"The rule of 1 program that no longer exists was removed: Gone.exe.", kInfo},
      {"removed, and none left for others",
       Removal({Done(u"C:\\a.exe"), Done(u"C:\\b.exe"),
                Ended(u"C:\\c.exe", PathEnd::kWasNotBlocked),
                Ended(u"C:\\d.exe", PathEnd::kWasNotBlocked)}),
       u"The rules of 2 programs that no longer exist were removed: a.exe and b.exe. 2 programs "
       u"that no longer exist had no rules left to remove: c.exe and d.exe.",
       kInfo},
      {"twelve: ten named, then how many more", Removal(Numbered(12, PathEnd::kDone)),
       u"The rules of 12 programs that no longer exist were removed: p1.exe, p2.exe, p3.exe, "
       u"p4.exe, p5.exe, p6.exe, p7.exe, p8.exe, p9.exe, p10.exe and 2 more.",
       kInfo},
      {"what was left, and why",
       Removal({Done(u"C:\\ok.exe"), Failed(u"C:\\a.exe", 1), SeenFailed(u"C:\\b.exe", 1),
                Failed(u"C:\\c.exe", 2), OthersRule(u"C:\\d.exe", u"MyCorp block d.exe"),
                RuleLeft(u"C:\\e.exe", u"Vantorel-e.exe-x"),
                Ended(u"C:\\f.exe", PathEnd::kTimedOut)}),
       u"The rule of 1 program that no longer exists was removed: ok.exe.\n\n"
       u"Could not remove all the rules of 6 programs:\n"
       u"a.exe: netsh found no rule to delete, so the rule was most likely removed already.\n"
       u"b.exe: netsh could not delete the rule (exit code 1). Check that the Windows Defender "
       u"Firewall service is running, then try again.\n"
       u"c.exe: netsh could not delete the rule (exit code 2). Check that the Windows Defender "
       u"Firewall service is running, then try again.\n"
       u"d.exe: the rule “MyCorp block d.exe”, which Vantorel did not make, still names it and is "
       u"left as it is. Delete it in Windows Defender Firewall with Advanced Security (wf.msc) if "
       u"it is no longer needed.\n"
       u"e.exe: Vantorel's rule “Vantorel-e.exe-x” names the program in a form that cannot be "
       u"passed to netsh, so it was left as it is. Delete it in Windows Defender Firewall with "
       u"Advanced Security (wf.msc).\n"
       u"f.exe: netsh did not finish within 60 seconds and was stopped, so the rule may or may not "
       u"be in place. Try again.",
       kWarn},
      {"one left by another's rule alone",
       Removal({OthersRule(u"C:\\a.exe", u"MyCorp block a.exe")}),
       u"Could not remove all the rules of 1 program:\na.exe: the rule “MyCorp block a.exe”, which "
       u"Vantorel did not make, still names it and is left as it is. Delete it in Windows Defender "
       u"Firewall with Advanced Security (wf.msc) if it is no longer needed.",
       kError},
      {"cancelled before any", Removal({Ended(u"C:\\a.exe", PathEnd::kCancelled)}, true),
       u"No rule was removed.\n\nYou cancelled, so 1 program was left as it was:\na.exe", kError},
  };
  for (const BoxCase& c : cases) ExpectBox(c);
  // In the user's language.
  const WorkerReport some =
      Removal({Done(u"C:\\a.exe"), Done(u"C:\\b.exe"), Ended(u"C:\\c.exe", PathEnd::kWasNotBlocked)});
  // Two programs removed and one with nothing left, so that both the plural and the singular form
  // of these sentences are checked. Just the text is compared here.
  EXPECT_EQ(WorkerSummary(In(0x0407), some).text,
            u"Die Regeln von 2 Programmen, die nicht mehr existieren, wurden entfernt: a.exe und "
            u"b.exe. Für 1 Programm, das nicht mehr existiert, war keine Regel mehr zu entfernen: "
            u"c.exe.");
  EXPECT_EQ(WorkerSummary(In(0x0411), some).text,
            u"存在しないプログラム 2 個の規則を削除しました: a.exe、b.exe。"
            u"存在しないプログラム 1 個には、削除する規則が残っていませんでした: c.exe。");
}

}  // namespace

namespace {

// Takes the finished report by value and hands it back, so it can wrap a call to Report inside a
// table. The folders hold ranges into the report's outcomes, so the outcomes must already be in
// their final order. Report and the other helpers are visible here because unnamed namespaces in
// one source file are the same namespace.
WorkerReport WithFolders(WorkerReport report, std::vector<FolderGroup> folders) {
  report.folders = std::move(folders);
  return report;
}

// Each selected folder opens the box with its paragraph, its programs
// counted by how they ended; the lists that follow are the usual ones.
TEST(WorkerSummary, FolderParagraphsFirst) {
  // The last number of a folder is how many outcomes it covers, not where they end. C:\App begins
  // at index 2, after x.txt and Direct.exe, and covers the three outcomes 2, 3 and 4; its other 2
  // is the number of items that could not be read. Those have no outcome, so "Skipped 1 item"
  // counts x.txt alone. Programs in a folder are counted twice, in its paragraph and in the usual
  // sentences: a.exe is one of the "2 programs" beside Direct.exe. An empty folder gets its own
  // sentence and leaves the icon at information.
  const BoxCase cases[] = {
      {"a folder beside a refusal and a program",
       WithFolders(Report(kBlock, {Ended(u"C:\\x.txt", PathEnd::kRefusedNotProgram),
                                   Done(u"C:\\Direct.exe"), Done(u"C:\\App\\a.exe"),
                                   Ended(u"C:\\App\\b.exe", PathEnd::kAlreadyBlocked),
                                   Failed(u"C:\\App\\c.exe", 1)}),
                   {{u"C:\\App", 2, 2, 3}}),
       u"3 programs were found in C:\\App. 1 of them was blocked. 1 of them was already "
       u"blocked. 1 of them could not be blocked. 2 items in it could not be read and were "
       u"skipped.\n\n"
       u"Network access was blocked for 2 programs: Direct.exe and a.exe. 1 program was already "
       u"blocked, so nothing was added for it: b.exe.\n\nCould not block 1 program:\nc.exe: " +
           kAddFailed +
           u"\n\nSkipped 1 item:\nx.txt: this file is not a program.",
       kWarn},
      {"two folders, one empty, when restoring",
       WithFolders(Report(kRestore, {Done(u"D:\\A\\a.exe"),
                                     Ended(u"D:\\A\\b.exe", PathEnd::kWasNotBlocked)}),
                   {{u"D:\\Empty", 0, 0, 0}, {u"D:\\A", 0, 0, 2}}),
       u"No programs were found in D:\\Empty.\n\n2 programs were found in D:\\A. 1 of them was "
       u"restored. 1 of them was not blocked, so there was nothing to restore.\n\nNetwork access "
       u"was restored for 1 program: a.exe. 1 program was not blocked, so there was nothing to "
       u"restore: b.exe.",
       kInfo},
      {"a cancel in a folder",
       WithFolders(Report(kBlock, {Done(u"C:\\F\\a.exe"), Ended(u"C:\\F\\b.exe", PathEnd::kCancelled)},
                          kApplied, 0, true),
                   {{u"C:\\F", 0, 0, 2}}),
       u"2 programs were found in C:\\F. 1 of them was blocked. 1 of them was left as it was "
       u"because you cancelled.\n\n" + kBlocked1 +
           u"\n\nYou cancelled, so 1 program was left as it was:\nb.exe",
       kWarn},
  };
  // The icon is checked as well: the folder paragraphs add text, while the outcomes in these cases
  // still decide between information and warning.
  for (const BoxCase& c : cases) ExpectBox(c);
}

}  // namespace
