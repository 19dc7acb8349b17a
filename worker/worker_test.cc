#include "worker/worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "handoff/queued_signal.h"
#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_worker_platform.h"
#include "worker/worker_turn.h"

namespace {

const std::u16string kNetsh = u"\"C:\\Windows\\system32\\netsh.exe\" ";

// What Vantorel.exe starts netsh with for verb and path, on the same machine.
std::u16string VantorelStarts(const std::u16string& verb, const std::u16string& path,
                              FakeCodePage code_page) {
  // The path is quoted so that one with spaces, such as C:\Program Files\App\app.exe, stays a
  // single argument.
  const FakeWindows& run = RunOn(u"Vantorel.exe " + verb + u" \"" + path + u"\"", code_page);
  // An ASSERT would not compile here, as it returns without a value from a function that must give
  // a string.
  EXPECT_EQ(run.starts.size(), 1u) << "Vantorel.exe started nothing";
  // The check above does not stop the function, so an empty list must not be indexed. The empty
  // string then differs from the worker's command line and fails the comparison too.
  return run.starts.empty() ? std::u16string() : run.starts[0].command_line;
}

WorkerStatus RunWorkerOn(const std::u16string& verb, const std::vector<std::u16string>& paths,
                         FakeCodePage code_page = FakeCodePage::k1252) {
  ResetFake();
  ResetWorker();
  Fake().code_page = code_page;
  // A started netsh that WaitForSingleObject would not see end runs on.
  for (const FakeNetshEnd& end : Shell().netsh_ends) {
    Worker().netsh_ms.push_back(end.wait == kWaitTimeout ? kFakeNever : kFakeNetshMs);
  }
  return RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                   WorkerCommand{verb, paths, {}, {}});
}

// The same core code as Vantorel.exe: the same rule name and netsh text for
// every path, whichever code page holds it.
TEST(RunWorker, EachPathGetsWhatVantorelGives) {
  // The paths mix characters inside and outside the code page of their run: Ł is not in code page
  // 1252, and in code page 932 the second byte of 表 is 0x5C, the same as a backslash. A path
  // handled as bytes of the code page would come out differently.
  const struct {
    std::u16string verb;
    std::vector<std::u16string> paths;
    FakeCodePage code_page;
  } cases[] = {
      {u"block",
       {u"C:\\Apps\\Tool.EXE", u"C:\\Program Files\\App\\app.exe", u"C:\\CAFÉ\\ÉTÉ.EXE",
        u"C:\\Users\\Łukasz\\AppData\\Local\\app.exe", u"D:/x/a\u3000b.exe"},
       FakeCodePage::k1252},
      {u"unblock", {u"C:\\x\\ＡＰＰ.exe", u"C:\\x\\a¥b.exe", u"C:\\x\\Ⅰ.exe", u"C:\\日本\\表.exe"},
       FakeCodePage::k932},
  };
  for (const auto& c : cases) {
    std::vector<std::u16string> expected;
    for (const std::u16string& path : c.paths) {
      // The expected text comes from a run of Vantorel.exe itself, so this test holds no copy of
      // the rule name or the netsh arguments and keeps working when both programs change together.
      expected.push_back(VantorelStarts(c.verb, path, c.code_page));
    }
    // Drops the netsh starts of the case before, so that the list compared below belongs to this
    // worker run alone.
    ResetShell();
    EXPECT_EQ(RunWorkerOn(c.verb, c.paths, c.code_page), kWorkerAllDone);
    std::vector<std::u16string> started;
    for (const FakeStart& start : Shell().netsh_starts) started.push_back(start.command_line);
    // Compares the order too: netsh is started in the order of the paths.
    EXPECT_EQ(started, expected);
    // Starts by Vantorel.exe are recorded in Fake(), those the worker waits for in Shell().
    // RunWorkerOn has cleared Fake() since the expected lines were made, so any entry would be the
    // worker's.
    EXPECT_TRUE(Fake().starts.empty()) << "the unwaited start was used";
  }
}

// Gives the position of the first call of that name at or after from. A missing call is reported
// and gives the length of the log, which is past every real position.
std::size_t At(const std::string& name, std::size_t from = 0) {
  const auto& calls = Shell().calls;
  const auto found = std::find(calls.begin() + static_cast<std::ptrdiff_t>(from), calls.end(), name);
  EXPECT_NE(found, calls.end()) << name << " was not called";
  return static_cast<std::size_t>(found - calls.begin());
}

// Gives the position of the last call of that name.
std::size_t LastAt(const std::string& name) {
  const auto& calls = Shell().calls;
  const auto found = std::find(calls.rbegin(), calls.rend(), name);
  EXPECT_NE(found, calls.rend()) << name << " was not called";
  // Counts back from the reverse end: in a log of 5 with the match at position 3, rend() - found
  // is 4, and less 1 gives 3. For a missing call 0 - 1 wraps to the largest value, so a check that
  // it comes before something fails as well.
  return static_cast<std::size_t>(calls.rend() - found) - 1;
}

