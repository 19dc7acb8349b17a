#include "shell/run_shell.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/alloc_probe.h"
#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_window_platform.h"
#include "tests/support/fake_worker_platform.h"
#include "worker/worker.h"

namespace {

// The path has spaces in it, so a command line that begins with it must quote it.
const std::u16string kOwn = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";

// Whether the shell fake recorded a call of this name since it was last reset, however often and
// in whatever order.
bool Called(const char* name) {
  return std::find(Shell().calls.begin(), Shell().calls.end(), name) != Shell().calls.end();
}

// Resets the platform fake itself, so what a caller has set in Fake() is lost, while settings in
// the shell, worker, window and item fakes are kept. A test that needs its own Fake() settings has
// to call RunShell directly.
void RunShellOn(const std::u16string& command_line, const Platform& platform = FakePlatform()) {
  ResetFake();
  Fake().own_path = kOwn;
  Fake().command_line = command_line;
  RunShell(platform, FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
           FakeWindowPlatform());
}

TEST(RunShell, TheCommandLineNamesTheRole) {
  const struct {
    const char* name;
    std::u16string command_line;
    bool com_accepts;
    std::uint32_t status;
    bool serves;
    std::size_t netsh_starts;
    bool window = false;
    bool window_made = true;
    bool watchdog_box = false;
  } cases[] = {
      {"started by COM", u"\"" + kOwn + u"\" -Embedding", true, 0, true, 0},
      {"started by COM, other spelling", u"VantorelShell.exe /Embedding", true, 0, true, 0},
      {"COM refuses the classes", u"VantorelShell.exe -Embedding", false, 1, true, 0},
      {"worker", u"VantorelShell.exe worker block \"C:\\a b.exe\" C:\\c.exe", true,
       kWorkerAllDone, false, 2},
      {"no arguments: the window", u"VantorelShell.exe", true, 0, false, 0, true},
      {"the window cannot be made", u"\"" + kOwn + u"\"", true, 1, false, 0, true, false},
      {"Vantorel.exe's form", u"VantorelShell.exe block C:\\a.exe", true, kWorkerUsage, false, 0},
      {"worker without a path", u"VantorelShell.exe worker block", true, kWorkerUsage, false, 0},
      {"COM's switch and more", u"VantorelShell.exe -Embedding x", true, kWorkerUsage, false, 0},
      {"COM's switch as a path: not absolute", u"VantorelShell.exe worker block -Embedding",
       true, kWorkerSomeFailed, false, 0},
      {"cut short in a quoted path",
       u"VantorelShell.exe worker block C:\\a.exe \"C:\\Program Files\\App\\ap", true,
       kWorkerUsage, false, 0},
      {"cut short after a quoted path's opening quote",
       u"VantorelShell.exe worker unblock \"C:\\a.exe\" \"", true, kWorkerUsage, false, 0},
      {"quotes closed", u"VantorelShell.exe worker block \"C:\\a b\\c.exe\"", true,
       kWorkerAllDone, false, 1},
      {"the watchdog's box", u"\"" + kOwn + u"\" watchdog-box", true, kWorkerFault, false, 0,
       false, true, true},
      {"the watchdog's box and more", u"VantorelShell.exe watchdog-box C:\\a.exe", true,
       kWorkerUsage, false, 0},
      {"the watchdog's box as a worker's path", u"VantorelShell.exe worker block watchdog-box",
       true, kWorkerSomeFailed, false, 0},
  };
  for (const auto& c : cases) {
    ResetShell();
    ResetWorker();
    ResetWindow();
    Window().create_succeeds = c.window_made;
    Shell().com_accepts_classes = c.com_accepts;
    RunShellOn(c.command_line);
    EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{c.status}) << c.name;
    EXPECT_EQ(!Window().calls.empty(), c.window) << c.name;
    EXPECT_EQ(Called("CoRegisterClassObject"), c.serves) << c.name;
    EXPECT_EQ(Shell().netsh_starts.size(), c.netsh_starts) << c.name;
    EXPECT_TRUE(Shell().shell_starts.empty()) << c.name;
    EXPECT_TRUE(Fake().starts.empty()) << c.name;
    // The watchdog's box process does that alone: no ticket, no watchdog.
    EXPECT_EQ(Worker().calls == std::vector<std::string>{"ShowWatchdogBox"}, c.watchdog_box)
        << c.name;
    // Nothing, not even a ticket, for a usage error.
    if (c.status == kWorkerUsage) {
      EXPECT_TRUE(Worker().calls.empty()) << c.name;
    }
    // A box only from a worker; none for a usage error.
    const bool worker =
        !c.window && (c.status == kWorkerAllDone || c.status == kWorkerSomeFailed);
    EXPECT_EQ(Shell().boxes.size(), worker && !c.serves ? 1u : 0u) << c.name;
  }
}

