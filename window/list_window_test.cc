#include "window/list_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "handoff/queued_signal.h"
#include "handoff/worker_command.h"
#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_window_platform.h"
#include "tests/support/fake_worker_platform.h"
#include "texts/decimal.h"
#include "window/row_order.h"

namespace {

// The id of the event a started run was given: the one made last before it
// (the fake clock picks it, so a test does not name it).
std::uint64_t EventIdOf(const FakeShellStart& start) {
  const std::u16string_view kMark = u"\"queued|";
  const std::size_t mark = start.parameters.rfind(kMark);
  if (mark == std::u16string::npos) return ~std::uint64_t{0};  // matches no argument
  std::uint64_t id = 0;
  for (std::size_t n = mark + kMark.size(); n < start.parameters.size() && start.parameters[n] != u'"'; ++n) {
    id = id * 10 + static_cast<std::uint64_t>(start.parameters[n] - u'0');
  }
  return id;
}

const std::u16string kOwn = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";
const std::u16string kDigest = u"0123456789abcdef0123456789abcdef";
constexpr std::int32_t kNotImplemented = static_cast<std::int32_t>(0x80004001);
constexpr std::int32_t kFailed = static_cast<std::int32_t>(0x80004005);

using Rows = std::vector<std::vector<std::u16string>>;

ListedRule Rule(const std::u16string& program, RuleEffect effect = RuleEffect::kBlocks) {
  const std::size_t separator = program.find_last_of(u'\\');
  return ListedRule{u"Vantorel-" + program.substr(separator + 1) + u"-" + kDigest, program,
                    effect};
}

// What the user does while the window is open: a task on its thread.
WindowEvent Select(std::set<std::size_t> rows, std::optional<std::size_t> focus = std::nullopt) {
  return TaskEvent([rows, focus]() {
    Window().selected = rows;
    if (focus) Window().focused = focus;
  });
}

WindowEvent SelectionChanged() {
  WindowEvent event;
  event.kind = WindowEventKind::kSelectionChanged;
  return event;
}

class ListWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    ResetShell();
    ResetItems();
    AddFolder(u"C:\\");  // the volumes answer: a file not there is gone
    AddFolder(u"D:\\");
    ResetWindow();
    rules.clear();
    result = 0;
    walks = 0;
  }

  // The walk the window reads: rules as they are at that moment, then
  // result.
  RuleWalk Walk() {
    return [this](const std::function<void(const ListedRule&)>& visit) {
      ++walks;
      for (const ListedRule& rule : std::vector<ListedRule>(rules)) visit(rule);
      return result;
    };
  }

  bool Run(const Platform& platform = FakePlatform()) {
    return RunListWindow(platform, FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(), FakeWindowPlatform(),
                         Walk(), kOwn);
  }

  // Programs that exist, in their folders, each with a rule.
  void Blocked(const std::vector<std::u16string>& programs) {
    for (const std::u16string& program : programs) {
      AddFolder(FolderOf(program));
      AddProgram(program);
      rules.push_back(Rule(program));
    }
  }

  std::vector<ListedRule> rules;
  std::int32_t result = 0;
  int walks = 0;
};

// One row for each program of Vantorel's rules, sorted by file name; the
// status line counts them as they come and when all are read.
TEST_F(ListWindowTest, ShowsOneRowForEachProgram) {
  AddProgram(u"C:\\Tools\\b.exe");
  AddProgram(u"D:\\A.exe");
  rules = {Rule(u"C:\\Tools\\b.exe"), Rule(u"D:\\A.exe", RuleEffect::kSwitchedOff),
           ListedRule{u"Vantorel-Updater", u"C:\\Other\\x.exe", RuleEffect::kBlocks},
           Rule(u"c:\\tools\\B.EXE", RuleEffect::kLimited), Rule(u"C:\\Gone\\c.exe")};
  Window().events = {SnapshotEvent()};
  EXPECT_TRUE(Run());
  EXPECT_EQ(Window().texts.title, u"Vantorel");
  EXPECT_EQ(Window().texts.list_label, u"&Programs with a rule from Vantorel:");
  const std::array<std::u16string, 4> columns = {u"Program", u"Folder", u"State",
                                                 u"Description"};
  EXPECT_EQ(Window().texts.columns, columns);
  const std::array<std::u16string, 5> buttons = {u"&Restore network access",
                                                 u"&Open file location",
                                                 u"Remove rules of &missing programs",
                                                 u"Re&fresh", u"&Block a program…"};
  EXPECT_EQ(Window().texts.buttons, buttons);
  EXPECT_EQ(Window().texts.retry, u"Re&try");
  ASSERT_EQ(Window().snapshots.size(), 1u);
  const Rows expected = {{u"A.exe", u"D:\\", u"Rule switched off"},
                         {u"b.exe", u"C:\\Tools", u"Blocked"},
                         {u"c.exe", u"C:\\Gone", u"Program no longer exists"}};
  EXPECT_EQ(Window().snapshots[0], expected);
  EXPECT_EQ(Window().notice, u"");
  EXPECT_EQ(Window().sort_column, 0u);
  EXPECT_TRUE(Window().sort_ascending);
  const std::vector<std::u16string> statuses = {u"Reading the firewall's rules… 0 programs so far",
                                                u"Reading the firewall's rules… 3 programs so far",
                                                u"Vantorel has rules for 3 programs."};
  EXPECT_EQ(Window().statuses, statuses);
  EXPECT_EQ(Window().threads_started, 1u);
  EXPECT_EQ(walks, 1);
}

// When the rules change elsewhere (Explorer, another window, another tool),
// the window reads them again by itself without emptying the list: the
// selected and the focused program stay so, wherever they move. A change
// while a reading goes on is read once that reading has ended.
TEST_F(ListWindowTest, ReadsAgainWhenTheRulesChange) {
  Blocked({u"C:\\Apps\\b.exe", u"C:\\Apps\\d.exe"});
  std::size_t statuses_before = 0;
  Window().events = {
      Select({1}, 1),  // d.exe
      TaskEvent([&]() {
        Blocked({u"C:\\Apps\\a.exe", u"C:\\Apps\\c.exe"});
        Window().calls.clear();
        statuses_before = Window().statuses.size();
      }),
      RulesChangedEvent(), SnapshotEvent(),
      // Two changes while the window reads: one reading more.
      TaskEvent([this]() { Window().threads_wait = true; }), RulesChangedEvent(),
      TaskEvent([this]() { Blocked({u"C:\\Apps\\e.exe"}); }), RulesChangedEvent(),
      TaskEvent([]() {
        Window().threads_wait = false;
        RunWaitingThreads();
      }),
      SnapshotEvent()};
  Run();
  ASSERT_EQ(Window().snapshots.size(), 2u);
  EXPECT_EQ(Window().snapshots[0].size(), 4u);
  EXPECT_EQ(Window().snapshots[0][3][0], u"d.exe");
  EXPECT_EQ(Window().selections[0], std::set<std::size_t>{3});
  EXPECT_EQ(Window().focused, std::optional<std::size_t>(3));
  // Never emptied on the way, as a reading from F5 is.
  for (std::size_t n = statuses_before; n < Window().statuses.size(); ++n) {
    EXPECT_EQ(Window().statuses[n].rfind(u"Reading", 0), std::u16string::npos);
  }
  EXPECT_EQ(Window().notice, u"");
  EXPECT_EQ(std::count(Window().calls.begin(), Window().calls.end(), "RegNotifyChangeKeyValue"), 3);
  EXPECT_EQ(Window().snapshots[1].size(), 5u);
  EXPECT_EQ(walks, 4);  // at the start, the first change, and one for the two
  EXPECT_EQ(Window().status, u"Vantorel has rules for 5 programs.");
}