// The ticket first, then the progress window; the turn before any netsh;
// every netsh in the job; the turn given up and the window closed before
// the box.
TEST(RunWorker, TicketWindowTurnJobThenBox) {
  ResetShell();
  EXPECT_EQ(RunWorkerOn(u"block", {u"C:\\a.exe", u"C:\\b.exe", u"C:\\c.exe"}), kWorkerAllDone);
  EXPECT_EQ(At("CreatePrivateNamespaceW"), 0u);
  EXPECT_LT(At("CreateMutexW"), At("StartProgressDialog"));
  EXPECT_LT(At("CreateMutexW"), At("CreateProcessW"));
  EXPECT_LT(At("CreateJobObjectW"), At("CreateProcessW"));
  EXPECT_EQ(Worker().assigned,
            (std::vector<void*>{FakeProcessHandle(0), FakeProcessHandle(1), FakeProcessHandle(2)}));
  EXPECT_EQ(Worker().lines.at(0), u"title|Vantorel");
  EXPECT_EQ(Worker().lines.at(2), u"1|Blocking network access for the selected programs");
  // The job is closed after the last netsh, then the own ticket is let go;
  // closed as a job, so that the watchdog no longer ends it.
  EXPECT_EQ(Worker().jobs_closed, std::vector<void*>{FakeJobHandle()});
  const std::vector<void*>& closed = Shell().closed_handles;
  const auto job = std::find(closed.begin(), closed.end(), FakeJobHandle());
  ASSERT_NE(job, closed.end());
  EXPECT_EQ(std::count(closed.begin(), job, FakeProcessHandle(2)), 1);
  EXPECT_EQ(Worker().released.back(), u"Vantorel\\Ticket0");
  EXPECT_LT(LastAt("ReleaseMutex"), At("StopProgressDialog"));
  EXPECT_LT(At("StopProgressDialog"), At("MessageBoxW"));
  EXPECT_EQ(Shell().calls.back(), "MessageBoxW");
}

// Nothing the worker does comes before its ticket: not the window, not its
// texts, not a rule name, so a worker started after it never goes first
// however fast it starts. The companion's event is set once the ticket is
// owned, and the turn is given up before the box.
std::vector<std::string> steps;  // "<step> <tickets owned then>"

void Step(const char* step) {
  steps.push_back(std::string(step) + " " + std::to_string(FakeOwnedMutexes().size()));
}

TEST(RunWorker, TheTicketComesFirst) {
  Platform platform = FakePlatform();
  platform.CharLowerBuffW = [](char16_t* text, std::uint32_t length) {
    Step("lower");
    return FakePlatform().CharLowerBuffW(text, length);
  };
  ShellPlatform shell = FakeShellPlatform();
  shell.FindResourceExW = [](std::uint32_t block, std::uint16_t language, std::size_t* size) {
    Step("texts");
    return FakeShellPlatform().FindResourceExW(block, language, size);
  };
  shell.MessageBoxW = [](const char16_t* text, const char16_t* caption, std::uint32_t type) {
    Step("box");
    FakeShellPlatform().MessageBoxW(text, caption, type);
  };
  WorkerPlatform worker = FakeWorkerPlatform();
  worker.StartProgressDialog = [](const char16_t* title, const char16_t* cancel) {
    Step("window");
    return FakeWorkerPlatform().StartProgressDialog(title, cancel);
  };
  worker.SetEvent = [](const char16_t* name) {
    Step("queued");
    return FakeWorkerPlatform().SetEvent(name);
  };
  ResetShell();
  ResetFake();
  ResetWorker();
  steps.clear();
  Worker().events = {QueuedEventName(77)};
  WorkerCommand command{u"block", {u"C:\\a.exe"}, {}, {}};
  command.queued = 77;
  EXPECT_EQ(RunWorker(platform, shell, worker, FakeItemPlatform(), command), kWorkerAllDone);
  EXPECT_EQ(Worker().events_set, std::vector<std::u16string>{QueuedEventName(77)});
  // With the ticket owned from the first step to the turn's end: the event,
  // the window and the rule names; without it after, only texts and the box.
  const auto given_up = std::find_if(steps.begin(), steps.end(), [](const std::string& step) {
    return step.back() == '0';
  });
  ASSERT_NE(given_up, steps.begin());
  EXPECT_EQ(steps.front(), "queued 1");
  for (const char* step : {"window 1", "lower 1"}) {
    EXPECT_NE(std::find(steps.begin(), given_up, step), given_up) << step;
  }
  for (auto after = given_up; after != steps.end(); ++after) {
    EXPECT_TRUE(*after == "texts 0" || *after == "box 0") << *after;
  }
  EXPECT_EQ(steps.back(), "box 0");
}