// Started without arguments, the window lists the firewall's own rules, as
// the companion's table reads them.
TEST(RunShell, TheWindowReadsTheFirewall) {
  ResetShell();
  ResetWindow();
  ResetItems();
  Shell().rules_answer = true;
  FirewallRuleSeen rule;
  rule.name = u"Vantorel-tool.exe-0123456789abcdef0123456789abcdef";
  rule.application = u"c:\\tools\\tool.exe";
  Shell().rules = {rule};
  AddFolder(u"C:\\Tools");
  AddProgram(u"C:\\Tools\\Tool.exe");
  AddAlias(u"c:\\tools\\tool.exe", u"C:\\Tools\\Tool.exe");
  Window().events = {SnapshotEvent()};
  RunShellOn(u"VantorelShell.exe");
  EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{0});
  ASSERT_EQ(Window().snapshots.size(), 1u);
  EXPECT_EQ(Window().snapshots[0], (std::vector<std::vector<std::u16string>>{
                                       {u"Tool.exe", u"C:\\Tools", u"Blocked"}}));
  EXPECT_EQ(Shell().rules_walked, std::vector<std::u16string>{u"Vantorel-|blocks"});
}

// The server hands its drops to elevated runs of this same executable.
TEST(RunShell, ServerStartsItselfAsTheWorker) {
  ResetShell();
  ServerActivity drop;
  drop.has_drop = true;
  drop.drop = ShellDrop{u"unblock", {u"C:\\a.exe"}};
  drop.objects_created = 1;
  Shell().activities = {drop};
  ResetItems();
  AddProgram(u"C:\\a.exe");
  RunShellOn(u"VantorelShell.exe -Embedding");
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  // The full path comes from ModulePath, not from the bare name that the command line begins with.
  EXPECT_EQ(Shell().shell_starts[0].file, kOwn);
  // The queued| argument comes after the paths, the same place where the allocation test below
  // gives it to a worker.
  EXPECT_EQ(Shell().shell_starts[0].parameters,
            u"worker unblock \"C:\\a.exe\" \"queued|0000000000016000080\"");
  EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{0});
}

TEST(RunShell, DllSearchIsNarrowedFirstAndExitIsLast) {
  // One line each for the server, the worker and a usage error: the search order must be narrowed
  // before the role is even known.
  for (const char16_t* command_line :
       {u"v -Embedding", u"v worker block C:\\a.exe", u"v nothing"}) {
    ResetShell();
    RunShellOn(command_line);
    // An assertion, as the indexing below would read past the end of a shorter list.
    ASSERT_GE(Fake().calls.size(), 3u);
    EXPECT_EQ(Fake().calls[0], "SetDllDirectoryW");
    EXPECT_EQ(Fake().calls[1], "SetDefaultDllDirectories");
    EXPECT_EQ(Fake().dll_directories, std::vector<std::u16string>{u""});
    EXPECT_EQ(Fake().default_dll_directories, std::vector<std::uint32_t>{kSearchSystem32});
    EXPECT_EQ(Fake().calls.back(), "ExitProcess");
  }
}