// Until the files have been looked at, no row says "Blocked": any program
// may turn out to be gone.
TEST_F(ListWindowTest, ChecksBeforeItSaysBlocked) {
  Blocked({u"C:\\Apps\\a.exe"});
  rules.push_back(Rule(u"C:\\Gone\\b.exe"));
  Window().threads_wait = true;
  Window().events = {TaskEvent([]() {
                       // The reading's effect and its rows taken, the files'
                       // answers and its end held.
                       Window().hold_posted = true;
                       RunWaitingThreads();
                       ReleaseHeld(2);
                     }),
                     SnapshotEvent(), TaskEvent([]() {
                       Window().hold_posted = false;
                       ReleaseHeld(2);
                     }),
                     SnapshotEvent()};
  Run();
  ASSERT_EQ(Window().snapshots.size(), 2u);
  EXPECT_EQ(Window().snapshots[0], (Rows{{u"a.exe", u"C:\\Apps", u"Checking…"},
                                         {u"b.exe", u"C:\\Gone", u"Checking…"}}));
  EXPECT_EQ(Window().snapshots[1], (Rows{{u"a.exe", u"C:\\Apps", u"Blocked"},
                                         {u"b.exe", u"C:\\Gone", u"Program no longer exists"}}));
}

// Where the firewall cannot answer, or no rule is Vantorel's, one line
// takes the list's place; reading again shows the list again.
TEST_F(ListWindowTest, OneLineInsteadOfTheList) {
  const struct {
    const char* name;
    std::int32_t result;
    bool some_rules;
    std::u16string notice;
  } cases[] = {
      {"the firewall cannot answer", kNotImplemented, false,
       u"The Windows Firewall could not be read (error 0x80004001), so the programs Vantorel "
       u"blocks cannot be listed. Check that the Windows Defender Firewall service is running, "
       u"then press F5."},
      {"it stopped answering half-way", static_cast<std::int32_t>(0x800706BA), true,
       u"The Windows Firewall could not be read (error 0x800706BA), so the programs Vantorel "
       u"blocks cannot be listed. Check that the Windows Defender Firewall service is running, "
       u"then press F5."},
      {"no rule is Vantorel's", 0, false,
       u"Vantorel blocks no program.\nTo block one, choose “Block a program…”, drop it onto this "
       u"window, or right-click it in Explorer and choose “Block network access”."},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.some_rules) Blocked({u"C:\\a.exe"});
    result = c.result;
    std::u16string notice_after_refresh = u"unset";
    Window().events = {
        SnapshotEvent(), TaskEvent([this]() {
          result = 0;
          Blocked({u"C:\\b.exe"});
        }),
        CommandEvent(WindowCommand::kRefresh),
        TaskEvent([&notice_after_refresh]() { notice_after_refresh = Window().notice; })};
    EXPECT_TRUE(Run()) << c.name;
    ASSERT_EQ(Window().snapshots.size(), 1u) << c.name;
    EXPECT_EQ(Window().notice, u"") << c.name;
    EXPECT_EQ(Window().status, c.some_rules ? u"Vantorel has rules for 2 programs."
                                            : u"Vantorel has a rule for 1 program.")
        << c.name;
    EXPECT_EQ(notice_after_refresh, u"") << c.name;
    EXPECT_EQ(walks, 2) << c.name;
  }
  // The notice itself, read while it was shown.
  for (const auto& c : cases) {
    SetUp();
    if (c.some_rules) Blocked({u"C:\\a.exe"});
    result = c.result;
    std::u16string shown;
    bool remove_missing_on = true;
    Window().events = {TaskEvent([&]() {
      shown = Window().notice;
      remove_missing_on = Window().enabled[2];
    })};
    Run();
    EXPECT_EQ(shown, c.notice) << c.name;
    EXPECT_EQ(Window().status, u"") << c.name;
    // Nothing listed: nothing to remove, and the focus goes to a button
    // that can act (Refresh).
    EXPECT_FALSE(remove_missing_on) << c.name;
  }
}

// The empty list says how to block a program, as Explorer names its entry
// on this Windows: on Windows 11 under "Show more options"; in the user's
// language, the button named without its access key.
TEST_F(ListWindowTest, TheEmptyListSaysHowToBlock) {
  const struct {
    std::uint16_t language;
    std::uint32_t build;
    std::u16string notice;
  } cases[] = {
      {0x0409, 22631,
       u"Vantorel blocks no program.\nTo block one, choose “Block a program…”, drop it onto this "
       u"window, or right-click it in Explorer, choose “Show more options”, then “Block network "
       u"access”."},
      {0x0407, 19045,
       u"Vantorel blockiert kein Programm.\nUm eines zu blockieren, wählen Sie „Programm blockieren…“, "
       u"ziehen Sie es auf dieses Fenster, oder klicken Sie es im Explorer mit der rechten "
       u"Maustaste an und wählen Sie „Netzwerkzugriff blockieren“."},
      {0x0411, 22000,
       u"Vantorel がブロックしているプログラムはありません。\nブロックするには、[プログラムをブロック…] "
       u"を選ぶか、このウィンドウにドロップするか、エクスプローラーで右クリックして [その他のオプションを"
       u"確認] を選び、[ネットワーク アクセスをブロック] を選んでください。"},
  };
  for (const auto& c : cases) {
    SetUp();
    Shell().ui_language = c.language;
    Window().build_number = c.build;
    Window().events = {SnapshotEvent()};
    Run();
    EXPECT_EQ(Window().notice, c.notice) << c.build;
    EXPECT_FALSE(Window().retry) << c.build;  // reading again would find nothing more
  }
}