// The progress window and the box in the user's UI language, counts in
// its locale's digits.
TEST(RunWorker, WindowAndBoxInTheUsersLanguage) {
  const struct {
    std::uint16_t language;
    std::vector<std::u16string> lines;  // the window's first five texts (line 1 again after the turn)
    std::u16string box;
  } cases[] = {
      {0x0407,
       {u"title|Vantorel", u"cancel|Wird nach den bereits begonnenen Änderungen beendet",
        u"1|Netzwerkzugriff für die ausgewählten Programme wird blockiert",
        u"1|Netzwerkzugriff für die ausgewählten Programme wird blockiert", u"2|Programm 1 von 2"},
       u"Der Netzwerkzugriff wurde für 2 Programme blockiert: a.exe und b.exe."},
      {0x0411,
       {u"title|Vantorel", u"cancel|既に開始した変更が終わりしだい停止します",
        u"1|選択したプログラムのネットワーク アクセスをブロックしています",
        u"1|選択したプログラムのネットワーク アクセスをブロックしています", u"2|プログラム 1/2"},
       u"2 個のプログラムのネットワーク アクセスをブロックしました: a.exe、b.exe。"},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().ui_language = c.language;
    EXPECT_EQ(RunWorkerOn(u"block", {u"C:\\a.exe", u"C:\\b.exe"}), kWorkerAllDone);
    ASSERT_GE(Worker().lines.size(), 5u);
    EXPECT_EQ(std::vector<std::u16string>(Worker().lines.begin(), Worker().lines.begin() + 5),
              c.lines);
    ASSERT_EQ(Shell().boxes.size(), 1u);
    EXPECT_EQ(Shell().boxes[0].text, c.box);
    EXPECT_EQ(Shell().boxes[0].caption, u"Vantorel");
  }
}

TEST(RunWorker, StatusBoxAndPolicy) {
  const std::u16string kBlocked2 = u"Network access was blocked for 2 programs: a.exe and b.exe.";
  const struct {
    const char* name;
    std::u16string verb;
    std::vector<std::u16string> paths;
    std::vector<FakeNetshEnd> ends;
    std::int32_t modify_state;
    WorkerStatus status;
    std::uint32_t icon;
    std::u16string text;
    bool policy_asked;
  } cases[] = {
      {"all blocked", u"block", {u"C:\\a.exe", u"C:\\b.exe"}, {}, kModifyStateOk, kWorkerAllDone,
       kBoxIconInformation, kBlocked2, true},
      {"all restored, policy not asked", u"unblock", {u"C:\\a.exe"}, {}, kModifyStateGpOverride,
       kWorkerAllDone, kBoxIconInformation, u"Network access was restored for 1 program: a.exe.",
       false},
      {"blocked but ignored", u"block", {u"C:\\a.exe", u"C:\\b.exe"}, {}, kModifyStateGpOverride,
       kWorkerPolicyIgnores, kBoxIconWarning,
       kBlocked2 + u"\n\nWindows ignores these rules: group policy turns off local firewall rules "
                   u"in the active public profile.",
       true},
      {"netsh fails and times out", u"block", {u"C:\\a.exe", u"C:\\Dir\\B.exe", u"C:\\c.exe"},
       {{kWaitObject0, 0, true}, {kWaitObject0, 1, true}, {kWaitTimeout, 0, true}},
       kModifyStateOk, kWorkerSomeFailed, kBoxIconWarning,
       u"Network access was blocked for 1 program: a.exe.\n\nCould not block 2 programs:\n"
       u"B.exe: netsh could not add the rule (exit code 1). Check that the Windows Defender "
       u"Firewall service is running, then try again.\n"
       u"c.exe: netsh did not finish within 60 seconds and was stopped, so the rule may or may "
       u"not be in place. Try again.",
       true},
      {"nothing blocked, policy not asked", u"block", {u"C:\\a.exe"}, {{kWaitObject0, 2, true}},
       kModifyStateGpOverride, kWorkerSomeFailed, kBoxIconError,
       u"Could not block 1 program:\na.exe: netsh could not add the rule (exit code 2). Check "
       u"that the Windows Defender Firewall service is running, then try again.",
       false},
      {"paths that name no program start nothing", u"unblock",
       {u"", u" \t", u"C:\\Folder\\", u"C:\\ok.exe"}, {}, kModifyStateOk, kWorkerSomeFailed,
       kBoxIconWarning,
       u"Network access was restored for 1 program: ok.exe.\n\nSkipped 3 items:\n"
       u": this is not the full path of a program file.\n"
       u" \t: this is not the full path of a program file.\n"
       u"C:\\Folder\\: this is not the full path of a program file.",
       false},
      {"a path ending in a slash names a folder", u"block", {u"C:\\Tools/", u"D:/Apps/Tool/"}, {},
       kModifyStateOk, kWorkerSomeFailed, kBoxIconError,
       u"No program was blocked.\n\nSkipped 2 items:\n"
       u"C:\\Tools/: this is not the full path of a program file.\n"
       u"D:/Apps/Tool/: this is not the full path of a program file.",
       false},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().netsh_ends = c.ends;
    Shell().modify_state = c.modify_state;
    EXPECT_EQ(RunWorkerOn(c.verb, c.paths), c.status) << c.name;
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    EXPECT_EQ(Shell().boxes[0].text, c.text) << c.name;
    EXPECT_EQ(Shell().boxes[0].caption, u"Vantorel") << c.name;
    EXPECT_EQ(Shell().boxes[0].type, c.icon | kBoxSetForeground) << c.name;
    EXPECT_EQ(Shell().calls.back(), "MessageBoxW") << c.name;
    const bool asked = std::find(Shell().calls.begin(), Shell().calls.end(),
                                 "get_LocalPolicyModifyState") != Shell().calls.end();
    EXPECT_EQ(asked, c.policy_asked) << c.name;
    EXPECT_TRUE(Shell().shell_starts.empty()) << c.name;
    EXPECT_TRUE(Fake().starts.empty()) << c.name;
  }
}