// Every fault, the flow's own or the runtime's, is told in a sentence of
// ours; the runtime's text never reaches the box.
TEST(RunShell, FaultsAreReported) {
  // Written out instead of taken from kFaultText, so that a change to that constant shows up here.
  const std::u16string kExpected =
      u"Vantorel stopped on an unexpected fault, so the selection may have been handled only in "
      u"part. Select the programs again and repeat the action.";
  const struct {
    const char* name;
    // Takes the place of CharLowerBuffW, which the worker reaches before it starts any netsh. The
    // one that returns 1 instead of throwing claims fewer characters than the path has, and the
    // flow must raise a fault of its own for that.
    std::uint32_t (*lower)(char16_t*, std::uint32_t);
  } cases[] = {
      {"std::runtime_error",
       [](char16_t*, std::uint32_t) -> std::uint32_t { throw std::runtime_error("disk on fire"); }},
      {"the library's own", [](char16_t*, std::uint32_t) -> std::uint32_t {
         throw std::length_error("vector::_M_realloc_insert");
       }},
      {"lower-cased in part", [](char16_t*, std::uint32_t) -> std::uint32_t { return 1; }},
      {"anything else", [](char16_t*, std::uint32_t) -> std::uint32_t { throw 7; }},
      {"a runtime error of the library",
       [](char16_t*, std::uint32_t) -> std::uint32_t { throw std::range_error("range"); }},
  };
  for (const auto& c : cases) {
    ResetShell();
    Platform platform = FakePlatform();
    // Replaced in this copy of the function table, so the ResetFake inside RunShellOn does not
    // undo it.
    platform.CharLowerBuffW = c.lower;
    RunShellOn(u"v worker block C:\\a.exe", platform);
    EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kWorkerFault}) << c.name;
    EXPECT_TRUE(Shell().netsh_starts.empty()) << c.name;
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    EXPECT_EQ(Shell().boxes[0].text, kExpected) << c.name;
    EXPECT_EQ(Shell().boxes[0].caption, u"Vantorel") << c.name;
    EXPECT_EQ(Shell().boxes[0].type, kBoxIconError | kBoxSetForeground) << c.name;
  }
}

// Where nobody sees the window station, a fault shows no box: the status
// alone tells.
TEST(RunShell, NoFaultBoxOnAHiddenWindowStation) {
  for (const bool visible : {true, false}) {
    ResetShell();
    ResetWorker();
    Platform platform = FakePlatform();
    platform.CharLowerBuffW = [](char16_t*, std::uint32_t) -> std::uint32_t { throw 7; };
    ResetFake();
    Fake().own_path = kOwn;
    Fake().command_line = u"v worker block C:\\a.exe";
    // This setting is why the run is set up by hand: RunShellOn would reset it.
    Fake().window_station_flags = visible ? kWindowStationVisible : 0;
    RunShell(platform, FakeShellPlatform(), FakeWorkerPlatform(), FakeItemPlatform(),
           FakeWindowPlatform());
    // The same status either way: hiding the box must not hide the fault.
    EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kWorkerFault});
    EXPECT_EQ(Shell().boxes.size(), visible ? 1u : 0u);
  }
}

// The fault box in the user's language; when the string tables cannot be
// read, in the English the program holds itself.
TEST(RunShell, FaultBoxLanguage) {
  const struct {
    const char* name;
    std::uint16_t language;
    bool tables;
    std::u16string text;
  } cases[] = {
      {"German", 0x0407, true,
       u"Vantorel wurde durch einen unerwarteten Fehler beendet, daher wurde die Auswahl "
       u"möglicherweise nur teilweise bearbeitet. Wählen Sie die Programme erneut aus, und "
       u"wiederholen Sie den Vorgang."},
      {"no tables", 0x0407, false,
       u"Vantorel stopped on an unexpected fault, so the selection may have been handled only in "
       u"part. Select the programs again and repeat the action."},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().ui_language = c.language;
    // The language stays German, so the English text that follows can only come from the fallback,
    // not from the choice of language.
    if (!c.tables) Shell().string_tables.clear();
    Platform platform = FakePlatform();
    platform.CharLowerBuffW = [](char16_t*, std::uint32_t) -> std::uint32_t { throw 7; };
    RunShellOn(u"v worker block C:\\a.exe", platform);
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    EXPECT_EQ(Shell().boxes[0].text, c.text) << c.name;
    // The caption is the same in both cases, but it comes from the string table in the first and
    // from RunShell's own literal in the second.
    EXPECT_EQ(Shell().boxes[0].caption, u"Vantorel") << c.name;
  }
}

// What a box saw when it appeared: the tickets the worker owned then, and
// whether the watchdog was armed (it would end the process under the box).
std::vector<std::size_t> owned_at_box;
std::vector<bool> watched_at_box;