// When the firewall cannot answer, its notice stands in the list's place
// with Retry (which has the focus). Nothing of the reading cut short is
// kept: no row is selected, and nothing acts on rows nobody sees, so
// Restore, Open file location and "Remove rules of missing programs" are
// off. Retry reads again, as F5 does; once the rules are read whole the
// list returns and Retry is gone.
TEST_F(ListWindowTest, AnUnreadableFirewallOffersRetry) {
  constexpr std::int32_t kUnavailable = static_cast<std::int32_t>(0x800706BA);
  Blocked({u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe"});
  struct Seen {
    std::u16string notice;
    bool retry;
    std::vector<bool> enabled;  // each button's
    std::size_t rows;
    std::set<std::size_t> selected;
  };
  std::vector<Seen> seen;
  const auto note = [&seen]() {
    const FakeWindow& shown = Window();
    seen.push_back({shown.notice, shown.retry,
                    std::vector<bool>(std::begin(shown.enabled), std::end(shown.enabled)),
                    shown.item_count, shown.selected});
  };
  Window().events = {
      Select({0, 1}, 1), SelectionChanged(), TaskEvent(note),
      // The rules change, and the firewall stops answering part way through.
      TaskEvent([this]() { result = kUnavailable; }), RulesChangedEvent(), TaskEvent(note),
      // Nothing acts on the rows gone: no menu, nothing copied, no question.
      ContextMenuEvent(), CommandEvent(WindowCommand::kCopy),
      CommandEvent(WindowCommand::kAskRestore), CommandEvent(WindowCommand::kRestore),
      // Retry while the firewall still cannot answer, then once it can.
      CommandEvent(WindowCommand::kRefresh), TaskEvent(note),
      TaskEvent([this]() { result = 0; }), CommandEvent(WindowCommand::kRefresh), TaskEvent(note)};
  Run();
  const std::u16string unreadable =
      u"The Windows Firewall could not be read (error 0x800706BA), so the programs Vantorel "
      u"blocks cannot be listed. Check that the Windows Defender Firewall service is running, "
      u"then press F5.";
  ASSERT_EQ(seen.size(), 4u);
  const std::vector<bool> all_on = {true, true, true, true, true};
  const std::vector<bool> rows_off = {false, false, false, true, true};
  EXPECT_EQ(seen[0].notice, u"");
  EXPECT_FALSE(seen[0].retry);
  EXPECT_EQ(seen[0].enabled, all_on);
  for (const std::size_t n : {1u, 2u}) {
    EXPECT_EQ(seen[n].notice, unreadable) << n;
    EXPECT_TRUE(seen[n].retry) << n;
    EXPECT_EQ(seen[n].enabled, rows_off) << n;
    EXPECT_EQ(seen[n].rows, 0u) << n;
    EXPECT_TRUE(seen[n].selected.empty()) << n;
  }
  EXPECT_EQ(seen[3].notice, u"");
  EXPECT_FALSE(seen[3].retry);
  EXPECT_EQ(seen[3].rows, 2u);
  EXPECT_EQ(seen[3].enabled, (std::vector<bool>{false, false, true, true, true}));
  EXPECT_TRUE(Window().menus.empty());
  EXPECT_EQ(Window().clipboard, u"");
  EXPECT_TRUE(Window().questions.empty());
  EXPECT_TRUE(Shell().shell_starts.empty());
  EXPECT_EQ(walks, 4);
}

// Rows arrive while the user works: the selected and the focused program
// stay selected and focused where the sorting moves them.
TEST_F(ListWindowTest, TheSelectionFollowsItsRowsAsMoreArrive) {
  Blocked({u"C:\\m.exe", u"C:\\z.exe", u"C:\\a.exe"});
  std::size_t shown_before_a = 0;
  const RuleWalk walk = [this, &shown_before_a](const std::function<void(const ListedRule&)>& visit) {
    visit(rules[0]);
    Shell().now_ms += kBatchMs;
    visit(rules[1]);  // m and z go as the first batch
    // The window shows them meanwhile, and the user selects z.
    RunPostedTasks();
    shown_before_a = Window().item_count;
    Window().selected = {1};
    Window().focused = 1;
    visit(rules[2]);
    return 0;
  };
  Window().threads_wait = true;
  Window().events = {TaskEvent(RunWaitingThreads), SnapshotEvent()};
  RunListWindow(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(), FakeWindowPlatform(), walk,
                kOwn);
  EXPECT_EQ(shown_before_a, 2u);
  ASSERT_EQ(Window().snapshots.size(), 1u);
  EXPECT_EQ(Window().snapshots[0][2][0], u"z.exe");
  EXPECT_EQ(Window().selections[0], std::set<std::size_t>{2});
  EXPECT_EQ(Window().focused, std::optional<std::size_t>(2));
}

// Where the firewall is off in a profile in use, or group policy ignores
// local rules, the rows do not say "Blocked" alone and the line above the
// list says why; where another rule blocks a program too, its row names it.
TEST_F(ListWindowTest, SaysWhereRulesHaveNoEffectAndWhatElseBlocks) {
  const struct {
    const char* name;
    std::int32_t firewall_off;
    std::int32_t modify_state;
    std::u16string blocked;
    std::u16string warning;
  } cases[] = {
      {"in effect", 0, kModifyStateOk, u"Blocked", u""},
      {"firewall off", kProfilePublic, kModifyStateOk, u"Blocked, but the firewall is off",
       u"Windows Defender Firewall is turned off in the active public profile, so these rules "
       u"have no effect there until it is turned on."},
      {"policy ignores", 0, kModifyStateGpOverride,
       u"Blocked, but group policy ignores local rules",
       u"Windows ignores these rules: group policy turns off local firewall rules in the active "
       u"public profile."},
  };
  for (const auto& c : cases) {
    SetUp();
    Shell().firewall_off = c.firewall_off;
    Shell().modify_state = c.modify_state;
    Blocked({u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe"});
    rules.push_back(ListedRule{u"MyCorp block b", u"c:/apps/B.EXE", RuleEffect::kBlocks});
    Window().events = {SnapshotEvent()};
    Run();
    EXPECT_EQ(Window().warning, c.warning) << c.name;
    ASSERT_EQ(Window().snapshots.size(), 1u) << c.name;
    EXPECT_EQ(Window().snapshots[0],
              (Rows{{u"a.exe", u"C:\\Apps", c.blocked},
                    {u"b.exe", u"C:\\Apps",
                     c.blocked + u"; also blocked by the rule “MyCorp block b”, which Vantorel did "
                                 u"not make"}}))
        << c.name;
  }
}

// Batches that arrive while the window is busy are shown at once: the list
// is sorted and set once for all of them.
TEST_F(ListWindowTest, BatchesWaitingAreShownTogether) {
  for (int n = 0; n < 5; ++n) Blocked({u"C:\\p" + Decimal(n) + u".exe"});
  const RuleWalk walk = [this](const std::function<void(const ListedRule&)>& visit) {
    for (const ListedRule& rule : rules) {
      visit(rule);
      Shell().now_ms += kBatchMs;  // each rule a batch of its own
    }
    return 0;
  };
  Window().events = {SnapshotEvent()};
  RunListWindow(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(), FakeWindowPlatform(), walk,
                kOwn);
  // Set empty when the reading began, then once with all five, and drawn
  // anew once their files were looked at.
  EXPECT_EQ(std::count(Window().calls.begin(), Window().calls.end(), "SetItemCount"), 3);
  EXPECT_EQ(Window().snapshots[0].size(), 5u);
  const std::vector<std::u16string> statuses = {u"Reading the firewall's rules… 0 programs so far",
                                                u"Reading the firewall's rules… 5 programs so far",
                                                u"Vantorel has rules for 5 programs."};
  EXPECT_EQ(Window().statuses, statuses);
}

// A click on a header sorts by that column, a second click turns it
// around; the header shows it, and the selection stays with its rows.
TEST_F(ListWindowTest, ColumnClicksSort) {
  Blocked({u"C:\\b\\one.exe", u"C:\\a\\two.exe"});
  rules.push_back(Rule(u"C:\\c\\three.exe"));  // missing
  Window().events = {Select({0}, 0),  // one.exe
                     ColumnClickEvent(1), SnapshotEvent(), ColumnClickEvent(1), SnapshotEvent(),
                     ColumnClickEvent(2), SnapshotEvent()};
  Run();
  ASSERT_EQ(Window().snapshots.size(), 3u);
  const auto names = [](const Rows& rows) {
    std::vector<std::u16string> names;
    for (const auto& row : rows) names.push_back(row[0]);
    return names;
  };
  using Names = std::vector<std::u16string>;
  EXPECT_EQ(names(Window().snapshots[0]), (Names{u"two.exe", u"one.exe", u"three.exe"}));
  EXPECT_EQ(Window().selections[0], std::set<std::size_t>{1});
  EXPECT_EQ(names(Window().snapshots[1]), (Names{u"three.exe", u"one.exe", u"two.exe"}));
  EXPECT_EQ(Window().selections[1], std::set<std::size_t>{1});
  EXPECT_EQ(names(Window().snapshots[2]), (Names{u"one.exe", u"two.exe", u"three.exe"}));
  EXPECT_EQ(Window().selections[2], std::set<std::size_t>{0});
  EXPECT_EQ(Window().focused, std::optional<std::size_t>(0));
  EXPECT_EQ(Window().sort_column, 2u);
  EXPECT_TRUE(Window().sort_ascending);
}

// Restore hands the selected programs, in the list's order, to one
// elevated worker as Explorer's restore does (a program whose file is gone
// too), and reads the rules again once the worker has ended.
TEST_F(ListWindowTest, RestoreHandsTheSelectionToTheWorker) {
  Blocked({u"C:\\Apps\\b.exe", u"C:\\Apps\\a.exe"});
  rules.push_back(Rule(u"C:\\Gone\\c.exe"));
  std::vector<void*> watched_while_restoring;
  int walks_while_restoring = 0;
  Window().events = {
      Select({0, 2}),  // a.exe and c.exe
      CommandEvent(WindowCommand::kRestore),
      CommandEvent(WindowCommand::kRefresh),  // not while the worker runs
      CommandEvent(WindowCommand::kRestore),  // nor a second restore
      TaskEvent([&]() {
        watched_while_restoring = Window().watched;
        walks_while_restoring = walks;
        rules.erase(rules.begin() + 1, rules.end());  // what the worker did
      }),
      ProcessEndedEvent(FakeWorkerHandle(0)),
      SnapshotEvent()};
  Run();
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  const FakeShellStart& start = Shell().shell_starts[0];
  EXPECT_EQ(start.verb, u"runas");
  EXPECT_EQ(start.file, kOwn);
  EXPECT_EQ(start.directory, u"C:\\Windows\\system32");
  // The worker sets the companion's event once it has its ticket.
  EXPECT_EQ(start.parameters,
            u"worker unblock \"C:\\Apps\\a.exe\" \"C:\\Gone\\c.exe\"" + QueuedArgument(EventIdOf(start)));
  EXPECT_NE(std::find(Worker().events_made.begin(), Worker().events_made.end(),
                      QueuedEventName(EventIdOf(start))),
            Worker().events_made.end());
  EXPECT_EQ(watched_while_restoring, std::vector<void*>{FakeWorkerHandle(0)});
  EXPECT_EQ(walks_while_restoring, 1);
  // The worker's handle closed once, after it ended (the event's before).
  EXPECT_EQ(Shell().closed_handles.size(), 2u);
  EXPECT_EQ(Shell().closed_handles.back(), FakeWorkerHandle(0));
  EXPECT_NE(std::find(Window().statuses.begin(), Window().statuses.end(),
                      u"Restoring network access for the selected programs…"),
            Window().statuses.end());
  EXPECT_EQ(walks, 2);
  ASSERT_EQ(Window().snapshots.size(), 1u);
  EXPECT_EQ(Window().snapshots[0], (Rows{{u"b.exe", u"C:\\Apps", u"Blocked"}}));
  EXPECT_TRUE(Shell().boxes.empty());
}

// The list's menu offers the acts that fit the selection. Block fully
// hands the selected programs that a rule blocks only in part to the worker
// as Explorer's block does (which adds Vantorel's full rule beside it);
// Copy path puts the programs' paths on the clipboard; Restore is the
// button's.
TEST_F(ListWindowTest, TheMenuActsOnTheSelection) {
  AddFolder(u"C:\\Apps");
  for (const char16_t* name : {u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe", u"C:\\Apps\\c.exe"}) {
    AddProgram(name);
  }
  rules = {Rule(u"C:\\Apps\\a.exe"), Rule(u"C:\\Apps\\b.exe", RuleEffect::kLimited),
           Rule(u"C:\\Apps\\c.exe", RuleEffect::kSwitchedOff)};
  const struct {
    const char* name;
    std::set<std::size_t> selected;
    std::size_t chosen;
    bool block_offered;
    std::u16string started;  // the worker's parameters before its event's
    std::u16string clipboard;
  } cases[] = {
      {"block fully the partial ones", {0, 1, 2}, 1, true,
       u"worker block \"C:\\Apps\\b.exe\" \"C:\\Apps\\c.exe\"", u""},
      {"nothing partial to block", {0}, 1, false, u"", u""},
      {"copy paths", {0, 2}, 3, true, u"", u"C:\\Apps\\a.exe\r\nC:\\Apps\\c.exe\r\n"},
      {"restore", {1}, 0, true, u"worker unblock \"C:\\Apps\\b.exe\"", u""},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetWindow();
    Window().menu_choices = {c.chosen};
    Window().events = {Select(c.selected), ContextMenuEvent()};
    Run();
    ASSERT_EQ(Window().menus.size(), 1u) << c.name;
    const std::vector<MenuItem>& menu = Window().menus[0];
    ASSERT_EQ(menu.size(), 5u) << c.name;
    EXPECT_EQ(menu[0].text, u"&Restore network access") << c.name;
    EXPECT_EQ(menu[1].text, u"&Block fully") << c.name;
    EXPECT_EQ(menu[1].enabled, c.block_offered) << c.name;
    EXPECT_EQ(menu[2].text, u"&Open file location") << c.name;
    EXPECT_EQ(menu[3].text, u"Copy &path") << c.name;
    EXPECT_EQ(menu[4].text, u"Propert&ies") << c.name;
    EXPECT_EQ(menu[4].enabled, c.selected.size() == 1) << c.name;
    if (c.started.empty()) {
      EXPECT_TRUE(Shell().shell_starts.empty()) << c.name;
    } else {
      ASSERT_EQ(Shell().shell_starts.size(), 1u) << c.name;
      EXPECT_EQ(Shell().shell_starts[0].parameters.rfind(c.started, 0), 0u) << c.name;
    }
    EXPECT_EQ(Window().clipboard, c.clipboard) << c.name;
  }
  // No menu for no selection.
  ResetWindow();
  Window().events = {ContextMenuEvent()};
  Run();
  EXPECT_TRUE(Window().menus.empty());
}

// A limited rule's row says what limits it, from the fields the walk read.
// Properties (the menu's, or Alt+Enter) shows the selected row's rules in a
// box with OK: only for exactly one row, and the menu's entry is off for
// any other count.
TEST_F(ListWindowTest, PropertiesShowTheSelectedRowsRules) {
  AddFolder(u"C:\\Apps");
  AddProgram(u"C:\\Apps\\a.exe");
  AddProgram(u"C:\\Apps\\b.exe");
  ListedRule port = Rule(u"C:\\Apps\\b.exe", RuleEffect::kLimited);
  port.fields.name = port.name;
  port.fields.application = port.program;
  port.fields.protocol = kRuleProtocolTcp;
  port.fields.remote_ports = u"443";
  ListedRule off = Rule(u"c:\\apps\\B.exe", RuleEffect::kSwitchedOff);
  off.fields.enabled = false;
  rules = {Rule(u"C:\\Apps\\a.exe"), port, off,
           ListedRule{u"MyCorp block b.exe", u"C:\\Apps\\b.exe", RuleEffect::kBlocks}};
  const std::u16string properties =
      u"C:\\Apps\\b.exe\n\nRule: " + port.name +
      u"\nLimited: only TCP port 443\nApplies in the domain, private and public profiles\n"
      u"Protocol: TCP\nRemote ports: 443\n\nRule: " + off.name +
      u"\nRule switched off\nApplies in the domain, private and public profiles\n\n"
      u"Also blocked by the rule “MyCorp block b.exe”, which Vantorel did not make.";
  const WindowEvent alt_enter = CommandEvent(WindowCommand::kProperties);
  const struct {
    const char* name;
    std::set<std::size_t> selected;
    std::vector<WindowEvent> asked;
    std::vector<std::optional<std::size_t>> chosen;
    std::vector<std::u16string> boxes;
  } cases[] = {
      {"the menu's", {1}, {ContextMenuEvent()}, {4}, {properties}},
      {"Alt+Enter", {1}, {alt_enter}, {}, {properties}},
      {"a row that blocks", {0}, {alt_enter}, {},
       {u"C:\\Apps\\a.exe\n\nRule: " + rules[0].name +
        u"\nBlocked\nApplies in the domain, private and public profiles"}},
      {"two rows, by the menu", {0, 1}, {ContextMenuEvent()}, {4}, {}},
      {"two rows, by Alt+Enter", {0, 1}, {alt_enter}, {}, {}},
      {"no row", {}, {alt_enter}, {}, {}},
  };
  for (const auto& c : cases) {
    ResetWindow();
    Window().menu_choices = {c.chosen.begin(), c.chosen.end()};
    Window().events = {Select(c.selected)};
    Window().events.insert(Window().events.end(), c.asked.begin(), c.asked.end());
    Window().events.push_back(SnapshotEvent());
    Run();
    EXPECT_EQ(Window().boxes, c.boxes) << c.name;
    EXPECT_TRUE(Window().questions.empty()) << c.name;
    ASSERT_EQ(Window().snapshots.size(), 1u) << c.name;
    EXPECT_EQ(Window().snapshots[0],
              (Rows{{u"a.exe", u"C:\\Apps", u"Blocked"},
                    {u"b.exe", u"C:\\Apps",
                     u"Limited: only TCP port 443; also blocked by the rule “MyCorp block b.exe”, "
                     u"which Vantorel did not make"}}))
        << c.name;
  }
}

// "Block a program…" hands the programs chosen in the file dialog to the
// worker exactly as Explorer's block does (a shortcut by its program, a
// file that is no program refused in the worker's box); a drop onto the
// window does the same, a dropped folder by the programs in it. A
// cancelled dialog starts nothing.
TEST_F(ListWindowTest, BlocksWhatIsChosenOrDropped) {
  AddFolder(u"C:\\Tools");
  AddProgram(u"C:\\Tools\\a.exe");
  AddProgram(u"C:\\Tools\\b.exe");
  AddShortcut(u"C:\\Desk\\b.lnk", u"C:\\Tools\\b.exe");
  AddFolder(u"D:\\Games");
  AddProgram(u"D:\\Games\\g.exe");
  WindowEvent dropped;
  dropped.kind = WindowEventKind::kDropped;
  dropped.paths = {u"D:\\Games"};
  const struct {
    const char* name;
    std::vector<std::vector<std::u16string>> chosen;
    WindowEvent event;
    std::u16string started;  // the worker's parameters before its event's
  } cases[] = {
      {"chosen", {{u"C:\\Tools\\a.exe", u"C:\\Desk\\b.lnk"}},
       CommandEvent(WindowCommand::kBlockProgram),
       u"worker block \"C:\\Tools\\a.exe\" \"C:\\Tools\\b.exe\""},
      {"cancelled", {}, CommandEvent(WindowCommand::kBlockProgram), u""},
      {"a folder dropped", {}, dropped,
       u"worker block \"tree 0|D:\\Games\" \"D:\\Games\\g.exe\""},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetWindow();
    Window().files_chosen = {c.chosen.begin(), c.chosen.end()};
    Window().events = {c.event};
    Run();
    if (c.event.kind == WindowEventKind::kCommand) {
      EXPECT_EQ(Window().dialog_titles, std::vector<std::u16string>{u"Block a program|Programs"})
          << c.name;
    }
    if (c.started.empty()) {
      EXPECT_TRUE(Shell().shell_starts.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(Shell().shell_starts.size(), 1u) << c.name;
    EXPECT_EQ(Shell().shell_starts[0].verb, u"runas") << c.name;
    EXPECT_EQ(Shell().shell_starts[0].parameters.rfind(c.started, 0), 0u)
        << c.name << ": " << std::string(Shell().shell_starts[0].parameters.begin(),
                                           Shell().shell_starts[0].parameters.end());
  }
}

// Each program whose file is there gets its icon; a missing one none, and
// its file is not asked about.
TEST_F(ListWindowTest, IconsComeAfterTheReading) {
  Blocked({u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe"});
  rules.push_back(Rule(u"C:\\Gone\\c.exe"));
  Window().icons = {{u"C:\\Apps\\a.exe", 7}, {u"C:\\Apps\\b.exe", 9}};
  std::vector<std::int32_t> icons;
  Window().events = {TaskEvent([&icons]() {
    for (std::size_t row = 0; row < Window().item_count; ++row) {
      icons.push_back(Window().source.icon(row));
    }
  })};
  Run();
  EXPECT_EQ(icons, (std::vector<std::int32_t>{7, 9, -1}));
  EXPECT_EQ(Window().icons_asked,
            (std::vector<std::u16string>{u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe"}));
}

VersionTranslation Translation(std::uint16_t language, const std::u16string& description) {
  constexpr std::uint16_t kUnicode = 0x04B0;
  return VersionTranslation{language, kUnicode, description};
}

// Each program whose file is there shows its file's description, in the
// translation of the user's UI language, once the reading has ended (never
// while it goes on); a file without one, and a missing program, show none
// and the missing one's file is not asked about. Ctrl+C copies it too.
TEST_F(ListWindowTest, DescriptionsComeAfterTheReading) {
  constexpr std::uint16_t kEnglishUs = 0x0409;
  constexpr std::uint16_t kGerman = 0x0407;
  Blocked({u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe", u"C:\\Apps\\c.exe"});
  rules.push_back(Rule(u"C:\\Gone\\d.exe"));
  Shell().ui_language = kGerman;
  Window().versions = {
      {u"C:\\Apps\\a.exe",
       {Translation(kEnglishUs, u"Alpha tool"), Translation(kGerman, u"Alpha-Werkzeug")}},
      {u"C:\\Apps\\b.exe", {Translation(kEnglishUs, u"Beta tool")}},
      {u"C:\\Apps\\c.exe", {Translation(kEnglishUs, u"")}}};
  Window().threads_wait = true;
  std::size_t asked_while_reading = 99;
  std::vector<std::u16string> while_reading;
  std::vector<std::u16string> after;
  Window().events = {TaskEvent([&]() {
                       // The rows taken and the files looked at; the end held.
                       Window().hold_posted = true;
                       RunWaitingThreads();
                       ReleaseHeld(3);
                     }),
                     TaskEvent([&]() {
                       asked_while_reading = Window().versions_asked.size();
                       while_reading = ShownDescriptions();
                       ReleaseHeld(1);
                     }),
                     TaskEvent([&]() { after = ShownDescriptions(); }),
                     CommandEvent(WindowCommand::kSelectAll), CommandEvent(WindowCommand::kCopy)};
  Run();
  EXPECT_EQ(asked_while_reading, 0u);
  EXPECT_EQ(while_reading, (std::vector<std::u16string>{u"", u"", u"", u""}));
  EXPECT_EQ(after, (std::vector<std::u16string>{u"Alpha-Werkzeug", u"Beta tool", u"", u""}));
  EXPECT_EQ(Window().versions_asked,
            (std::vector<std::u16string>{u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe", u"C:\\Apps\\c.exe"}));
  EXPECT_EQ(Window().texts.columns[static_cast<std::size_t>(Column::kDescription)], u"Beschreibung");
  EXPECT_EQ(Window().clipboard,
            u"a.exe\tC:\\Apps\tBlockiert\tAlpha-Werkzeug\r\n"
            u"b.exe\tC:\\Apps\tBlockiert\tBeta tool\r\n"
            u"c.exe\tC:\\Apps\tBlockiert\t\r\n"
            u"d.exe\tC:\\Gone\tProgramm existiert nicht mehr\t\r\n");
}

// The files are looked at a few at a time, one turn of the window's loop
// each, so that it answers its messages between them, and every file once;
// each turn draws anew only the rows it changed, at their places in the
// list (the filter hiding some).
TEST_F(ListWindowTest, FilesAreLookedAtAFewPerTurn) {
  constexpr std::size_t kFiles = 40;
  for (std::size_t n = 0; n < kFiles; ++n) {
    const std::u16string path = u"C:\\Apps\\p" + Decimal(n) + u".exe";
    Blocked({path});
    Window().versions[path] = {Translation(0x0409, u"Program " + Decimal(n))};
  }
  std::vector<std::u16string> shown;
  Window().events = {TaskEvent([&shown]() { shown = ShownDescriptions(); })};
  Run();
  std::set<std::size_t> drawn;
  for (const std::vector<std::size_t>& rows : Window().redrawn) {
    EXPECT_LE(rows.size(), kFilesPerTurn);
    drawn.insert(rows.begin(), rows.end());
  }
  EXPECT_EQ(drawn.size(), kFiles);
  std::size_t most = 0;
  std::size_t in_turn = 0;
  std::size_t turns = 0;
  for (const std::string& call : Window().calls) {
    if (call == "GetMessageW") {
      turns += in_turn > 0 ? 1 : 0;
      in_turn = 0;
    } else if (call == "GetFileVersionInfoW") {
      most = std::max(most, ++in_turn);
    }
  }
  EXPECT_EQ(most, kFilesPerTurn);
  EXPECT_EQ(turns, (kFiles + kFilesPerTurn - 1) / kFilesPerTurn);
  EXPECT_EQ(Window().versions_asked.size(), kFiles);
  EXPECT_EQ(Window().icons_asked.size(), kFiles);
  ASSERT_EQ(shown.size(), kFiles);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), u""), 0);

  // Filtered to p1 and p10 to p19: the shown rows' places only, in the
  // list's order.
  SetUp();
  for (std::size_t n = 0; n < kFiles; ++n) {
    const std::u16string path = u"C:\\Apps\\p" + Decimal(n) + u".exe";
    Blocked({path});
    Window().versions[path] = {Translation(0x0409, u"Program " + Decimal(n))};
  }
  WindowEvent filter;
  filter.kind = WindowEventKind::kFilterChanged;
  filter.text = u"P1";
  Window().threads_wait = true;
  Window().events = {filter, TaskEvent(RunWaitingThreads)};
  Run();
  drawn.clear();
  for (const std::vector<std::size_t>& rows : Window().redrawn) drawn.insert(rows.begin(), rows.end());
  EXPECT_EQ(drawn, (std::set<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// The description column sorts by the user's locale (rows without one
// first), ties by file name; rows sorted by it before the descriptions
// came are sorted again as they come.
TEST_F(ListWindowTest, SortsByDescription) {
  Blocked({u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe", u"C:\\Apps\\c.exe", u"C:\\Apps\\d.exe"});
  Window().versions = {{u"C:\\Apps\\a.exe", {Translation(0x0409, u"zeta")}},
                       {u"C:\\Apps\\b.exe", {Translation(0x0409, u"Älpha")}},
                       {u"C:\\Apps\\d.exe", {Translation(0x0409, u"beta")}}};
  Window().threads_wait = true;
  constexpr std::size_t kDescription = 3;
  Window().events = {ColumnClickEvent(kDescription), TaskEvent(RunWaitingThreads),
                     SnapshotEvent(), ColumnClickEvent(kDescription), SnapshotEvent()};
  Run();
  ASSERT_EQ(Window().snapshots.size(), 2u);
  const auto names = [](const Rows& rows) {
    std::vector<std::u16string> first;
    for (const auto& row : rows) first.push_back(row[0]);
    return first;
  };
  EXPECT_EQ(names(Window().snapshots[0]),
            (std::vector<std::u16string>{u"c.exe", u"b.exe", u"d.exe", u"a.exe"}));
  EXPECT_EQ(names(Window().snapshots[1]),
            (std::vector<std::u16string>{u"a.exe", u"d.exe", u"b.exe", u"c.exe"}));
  EXPECT_EQ(Window().sort_column, kDescription);
  EXPECT_FALSE(Window().sort_ascending);
}

// A reading after a change of the rules keeps the icons and descriptions
// of the files that are still there, until the lookups after it come to
// them, so that they do not vanish meanwhile.
TEST_F(ListWindowTest, ReadingAgainKeepsWhatWasLookedUp) {
  constexpr std::size_t kFiles = 20;  // more than one turn looks at
  for (std::size_t n = 0; n < kFiles; ++n) {
    const std::u16string path = u"C:\\Apps\\p" + Decimal(n) + u".exe";
    Blocked({path});
    Window().versions[path] = {Translation(0x0409, u"Program " + Decimal(n))};
    Window().icons[path] = static_cast<std::int32_t>(n);
  }
  std::vector<std::u16string> kept;
  std::vector<std::int32_t> icons;
  Window().events = {TaskEvent([]() { Window().threads_wait = true; }), RulesChangedEvent(),
                     TaskEvent([&]() {
                       // The reading and its end, the lookups after it held.
                       Window().hold_posted = true;
                       RunWaitingThreads();
                       for (std::size_t n = Window().held.size(); n > 0; --n) {
                         const std::function<void()> task = Window().held.front();
                         Window().held.pop_front();
                         task();
                       }
                       // Held now: the lookups' second turn.
                       kept = ShownDescriptions();
                       for (std::size_t row = 0; row < Window().item_count; ++row) {
                         icons.push_back(Window().source.icon(row));
                       }
                       ReleaseHeld(1);
                     })};
  Run();
  ASSERT_EQ(kept.size(), kFiles);
  EXPECT_EQ(Window().versions_asked.size(), 2 * kFiles);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), u""), 0);
  EXPECT_EQ(std::count(icons.begin(), icons.end(), -1), 0);
}

// The filter box narrows the rows, as one types, to those whose path holds
// its text, letter case aside; emptied, it shows them all again. The acts
// see only the rows shown.
TEST_F(ListWindowTest, TheFilterNarrowsTheRows) {
  Blocked({u"C:\\Apps\\alpha.exe", u"C:\\Tools\\beta.exe", u"D:\\Games\\gamma.exe"});
  const auto filtered = [](const char16_t* text) {
    WindowEvent event;
    event.kind = WindowEventKind::kFilterChanged;
    event.text = text;
    return event;
  };
  Window().events = {Select({2}, 2),  // gamma.exe, which the filter hides
                     filtered(u"TOOL"), SnapshotEvent(), filtered(u"L"), SnapshotEvent(),
                     CommandEvent(WindowCommand::kSelectAll), CommandEvent(WindowCommand::kCopy),
                     filtered(u""), SnapshotEvent()};
  Run();
  EXPECT_EQ(Window().texts.filter_cue, u"Filter");
  ASSERT_EQ(Window().snapshots.size(), 3u);
  EXPECT_EQ(Window().snapshots[0], (Rows{{u"beta.exe", u"C:\\Tools", u"Blocked"}}));
  EXPECT_EQ(Window().snapshots[1], (Rows{{u"alpha.exe", u"C:\\Apps", u"Blocked"},
                                         {u"beta.exe", u"C:\\Tools", u"Blocked"}}));
  EXPECT_EQ(Window().clipboard,
            u"alpha.exe\tC:\\Apps\tBlocked\t\r\nbeta.exe\tC:\\Tools\tBlocked\t\r\n");
  EXPECT_EQ(Window().snapshots[2].size(), 3u);
}

// Restore asked for while the rules are read, or while the window's own
// restore runs, is neither dropped nor made on rows about to change: its
// programs wait for the reading that comes next, the status line says so,
// and a program already being restored is not asked for twice.
TEST_F(ListWindowTest, RestoreAskedForMeanwhileWaitsForTheReading) {
  Blocked({u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe", u"C:\\Apps\\c.exe"});
  Window().threads_wait = true;
  std::size_t starts_while_reading = 99;
  std::u16string status_while_reading;
  std::size_t starts_while_restoring = 99;
  std::u16string status_while_restoring;
  Window().events = {
      TaskEvent(RunWaitingThreads),  // the first reading
      CommandEvent(WindowCommand::kRefresh),
      TaskEvent([]() {
        // The second reading: what the firewall says of its rules' effect
        // and its rows shown, its end not taken yet.
        Window().hold_posted = true;
        RunWaitingThreads();
        ReleaseHeld(2);
      }),
      Select({0}), CommandEvent(WindowCommand::kRestore),
      TaskEvent([&]() {
        starts_while_reading = Shell().shell_starts.size();
        status_while_reading = Window().statuses.back();
        ReleaseHeld(2);  // the files looked at, the reading ends: a.exe's restore starts
      }),
      Select({0, 1}), CommandEvent(WindowCommand::kRestore),  // a.exe again, and b.exe
      TaskEvent([&]() {
        starts_while_restoring = Shell().shell_starts.size();
        status_while_restoring = Window().statuses.back();
      }),
      ProcessEndedEvent(FakeWorkerHandle(0)), TaskEvent(RunWaitingThreads),
      ProcessEndedEvent(FakeWorkerHandle(1)), TaskEvent(RunWaitingThreads)};
  Run();
  const std::u16string kQueued =
      u"Network access for the selected programs will be restored once the rules have been read.";
  EXPECT_EQ(starts_while_reading, 0u);
  EXPECT_EQ(status_while_reading, kQueued);
  EXPECT_EQ(starts_while_restoring, 1u);
  EXPECT_EQ(status_while_restoring, kQueued);
  std::vector<std::u16string> restored;
  for (const FakeShellStart& start : Shell().shell_starts) {
    const std::optional<WorkerCommand> command = ParseWorkerCommand(
        SplitCommandLine((u"\"" + start.file + u"\" " + start.parameters).c_str(), start.file));
    ASSERT_TRUE(command.has_value());
    restored.insert(restored.end(), command->paths.begin(), command->paths.end());
  }
  EXPECT_EQ(restored, (std::vector<std::u16string>{u"C:\\Apps\\a.exe", u"C:\\Apps\\b.exe"}));
}

// A selection too long for one command line goes in runs, as from
// Explorer; the rules are read again once the last worker has ended.
TEST_F(ListWindowTest, RestoreInSeveralRunsWaitsForAll) {
  std::vector<std::u16string> programs;
  for (std::size_t i = 0; i < 150; ++i) {
    programs.push_back(u"C:\\" + std::u16string(240, u'x') + Decimal(1000 + i) + u".exe");
  }
  Blocked(programs);
  int walks_after_first = 0;
  Window().events = {CommandEvent(WindowCommand::kSelectAll),
                     CommandEvent(WindowCommand::kRestore),
                     ProcessEndedEvent(FakeWorkerHandle(1)),
                     TaskEvent([&]() { walks_after_first = walks; }),
                     ProcessEndedEvent(FakeWorkerHandle(0))};
  Run();
  ASSERT_EQ(Shell().shell_starts.size(), 2u);
  std::vector<std::u16string> passed;
  for (const FakeShellStart& start : Shell().shell_starts) {
    const std::optional<WorkerCommand> command = ParseWorkerCommand(
        SplitCommandLine((u"\"" + start.file + u"\" " + start.parameters).c_str(), start.file));
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->verb, u"unblock");
    passed.insert(passed.end(), command->paths.begin(), command->paths.end());
  }
  EXPECT_EQ(passed, programs);
  EXPECT_EQ(Window().watched, (std::vector<void*>{FakeWorkerHandle(0), FakeWorkerHandle(1)}));
  EXPECT_EQ(walks_after_first, 1);
  EXPECT_EQ(walks, 2);
}

// A declined prompt (or a worker that cannot be waited for) leaves the
// rules as they are: they are read again at once.
TEST_F(ListWindowTest, NothingToWaitForReadsAgainAtOnce) {
  for (const bool declined : {true, false}) {
    SetUp();
    Blocked({u"C:\\a.exe"});
    if (declined) {
      Shell().shell_execute_errors = {kErrorCancelled};
    } else {
      Shell().shell_gives_process = false;
    }
    Window().events = {Select({0}), CommandEvent(WindowCommand::kRestore), SnapshotEvent()};
    Run();
    EXPECT_TRUE(Window().watched.empty());
    EXPECT_EQ(walks, 2);
    EXPECT_EQ(Window().snapshots[0].size(), 1u);
    EXPECT_TRUE(Shell().boxes.empty());
  }
}

TEST_F(ListWindowTest, NothingSelectedNothingStarted) {
  Blocked({u"C:\\a.exe"});
  Window().events = {CommandEvent(WindowCommand::kRestore),
                     CommandEvent(WindowCommand::kOpenLocation),
                     CommandEvent(WindowCommand::kCopy)};
  Run();
  EXPECT_TRUE(Shell().shell_starts.empty());
  EXPECT_TRUE(Window().opened.empty());
  EXPECT_EQ(std::count(Window().calls.begin(), Window().calls.end(), "SetClipboardData"), 0);
}

// Open file location: one Explorer window for each folder, its selected
// programs selected in it; a program that is gone shows its folder.
TEST_F(ListWindowTest, OpenFileLocationShowsEachFolder) {
  Blocked({u"C:\\A\\one.exe"});
  AddProgram(u"C:\\A\\two.exe");
  rules.push_back(Rule(u"C:\\a\\two.exe"));  // the same folder, named in another case
  rules.push_back(Rule(u"C:\\B\\three.exe"));  // missing
  Window().events = {CommandEvent(WindowCommand::kSelectAll),
                     CommandEvent(WindowCommand::kOpenLocation)};
  Run();
  ASSERT_EQ(Window().opened.size(), 2u);
  EXPECT_EQ(Window().opened[0].folder, u"C:\\A");
  EXPECT_EQ(Window().opened[0].files,
            (std::vector<std::u16string>{u"C:\\A\\one.exe", u"C:\\a\\two.exe"}));
  EXPECT_EQ(Window().opened[1].folder, u"C:\\B");
  EXPECT_TRUE(Window().opened[1].files.empty());
}

TEST_F(ListWindowTest, OpenFileLocationOpensTenFoldersAtMost) {
  std::vector<std::u16string> programs;
  for (std::size_t i = 0; i < kMaxFoldersOpened + 2; ++i) {
    programs.push_back(u"C:\\f" + Decimal(10 + i) + u"\\p.exe");
  }
  Blocked(programs);
  Window().events = {CommandEvent(WindowCommand::kSelectAll),
                     CommandEvent(WindowCommand::kOpenLocation)};
  Run();
  ASSERT_EQ(Window().opened.size(), kMaxFoldersOpened);
  EXPECT_EQ(Window().opened[0].folder, u"C:\\f10");
  EXPECT_EQ(Window().opened.back().folder, u"C:\\f19");
}

TEST_F(ListWindowTest, OpenFileLocationFailureIsSaid) {
  Blocked({u"C:\\A\\one.exe"});
  Window().open_result = kFailed;
  Window().events = {Select({0}), CommandEvent(WindowCommand::kOpenLocation)};
  Run();
  EXPECT_EQ(Window().status, u"The folder of one.exe could not be opened (error 0x80004005).");
}

// "Remove rules of missing programs" names how many programs are gone
// and asks once; yes hands exactly those to the worker, no starts nothing.
// Delete in the list asks the same way for the selected rows.
TEST_F(ListWindowTest, RemoveMissingAndDeleteAskFirst) {
  const std::u16string kRemoving = u"Removing the rules of programs that no longer exist…";
  const std::u16string kRestoring = u"Restoring network access for the selected programs…";
  const struct {
    const char* name;
    WindowCommand command;
    bool yes;
    std::u16string question;
    std::u16string started;
    std::u16string saying;  // the status line meanwhile
  } cases[] = {
      {"remove missing, yes", WindowCommand::kSelectMissing, true,
       u"Remove the rules of 2 programs that no longer exist?",
       u"worker remove \"C:\\a.exe\" \"C:\\c.exe\"", kRemoving},
      {"remove missing, no", WindowCommand::kSelectMissing, false,
       u"Remove the rules of 2 programs that no longer exist?", u"", u""},
      {"delete, yes", WindowCommand::kAskRestore, true, u"Restore network access for 1 program?",
       u"worker unblock \"C:\\b.exe\"", kRestoring},
      {"delete, no", WindowCommand::kAskRestore, false, u"Restore network access for 1 program?",
       u"", u""},
  };
  for (const auto& c : cases) {
    SetUp();
    Blocked({u"C:\\b.exe", u"C:\\d.exe"});
    rules.push_back(Rule(u"C:\\c.exe"));
    rules.push_back(Rule(u"C:\\a.exe"));
    Window().answers = {c.yes};
    Window().events = {Select({1}), CommandEvent(c.command)};  // b.exe
    Run();
    EXPECT_EQ(Window().questions, std::vector<std::u16string>{c.question}) << c.name;
    const auto& statuses = Window().statuses;
    for (const std::u16string& saying : {kRemoving, kRestoring}) {
      EXPECT_EQ(std::count(statuses.begin(), statuses.end(), saying), saying == c.saying ? 1 : 0)
          << c.name;
    }
    if (c.started.empty()) {
      EXPECT_TRUE(Shell().shell_starts.empty()) << c.name;
    } else {
      ASSERT_EQ(Shell().shell_starts.size(), 1u) << c.name;
      EXPECT_EQ(Shell().shell_starts[0].parameters,
                c.started + QueuedArgument(EventIdOf(Shell().shell_starts[0])))
          << c.name;
    }
  }
}

TEST_F(ListWindowTest, RemoveMissingWithNoneMissing) {
  Blocked({u"C:\\b.exe"});
  Window().events = {Select({0}), CommandEvent(WindowCommand::kSelectMissing)};
  Run();
  EXPECT_EQ(Window().selected, std::set<std::size_t>{0});
  EXPECT_EQ(Window().status, u"Every listed program still exists.");
  EXPECT_TRUE(Window().questions.empty());
}

// Until the reading has looked at the files, which programs are gone is not
// known: "Remove rules of missing programs" is off and says nothing.
TEST_F(ListWindowTest, RemoveMissingOnlyOnceTheFilesWereLookedAt) {
  Blocked({u"C:\\b.exe"});
  rules.push_back(Rule(u"C:\\gone.exe"));
  std::vector<bool> enabled;
  const auto note = [&enabled]() { enabled.push_back(Window().enabled[2]); };
  Window().threads_wait = true;
  Window().events = {TaskEvent(note), CommandEvent(WindowCommand::kSelectMissing),
                     SnapshotEvent(), TaskEvent(RunWaitingThreads), TaskEvent(note),
                     CommandEvent(WindowCommand::kSelectMissing)};
  Run();
  EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
  EXPECT_EQ(std::count(Window().statuses.begin(), Window().statuses.end(),
                       u"Every listed program still exists."),
            0);
  EXPECT_EQ(Window().questions,
            std::vector<std::u16string>{u"Remove the rule of 1 program that no longer exists?"});
}

// Ctrl+C: the selected rows as text, in the list's order; Ctrl+A selects
// every row.
TEST_F(ListWindowTest, CopyAndSelectAll) {
  Blocked({u"C:\\Apps\\b.exe", u"C:\\a.exe"});
  rules.push_back(Rule(u"D:\\c.exe", RuleEffect::kLimited));
  Window().events = {Select({0, 2}), CommandEvent(WindowCommand::kCopy)};
  Run();
  EXPECT_EQ(Window().clipboard,
            u"a.exe\tC:\\\tBlocked\t\r\nc.exe\tD:\\\tProgram no longer exists\t\r\n");
  EXPECT_EQ(Window().status, u"2 rows copied.");

  SetUp();
  Blocked({u"C:\\Apps\\b.exe", u"C:\\a.exe"});
  rules.push_back(Rule(u"D:\\c.exe", RuleEffect::kLimited));
  Window().events = {CommandEvent(WindowCommand::kSelectAll), CommandEvent(WindowCommand::kCopy)};
  Run();
  EXPECT_EQ(Window().selected, (std::set<std::size_t>{0, 1, 2}));
  EXPECT_EQ(Window().clipboard,
            u"a.exe\tC:\\\tBlocked\t\r\nb.exe\tC:\\Apps\tBlocked\t\r\n"
            u"c.exe\tD:\\\tProgram no longer exists\t\r\n");
  EXPECT_EQ(Window().status, u"3 rows copied.");

  SetUp();
  Blocked({u"C:\\Apps\\b.exe", u"C:\\a.exe"});
  rules.push_back(Rule(u"D:\\c.exe", RuleEffect::kLimited));
  Window().clipboard_takes = false;
  Window().events = {CommandEvent(WindowCommand::kSelectAll), CommandEvent(WindowCommand::kCopy)};
  Run();
  EXPECT_EQ(Window().status, u"Vantorel has rules for 3 programs.");
}

// Restore and Open file location act on the selection: without one their
// buttons are off.
TEST_F(ListWindowTest, ButtonsFollowTheSelection) {
  Blocked({u"C:\\a.exe"});
  std::vector<bool> restore;
  std::vector<bool> open;
  const auto note = [&]() {
    restore.push_back(Window().enabled[0]);
    open.push_back(Window().enabled[1]);
  };
  Window().events = {TaskEvent(note), Select({0}), SelectionChanged(), TaskEvent(note),
                     Select({}), SelectionChanged(), TaskEvent(note)};
  Run();
  EXPECT_EQ(restore, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(open, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(Window().enabled[2]);
  EXPECT_TRUE(Window().enabled[3]);
}

// Typing the first letters of a program's name finds its row.
TEST_F(ListWindowTest, TypeToFind) {
  Blocked({u"C:\\Beta.exe", u"C:\\alpha.exe", u"C:\\bravo.exe"});
  std::vector<std::optional<std::size_t>> found;
  Window().events = {TaskEvent([&found]() {
    found.push_back(Window().source.find(u"B", 0));
    found.push_back(Window().source.find(u"br", 0));
    found.push_back(Window().source.find(u"b", 2));
    found.push_back(Window().source.find(u"x", 0));
  })};
  Run();
  EXPECT_EQ(found, (std::vector<std::optional<std::size_t>>{1, 2, 2, std::nullopt}));
}

// The window's words in the user's language.
TEST_F(ListWindowTest, TextsInGermanAndJapanese) {
  const struct {
    std::uint16_t language;
    std::u16string label;
    std::u16string restore;
    std::u16string count;
    std::u16string state;
    std::u16string retry;
  } cases[] = {
      {0x0407, u"&Programme mit einer Regel von Vantorel:", u"Netzwerkzugriff &wiederherstellen",
       u"Vantorel hat Regeln für 2 Programme.", u"Blockiert", u"&Erneut versuchen"},
      {0x0411, u"Vantorel のルールがあるプログラム(&P):", u"ネットワーク アクセスを復元(&R)",
       u"Vantorel のルールがあるプログラム: 2 個", u"ブロック済み", u"再試行(&T)"},
  };
  for (const auto& c : cases) {
    SetUp();
    Blocked({u"C:\\a.exe", u"C:\\b.exe"});
    Shell().ui_language = c.language;
    Window().events = {SnapshotEvent()};
    Run();
    EXPECT_EQ(Window().texts.title, u"Vantorel");
    EXPECT_EQ(Window().texts.list_label, c.label);
    EXPECT_EQ(Window().texts.buttons[0], c.restore);
    EXPECT_EQ(Window().texts.retry, c.retry);
    EXPECT_EQ(Window().status, c.count);
    EXPECT_EQ(Window().snapshots[0][0][2], c.state);
  }
}

// F5 reads again; not while a reading goes on.
TEST_F(ListWindowTest, RefreshReadsAgainOnceAtATime) {
  Blocked({u"C:\\a.exe"});
  Window().threads_wait = true;
  std::size_t rows_while_reading = 99;
  Window().events = {CommandEvent(WindowCommand::kRefresh),
                     TaskEvent([&rows_while_reading]() {
                       rows_while_reading = Window().item_count;
                       RunWaitingThreads();
                     }),
                     CommandEvent(WindowCommand::kRefresh), TaskEvent(RunWaitingThreads),
                     SnapshotEvent()};
  Run();
  EXPECT_EQ(rows_while_reading, 0u);
  EXPECT_EQ(Window().threads_started, 2u);
  EXPECT_EQ(walks, 2);
  EXPECT_EQ(Window().snapshots[0].size(), 1u);
}

// Without a thread of its own the window reads on its own thread.
TEST_F(ListWindowTest, WithoutAThreadItStillReads) {
  Blocked({u"C:\\a.exe"});
  Window().threads_start = false;
  Window().events = {SnapshotEvent()};
  EXPECT_TRUE(Run());
  EXPECT_EQ(Window().snapshots[0].size(), 1u);
  EXPECT_EQ(Window().status, u"Vantorel has a rule for 1 program.");
}

// A fault on the reading thread ends the window on its own thread, where
// the fault box can be shown.
TEST_F(ListWindowTest, AFaultWhileReadingIsThrownOnTheWindowsThread) {
  Blocked({u"C:\\a.exe"});
  Platform platform = FakePlatform();
  platform.CharLowerBuffW = [](char16_t*, std::uint32_t) -> std::uint32_t {
    throw std::bad_alloc();
  };
  EXPECT_THROW(Run(platform), std::bad_alloc);
}

// The rules are read while the window is made; a window that cannot be
// made shows nothing of them.
TEST_F(ListWindowTest, TheReadingBeginsBeforeTheWindow) {
  Blocked({u"C:\\a.exe"});
  Window().threads_wait = true;
  Window().events = {TaskEvent(RunWaitingThreads), SnapshotEvent()};
  EXPECT_TRUE(Run());
  const std::vector<std::string>& calls = Window().calls;
  EXPECT_LT(std::find(calls.begin(), calls.end(), "CreateThread"),
            std::find(calls.begin(), calls.end(), "CreateWindowExW"));
  EXPECT_EQ(Window().snapshots[0].size(), 1u);

  SetUp();
  Blocked({u"C:\\a.exe"});
  Window().create_succeeds = false;
  EXPECT_FALSE(Run());
  EXPECT_EQ(std::count(Window().calls.begin(), Window().calls.end(), "SetItemCount"), 0);
  EXPECT_EQ(std::count(Window().calls.begin(), Window().calls.end(), "GetMessageW"), 0);
}

}  // namespace