// Where the firewall cannot answer (as under Wine), the policy values decide.
TEST(RunWorker, PolicyValueZeroWarnsThatRulesMayBeIgnored) {
  ResetShell();
  Shell().profile_types_result = static_cast<std::int32_t>(0x80004001);
  Shell().modify_state_result = static_cast<std::int32_t>(0x80004001);
  Shell().policy_values[u"SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\PublicProfile|"
                        u"AllowLocalPolicyMerge"] = 0;
  EXPECT_EQ(RunWorkerOn(u"block", {u"C:\\a.exe"}), kWorkerPolicyIgnores);
  ASSERT_EQ(Shell().boxes.size(), 1u);
  EXPECT_EQ(Shell().boxes[0].text,
            u"Network access was blocked for 1 program: a.exe.\n\nWindows may ignore these rules: "
            u"group policy turns off local firewall rules in the public profile.");
}

TEST(RunWorker, NoSystemDirectoryStartsNothing) {
  ResetShell();
  ResetFake();
  Fake().system_directory.clear();
  ResetWorker();
  EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                      WorkerCommand{u"block", {u"C:\\a.exe"}, {}, {}}),
            kWorkerSomeFailed);
  EXPECT_TRUE(Shell().netsh_starts.empty());
  ASSERT_EQ(Shell().boxes.size(), 1u);
  EXPECT_EQ(Shell().boxes[0].text,
            u"Could not block 1 program:\na.exe: netsh could not be started. Try again; if that "
            u"fails too, restart Windows.");
}

// A netsh start that Windows refused for want of resources and that went
// through the second time is not the user's concern: the box says what was
// done, as if the first had gone through. Refused twice, it is a failure.
TEST(RunWorker, AStartRefusedForWantOfResourcesOnceIsNotReported) {
  ResetShell();
  Shell().create_errors = {1359};
  EXPECT_EQ(RunWorkerOn(u"block", {u"C:\\a.exe", u"C:\\b.exe"}), kWorkerAllDone);
  EXPECT_EQ(Shell().netsh_starts.size(), 3u);
  ASSERT_EQ(Shell().boxes.size(), 1u);
  EXPECT_EQ(Shell().boxes[0].text, u"Network access was blocked for 2 programs: a.exe and b.exe.");
  EXPECT_EQ(Shell().boxes[0].type, kBoxIconInformation | kBoxSetForeground);

  ResetShell();
  Shell().create_errors = {1359, 1359};
  EXPECT_EQ(RunWorkerOn(u"block", {u"C:\\a.exe", u"C:\\b.exe"}), kWorkerSomeFailed);
  EXPECT_EQ(Shell().netsh_starts.size(), 3u);
  ASSERT_EQ(Shell().boxes.size(), 1u);
  EXPECT_NE(Shell().boxes[0].text.find(u"Could not block 1 program:\na.exe: "), std::u16string::npos)
      << std::string(Shell().boxes[0].text.begin(), Shell().boxes[0].text.end());
}

// Where the firewall answers, a program already in the wanted state gets no
// netsh run and is counted as done; after blocking, a profile in use whose
// firewall is off is named.
TEST(RunWorker, FirewallViewSettlesPathsWithoutNetsh) {
  // The rule of C:\a.exe.
  const std::u16string kRuleA = u"Vantorel-a.exe-c6e185c1d22e1c0b9d569fd366c81c8e";
  const struct {
    const char* name;
    std::u16string verb;
    std::u16string netsh_for;  // the one path netsh ran for (a restore: as the store holds it)
    std::uint32_t icon;
    std::u16string text;
    bool off_asked;
  } cases[] = {
      {"block: a already blocked, b added", u"block", u"c:\\b.exe", kBoxIconWarning,
       u"Network access was blocked for 1 program: b.exe. 1 program was already blocked, so "
       u"nothing was added for it: a.exe.\n\nWindows Defender Firewall is turned off in the "
       u"active public profile, so these rules have no effect there until it is turned on.",
       true},
      {"restore: b was not blocked, a deleted", u"unblock", u"C:\\A.exe",
       kBoxIconInformation,
       u"Network access was restored for 1 program: a.exe. 1 program was not blocked, so there "
       u"was nothing to restore: b.exe.",
       false},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().rules_answer = true;
    Shell().firewall_off = kProfilePublic;
    ResetFake();
    ResetWorker();
    Shell().rules = {FirewallRuleSeen{}};
    Shell().rules[0].name = kRuleA;
    Shell().rules[0].application = u"C:\\A.exe";
    EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                        WorkerCommand{c.verb, {u"C:\\a.exe", u"C:\\b.exe"}, {}, {}}),
              kWorkerAllDone)
        << c.name;
    // A block asks for each rule by its name; a restore walks the rules once.
    EXPECT_EQ(Shell().rules_asked.size(), c.verb == u"block" ? 2u : 0u) << c.name;
    EXPECT_EQ(Shell().rules_walked.size(), c.verb == u"block" ? 0u : 1u) << c.name;
    ASSERT_EQ(Shell().netsh_starts.size(), 1u) << c.name;
    EXPECT_NE(Shell().netsh_starts[0].command_line.find(u"program=\"" + c.netsh_for + u"\""),
              std::u16string::npos)
        << c.name;
    // The rule a restore found is deleted outbound only.
    EXPECT_EQ(Shell().netsh_starts[0].command_line.find(u"\" dir=out program=") != std::u16string::npos,
              c.verb == u"unblock")
        << c.name;
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    EXPECT_EQ(Shell().boxes[0].text, c.text) << c.name;
    EXPECT_EQ(Shell().boxes[0].type, c.icon | kBoxSetForeground) << c.name;
    EXPECT_EQ(!Shell().profiles_asked.empty(), c.off_asked) << c.name;
  }
}