// Stands in for MessageBoxW, which is a plain function pointer and can carry no state, so what it
// sees goes into the two globals. It then passes the box on to the fake, which keeps the list of
// boxes complete.
void BoxSeeingTickets(const char16_t* text, const char16_t* caption, std::uint32_t type) {
  {
    // The vectors below allocate while the probe is armed; the pause keeps that apart from the
    // allocations of the run under test. It ends with this block, before the box is passed on.
    AllocProbePause pause;
    owned_at_box.push_back(FakeOwnedMutexes().size());
    bool armed = false;
    for (const FakeWatchdogCall& call : Worker().watchdog) {
      // The last call that is not a heartbeat decides: a time arms the watchdog, and 0 disarms it.
      // Armed, heartbeat, then 0 gives false.
      if (!call.heartbeat) armed = call.milliseconds != 0;
    }
    watched_at_box.push_back(armed);
  }
  FakeShellPlatform().MessageBoxW(text, caption, type);
}

// Failing each allocation of a worker run in turn: each ends with status 3
// and one box about memory, shown with no ticket owned (the turn is given
// up on the way out, before the box) and the watchdog disarmed, and leaves
// nothing allocated.
TEST(RunShell, EveryAllocationFailureInTheWorkerIsReported) {
  ShellPlatform shell = FakeShellPlatform();
  shell.MessageBoxW = BoxSeeingTickets;
  long failures = 0;
  long with_ticket = 0;  // failures after the ticket was taken
  // No upper bound is given, as the number of allocations is not known beforehand; the first run
  // that gets through ends the loop.
  for (long fail_at = 0;; ++fail_at) {
    ResetShell();
    ResetFake();
    ResetWorker();
    // Emptied for each run, since the checks below expect exactly one entry, from this run's box.
    owned_at_box.clear();
    watched_at_box.clear();
    // The number in this event's name is the same as in the queued| argument on the command line
    // below.
    Worker().events = {u"Local\\Vantorel.Queued.0000000000000000009"};
    Fake().own_path = kOwn;
    Fake().command_line =
        u"v worker block C:\\Apps\\ÉTÉ.exe \"C:\\Users\\Łukasz\\x.exe\" queued|0000000000000000009";
    // Armed only after the fakes are set up and disarmed right after the run, so that the test's
    // own strings are neither failed nor counted.
    ArmAllocProbe(fail_at);
    RunShell(FakePlatform(), shell, FakeWorkerPlatform(), FakeItemPlatform(), FakeWindowPlatform());
    DisarmAllocProbe();
    // This check and the next two hold for the run that gets through as well: its one box is the
    // worker's summary.
    EXPECT_EQ(Fake().live_allocations_at_exit, 0) << "allocation " << fail_at;
    EXPECT_EQ(owned_at_box, std::vector<std::size_t>{0}) << "allocation " << fail_at;
    EXPECT_EQ(watched_at_box, std::vector<bool>{false}) << "allocation " << fail_at;
    // Counting starts at 0: a run with five allocations fails at 0 to 4, and at 5 the chosen one
    // never comes, so the run succeeds.
    if (AllocationsSeen() <= fail_at) {  // the run got through
      EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kWorkerAllDone});
      EXPECT_EQ(Shell().netsh_starts.size(), 2u);
      break;
    }
    ++failures;
    // The name made last tells how far the run had come when the allocation failed.
    if (!Worker().made.empty() && Worker().made.back().find(u"Ticket") != std::u16string::npos) {
      ++with_ticket;
    }
    EXPECT_EQ(Fake().exits, std::vector<std::uint32_t>{kWorkerFault}) << "allocation " << fail_at;
    ASSERT_EQ(Shell().boxes.size(), 1u) << "allocation " << fail_at;
    EXPECT_EQ(Shell().boxes[0].text,
              u"Vantorel ran out of memory, so the selection may have been handled only in part. "
              u"Close some programs, then select the programs again and repeat the action.")
        << "allocation " << fail_at;
  }
  // Keeps the loop from passing without proof: were no allocation seen, the very first run would
  // count as having got through.
  EXPECT_GT(failures, 0);
  EXPECT_GT(with_ticket, 0) << "no fault came while a ticket was owned";
}

}  // namespace