// Line 2 counts the selection's programs while the firewall is asked and
// while netsh runs, one total throughout; the bar moves in both phases,
// one step per program in each, and never goes back.
TEST(RunWorker, ProgressCountsTheSelectionThroughBothPhases) {
  const std::u16string kRuleA = u"Vantorel-a.exe-c6e185c1d22e1c0b9d569fd366c81c8e";
  const struct {
    const char* name;
    std::u16string verb;
    std::vector<std::u16string> counts;  // line 2, each time it is set
    std::vector<std::uint64_t> bar;      // of 6
  } cases[] = {
      {"block: a already blocked", u"block",
       {u"2|Program 1 of 3", u"2|Program 2 of 3", u"2|Program 3 of 3", u"2|Program 2 of 3",
        u"2|Program 3 of 3"},
       {1, 2, 3, 4, 5, 6}},
      {"restore: only a blocked", u"unblock",
       {u"2|Program 1 of 3", u"2|Program 2 of 3", u"2|Program 3 of 3", u"2|Program 1 of 3"},
       {1, 2, 3, 5, 6}},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().rules_answer = true;
    ResetFake();
    ResetWorker();
    Shell().rules = {FirewallRuleSeen{}};
    Shell().rules[0].name = kRuleA;
    Shell().rules[0].application = u"C:\\A.exe";
    EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                        WorkerCommand{c.verb, {u"C:\\a.exe", u"C:\\b.exe", u"C:\\c.exe"}, {}, {}}),
              kWorkerAllDone)
        << c.name;
    std::vector<std::u16string> counts;
    std::copy_if(Worker().lines.begin(), Worker().lines.end(), std::back_inserter(counts),
                 [](const std::u16string& line) { return line.rfind(u"2|", 0) == 0; });
    EXPECT_EQ(counts, c.counts) << c.name;
    EXPECT_EQ(Worker().progress_done, c.bar) << c.name;
    EXPECT_EQ(Worker().progress_total, std::vector<std::uint64_t>(c.bar.size(), 6)) << c.name;
  }
}

// A restore where another product's rule blocks the program too: only
// Vantorel's rule is deleted, and the box names the rule that still
// blocks. Every question to the firewall, before netsh and after, is one
// run's (one policy object and one rules collection).
TEST(RunWorker, ARuleNotVantorelsStillBlocksAndIsNamed) {
  const std::u16string kRuleA = u"Vantorel-a.exe-c6e185c1d22e1c0b9d569fd366c81c8e";
  ResetShell();
  Shell().rules_answer = true;
  ResetFake();
  ResetWorker();
  FirewallRuleSeen ours;
  ours.name = kRuleA;
  ours.application = u"C:\\A.exe";
  FirewallRuleSeen theirs = ours;
  theirs.name = u"MyCorp block a.exe";
  theirs.application = u"c:/a.exe";
  Shell().rules = {theirs, ours};
  EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                      WorkerCommand{u"unblock", {u"C:\\a.exe"}, {}, {}}),
            kWorkerSomeFailed);
  ASSERT_EQ(Shell().netsh_starts.size(), 1u);
  EXPECT_NE(Shell().netsh_starts[0].command_line.find(u"name=\"" + kRuleA + u"\""),
            std::u16string::npos);
  ASSERT_EQ(Shell().boxes.size(), 1u);
  EXPECT_EQ(Shell().boxes[0].text,
            u"Could not restore network access for 1 program:\na.exe: still blocked by the rule "
            u"“MyCorp block a.exe”, which Vantorel did not make and leaves as it is. Switch it off "
            u"or delete it in Windows Defender Firewall with Advanced Security (wf.msc) if the "
            u"program should reach the network.");

  const std::vector<std::string>& calls = Shell().calls;
  const auto begin = std::find(calls.begin(), calls.end(), "BeginFirewallQuestions");
  const auto end = std::find(calls.begin(), calls.end(), "EndFirewallQuestions");
  ASSERT_NE(begin, calls.end());
  ASSERT_NE(end, calls.end());
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "BeginFirewallQuestions"), 1);
  EXPECT_EQ(Shell().question_runs, 0);
  for (auto call = calls.begin(); call != calls.end(); ++call) {
    if (*call == "Item" || *call == "EnumRules" || call->rfind("get_", 0) == 0) {
      EXPECT_TRUE(call > begin && call < end) << *call << " outside the run's questions";
    }
  }
  // The box comes after the run's questions have ended.
  EXPECT_LT(end - calls.begin(),
            std::find(calls.begin(), calls.end(), "MessageBoxW") - calls.begin());
}

// "remove" (the window's removal of the rules of programs that no longer
// exist) deletes exactly as "unblock" does: the rules the firewall shows,
// or, where it cannot answer, what Vantorel.exe's unblock gives; only its
// progress line and its box speak of removed rules.
TEST(RunWorker, ARemovalDeletesAsARestoreDoes) {
  const std::u16string kRuleA = u"Vantorel-a.exe-c6e185c1d22e1c0b9d569fd366c81c8e";
  const struct {
    const char* name;
    bool firewall_answers;
    std::vector<std::u16string> netsh;  // each netsh's command line, in order
    std::u16string text;
  } cases[] = {
      {"the firewall shows one rule", true,
       {kNetsh + u"advfirewall firewall delete rule name=\"" + kRuleA +
        u"\" dir=out program=\"C:\\Old\\A.exe\""},
       u"The rule of 1 program that no longer exists was removed: a.exe. 1 program that no "
       u"longer exists had no rule left to remove: b.exe."},
      {"the firewall cannot answer", false,
       {VantorelStarts(u"unblock", u"C:\\Old\\a.exe", FakeCodePage::k1252),
        VantorelStarts(u"unblock", u"C:\\Old\\b.exe", FakeCodePage::k1252)},
       u"The rules of 2 programs that no longer exist were removed: a.exe and b.exe."},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().rules_answer = c.firewall_answers;
    ResetFake();
    ResetWorker();
    Shell().rules = {FirewallRuleSeen{}};
    Shell().rules[0].name = kRuleA;
    Shell().rules[0].application = u"C:\\Old\\A.exe";
    EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
                        FakeItemPlatform(),
                        WorkerCommand{u"remove", {u"C:\\Old\\a.exe", u"C:\\Old\\b.exe"}, {}, {}}),
              kWorkerAllDone)
        << c.name;
    std::vector<std::u16string> started;
    for (const FakeStart& start : Shell().netsh_starts) started.push_back(start.command_line);
    EXPECT_EQ(started, c.netsh) << c.name;
    EXPECT_EQ(Worker().lines.at(2), u"1|Removing the rules of programs that no longer exist")
        << c.name;
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    EXPECT_EQ(Shell().boxes[0].text, c.text) << c.name;
    EXPECT_EQ(Shell().boxes[0].type, kBoxIconInformation | kBoxSetForeground) << c.name;
    // Deleting rules leaves nothing whose effect is to be asked about.
    EXPECT_TRUE(Shell().profiles_asked.empty()) << c.name;
  }
}

// Only absolute paths get a netsh run; the others keep their place in
// the report.
TEST(RunWorker, OnlyAbsolutePathsAreChanged) {
  ResetShell();
  // A drive letter with a backslash and a \\server\share path are absolute. C:app.exe depends on
  // the current folder of drive C and \x.exe on the current drive, so the file they mean could
  // differ from one process to another.
  EXPECT_EQ(RunWorkerOn(u"block", {u"app.exe", u"C:", u"C:\\a.exe", u"C:app.exe",
                                   u"\\\\srv\\share\\b.exe", u"\\x.exe"}),
            kWorkerSomeFailed);
  // The third and the fifth path, still in their order. The count must hold before both entries
  // are read.
  ASSERT_EQ(Shell().netsh_starts.size(), 2u);
  EXPECT_NE(Shell().netsh_starts[0].command_line.find(u"program=\"c:\\a.exe\""),
            std::u16string::npos);
  EXPECT_NE(Shell().netsh_starts[1].command_line.find(u"program=\"\\\\srv\\share\\b.exe\""),
            std::u16string::npos);
  ASSERT_EQ(Shell().boxes.size(), 1u);
  const std::u16string& text = Shell().boxes[0].text;
  std::size_t refused = 0;
  const std::u16string kNotAbsolute = u": this is not the full path of a program file.";
  // Each search starts one character after the last match, so every refusal is counted once and
  // the loop ends at npos.
  for (std::size_t at = text.find(kNotAbsolute); at != std::u16string::npos;
       at = text.find(kNotAbsolute, at + 1)) {
    ++refused;
  }
  // Six paths less the two that are absolute: app.exe, C:, C:app.exe and \x.exe.
  EXPECT_EQ(refused, 4u) << "each path that is not absolute named";
}

// Where nobody sees the window station: no progress window and no box, the
// status alone tells; the work is the same.
TEST(RunWorker, UnattendedShowsNothing) {
  for (const bool visible : {true, false}) {
    ResetShell();
    ResetFake();
    ResetWorker();
    Fake().window_station_flags = visible ? kWindowStationVisible : 0;
    Shell().netsh_ends = {{kWaitObject0, 1, true}};
    EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                        WorkerCommand{u"block", {u"C:\\a.exe", u"C:\\b.exe"}, {}, {}}),
              kWorkerSomeFailed);
    EXPECT_EQ(Shell().netsh_starts.size(), 2u);
    EXPECT_EQ(Shell().boxes.size(), visible ? 1u : 0u);
    const auto& calls = Worker().calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "StartProgressDialog"), visible ? 1 : 0);
  }
}

// A command of refusals only: no netsh, no turn, no progress window; the
// box names them.
TEST(RunWorker, RefusalsOnlyRunNothing) {
  ResetShell();
  ResetFake();
  ResetWorker();
  WorkerCommand command{u"unblock", {}, {PathOutcome{u"C:\\readme.txt", PathEnd::kRefusedNotProgram, 0}}, {}};
  EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(), command),
            kWorkerSomeFailed);
  EXPECT_TRUE(Shell().netsh_starts.empty());
  // Only the watchdog: armed before and after the (no) changes, disarmed.
  EXPECT_EQ(Worker().calls,
            (std::vector<std::string>{"SetWatchdog", "SetWatchdog", "SetWatchdog"}));
  ASSERT_EQ(Shell().boxes.size(), 1u);
  EXPECT_NE(Shell().boxes[0].text.find(u"readme.txt"), std::u16string::npos);
}

// The watchdog is armed from the worker's texts to its box, each stretch
// with the words for what would be left unfinished, and disarmed just
// before the box, which may stay open as long as the user likes.
TEST(RunWorker, WatchdogFromTheTextsToTheBox) {
  for (const bool visible : {true, false}) {
    ResetShell();
    ResetFake();
    ResetWorker();
    Fake().window_station_flags = visible ? kWindowStationVisible : 0;
    EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                        WorkerCommand{u"block", {u"C:\\a.exe"}, {}, {}}),
              kWorkerAllDone);
    std::vector<FakeWatchdogCall> armed;
    for (const FakeWatchdogCall& call : Worker().watchdog) {
      if (!call.heartbeat) armed.push_back(call);
    }
    ASSERT_EQ(armed.size(), 4u);
    for (std::size_t n = 0; n < 3; ++n) {
      EXPECT_EQ(armed[n].milliseconds, kStallMs) << n;
      EXPECT_EQ(armed[n].show, visible) << n;
    }
    EXPECT_EQ(armed[0].text.rfind(u"Vantorel stopped because Windows did not answer for 5 minutes "
                                  u"before anything was changed, so nothing was changed.", 0),
              0u);
    EXPECT_EQ(armed[1].text.rfind(u"Vantorel stopped because Windows did not answer for 5 minutes "
                                  u"while netsh was changing the rules", 0),
              0u);
    EXPECT_EQ(armed[2].text,
              u"Vantorel stopped because Windows did not answer for 5 minutes after the rules were "
              u"changed, so it could not check whether they take effect. What was done:\n\n"
              u"Network access was blocked for 1 program: a.exe.");
    EXPECT_EQ(armed[3].milliseconds, 0u);
    // The netsh stretch begins before the first netsh, the last after the last.
    EXPECT_LT(At("SetWatchdog", At("SetWatchdog") + 1), At("CreateProcessW"));
    EXPECT_GT(LastAt("SetWatchdog"), LastAt("CreateProcessW"));
    if (visible) {
      EXPECT_LT(LastAt("SetWatchdog"), At("MessageBoxW"));
    }
  }
  EXPECT_EQ(kStallMs, 5u * 60 * 1000) << "the texts say 5 minutes";
}

// The worker's own waits are bounded but long (the turn up to 10 minutes, a
// netsh up to 60 seconds): while it waits, it tells the watchdog so often
// that it never fires on them.
TEST(RunWorker, LongWaitsKeepTheWatchdogQuiet) {
  const struct {
    const char* name;
    std::uint64_t earlier_ms;  // an earlier selection holds its ticket so long; 0: none
    std::size_t paths;
    std::uint64_t netsh_ms;    // each netsh's run time
    std::uint64_t item_ms;     // each firewall question's time; 0: the firewall cannot answer
  } cases[] = {
      {"the turn, 9 minutes", 9 * 60 * 1000, 2, 1000, 0},
      {"24 netsh that hang, 6 minutes", 0, 24, kFakeNever, 0},
      {"400 firewall questions of 1 s", 0, 400, 10, 1000},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetFake();
    ResetWorker();
    if (c.earlier_ms != 0) {
      Worker().semaphores[u"Vantorel\\Tickets"] = 1;
      Worker().mutexes[u"Vantorel\\Ticket0"] = FakeMutex{Shell().now_ms + c.earlier_ms, false};
    }
    Worker().netsh_ms.assign(c.paths, c.netsh_ms);
    Shell().rules_answer = c.item_ms != 0;
    Shell().item_ms = c.item_ms;
    std::vector<std::u16string> paths;
    for (std::size_t n = 0; n < c.paths; ++n) {
      paths.push_back(u"C:\\p" + std::u16string(n / 26 + 1, u'x') +
                      std::u16string(1, static_cast<char16_t>(u'a' + n % 26)) + u".exe");
    }
    RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
              WorkerCommand{u"block", paths, {}, {}});
    ASSERT_FALSE(Worker().watchdog.empty()) << c.name;
    std::uint64_t longest = 0;
    for (std::size_t n = 1; n < Worker().watchdog.size(); ++n) {
      longest = std::max(longest, Worker().watchdog[n].at_ms - Worker().watchdog[n - 1].at_ms);
    }
    EXPECT_LT(longest, kStallMs) << c.name;
    EXPECT_GT(Shell().now_ms - Worker().watchdog.front().at_ms, kStallMs) << c.name;
  }
}

TEST(RunWorker, CancelledBeforeDuringAndWhileWaiting) {
  const struct {
    const char* name;
    std::uint64_t cancel_after_ms;
    bool earlier_selection;  // an earlier worker holds its ticket for ever
    std::size_t started;     // of 6 paths, 250 ms each
    WorkerStatus status;
  } cases[] = {
      {"before the first start", 0, false, 0, kWorkerSomeFailed},
      {"while four run", 100, false, 4, kWorkerSomeFailed},
      {"while waiting for an earlier selection", 1000, true, 0, kWorkerSomeFailed},
      {"after the last", 5000, false, 6, kWorkerAllDone},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetFake();
    ResetWorker();
    Worker().cancel_at_ms = Shell().now_ms + c.cancel_after_ms;
    if (c.earlier_selection) {
      Worker().semaphores[u"Vantorel\\Tickets"] = 1;
      Worker().mutexes[u"Vantorel\\Ticket0"] = FakeMutex{kFakeNever, false};
    }
    const std::vector<std::u16string> paths = {u"C:\\a.exe", u"C:\\b.exe", u"C:\\c.exe",
                                               u"C:\\d.exe", u"C:\\e.exe", u"C:\\f.exe"};
    EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                        WorkerCommand{u"block", paths, {}, {}}),
              c.status)
        << c.name;
    EXPECT_EQ(Shell().netsh_starts.size(), c.started) << c.name;
    EXPECT_EQ(Shell().closed_handles.size() >= c.started, true) << c.name;
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    const std::u16string& text = Shell().boxes[0].text;
    // The box lists the programs left as they were, one a line, after
    // "You cancelled, so ...:".
    std::size_t cancelled = 0;
    const std::size_t list = text.find(u"You cancelled");
    if (list != std::u16string::npos) {
      const std::size_t end = text.find(u"\n\n", list);
      const std::u16string paragraph = text.substr(list, end - list);
      cancelled = static_cast<std::size_t>(std::count(paragraph.begin(), paragraph.end(), u'\n'));
    }
    EXPECT_EQ(cancelled, 6 - c.started) << c.name;
  }
}

// A name held for ever by someone else delays the worker only so long.
TEST(RunWorker, AnEarlierTicketHeldForEverDelaysOnlySoLong) {
  ResetShell();
  ResetFake();
  ResetWorker();
  Worker().private_namespace = false;
  Worker().semaphores[u"Global\\Vantorel.Tickets"] = 1;
  Worker().mutexes[u"Global\\Vantorel.Ticket0"] = FakeMutex{kFakeNever, false};
  const std::uint64_t start = Shell().now_ms;
  EXPECT_EQ(RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
                      WorkerCommand{u"block", {u"C:\\a.exe"}, {}, {}}),
            kWorkerAllDone);
  EXPECT_EQ(Shell().netsh_starts.size(), 1u);
  EXPECT_GE(Shell().netsh_start_times.at(0) - start, kTurnWaitMs);
  EXPECT_LT(Shell().netsh_start_times.at(0) - start, kTurnWaitMs + kCancelLookMs);
  const auto waited = std::find(Worker().lines.begin(), Worker().lines.end(),
                                u"1|Waiting for an earlier selection to finish");
  ASSERT_NE(waited, Worker().lines.end());
  // Line 1 says the verb again once the wait is over.
  EXPECT_NE(std::find(waited, Worker().lines.end(),
                      u"1|Blocking network access for the selected programs"),
            Worker().lines.end());
}

}  // namespace

namespace {

// The worker reports each folder of its command line on its own programs,
// which follow the refusals among its outcomes; a folder where nothing was
// found still gets its paragraph, without a progress window or a turn.
TEST(RunWorker, ReportsEachFolderOnItsPrograms) {
  const struct {
    const char* name;
    WorkerCommand command;
    std::u16string opening;  // the box's first paragraph
  } cases[] = {
      {"after a refusal",
       WorkerCommand{u"block", {u"C:\\App\\a.exe", u"C:\\App\\sub\\b"},
                     {PathOutcome{u"C:\\x.txt", PathEnd::kRefusedNotProgram, 0}},
                     {{u"C:\\App", 1, 0, 2}}},
       u"2 programs were found in C:\\App. 2 of them were blocked. 1 item in it could not be "
       u"read and was skipped."},
      {"nothing found", WorkerCommand{u"unblock", {}, {}, {{u"D:\\Empty", 0, 0, 0}}},
       u"No programs were found in D:\\Empty."},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetFake();
    ResetWorker();
    RunWorker(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(), c.command);
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    const std::u16string& text = Shell().boxes[0].text;
    EXPECT_EQ(text.substr(0, text.find(u"\n\n")), c.opening) << c.name;
    EXPECT_EQ(Shell().netsh_starts.size(), c.command.paths.size()) << c.name;
  }
}

}  // namespace
