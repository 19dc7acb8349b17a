#include "explorer/elevate_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "explorer/folder_walk.h"
#include "handoff/queued_signal.h"
#include "handoff/worker_command.h"
#include "rules/launch_hidden.h"
#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_worker_platform.h"
#include "texts/decimal.h"

namespace {

const std::u16string kOwn = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";
constexpr std::uint32_t kAccessDenied = 5;

// Drops paths on verb's target; unless told otherwise, each is a program.
void Elevate(const std::u16string& verb, const std::vector<std::u16string>& paths,
             bool all_programs = true) {
  ResetFake();
  ResetWorker();
  if (all_programs) {
    ResetItems();
    for (const std::u16string& path : paths) AddProgram(path);
  }
  ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                   kOwn, ShellDrop{verb, paths});
}

// Paths of a given length that fill a command line quickly.
std::vector<std::u16string> LongPaths(std::size_t count, std::size_t length) {
  std::vector<std::u16string> paths;
  for (std::size_t i = 0; i < count; ++i) {
    std::u16string path = u"C:\\Sélection " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                          Decimal(1000 + i);
    path.append(length - path.size() - 4, u'ü').append(u".exe");
    paths.push_back(path);
  }
  return paths;
}

std::vector<std::u16string> PathsOf(const std::vector<FakeShellStart>& starts) {
  std::vector<std::u16string> paths;
  for (const FakeShellStart& start : starts) {
    const std::optional<WorkerCommand> command = ParseWorkerCommand(
        SplitCommandLine((u"\"" + start.file + u"\" " + start.parameters).c_str(), start.file));
    EXPECT_TRUE(command.has_value());
    if (command) paths.insert(paths.end(), command->paths.begin(), command->paths.end());
  }
  return paths;
}

TEST(ElevateSelection, OneElevatedRunForTheSelection) {
  ResetShell();
  Elevate(u"block", {u"C:\\a b\\one.exe", u"C:\\Łódź\\two.exe", u"D:\\日本\\three.exe"});
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  const FakeShellStart& start = Shell().shell_starts[0];
  EXPECT_EQ(start.verb, u"runas");
  EXPECT_EQ(start.file, kOwn);
  // Last, the event its worker sets once it has its ticket, named after
  // the clock (1,000,000 ms), 16 names to a millisecond.
  EXPECT_EQ(start.parameters,
            u"worker block \"C:\\a b\\one.exe\" \"C:\\Łódź\\two.exe\" \"D:\\日本\\three.exe\" "
            u"\"queued|0000000000016000000\"");
  EXPECT_EQ(Worker().events_made,
            std::vector<std::u16string>{u"Local\\Vantorel.Queued.0000000000016000000"});
  EXPECT_EQ(start.directory, u"C:\\Windows\\system32");
  // Owned by the window in front when the run started.
  ASSERT_EQ(Shell().foreground_windows.size(), 1u);
  EXPECT_EQ(start.owner, Shell().foreground_windows[0]);
  EXPECT_TRUE(Shell().boxes.empty());
  // The one worker goes on alone once it has its ticket: waited for until
  // then, with the event; both handles are closed.
  ASSERT_EQ(Worker().waits.size(), 1u);
  EXPECT_EQ(Worker().waits[0].size(), 2u);
  EXPECT_EQ(Worker().waits[0].at(1), FakeWorkerHandle(0));
  EXPECT_EQ(FakeNameOf(Worker().waits[0].at(0)), Worker().events_made.at(0));
  EXPECT_EQ(Shell().closed_handles, (std::vector<void*>{Worker().waits[0].at(0), FakeWorkerHandle(0)}));
  // The non-elevated part never starts a process itself.
  EXPECT_TRUE(Shell().netsh_starts.empty());
  EXPECT_TRUE(Fake().starts.empty());
}

TEST(ElevateSelection, SeveralRunsWhenTheCommandLineWouldBeTooLong) {
  ResetShell();
  const std::vector<std::u16string> paths = LongPaths(150, 300);  // about 45,000 units
  Elevate(u"unblock", paths);
  ASSERT_EQ(Shell().shell_starts.size(), 2u);
  EXPECT_EQ(PathsOf(Shell().shell_starts), paths);
  for (std::size_t i = 0; i < 2; ++i) {
    const FakeShellStart& start = Shell().shell_starts[i];
    EXPECT_LE(ShellCommandLineLength(start.file, start.parameters), kMaxCommandLine);
    EXPECT_EQ(start.owner, Shell().foreground_windows[i]);  // asked again for each run
  }
  EXPECT_TRUE(Shell().boxes.empty());
}

// The runs start one after another: none waits for the worker before it to
// end (the workers keep their order themselves), but each starts only once
// the worker before it has taken its ticket, or has ended, or has had
// kQueuedWaitMs for it; each handle is closed then.
TEST(ElevateSelection, EachRunStartsOnceTheOneBeforeHasItsTicket) {
  const struct {
    const char* name;
    std::vector<std::uint64_t> queued_ms;  // when each worker says it has its ticket
    std::vector<std::uint64_t> lives_ms;   // when each ends
    bool process;                          // whether the shell gives its handle
    std::vector<std::uint32_t> errors;     // the shell's answers
    std::vector<std::uint64_t> started;    // when each run started, from the first
  } cases[] = {
      {"each says so at its time", {1000, 2000, 500}, {}, true, {}, {0, 1000, 3000}},
      {"one never says so", {1000, kFakeNever, 500}, {}, true, {}, {0, 1000, 1000 + kQueuedWaitMs}},
      {"one ends without saying so", {kFakeNever, 400}, {300}, true, {}, {0, 300, 700}},
      {"no handle from the shell: the event alone",
       {kFakeNever, 400}, {300}, false, {}, {0, kQueuedWaitMs, kQueuedWaitMs + 400}},
      {"a refused run is not waited for", {1000, 2000, 500}, {}, true, {0, 5}, {0, 1000, 1000}},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().shell_gives_process = c.process;
    Shell().shell_execute_errors = c.errors;
    ResetFake();
    ResetWorker();
    ResetItems();
    Worker().queued_ms = c.queued_ms;
    Worker().worker_lives_ms = c.lives_ms;
    const std::vector<std::u16string> paths = LongPaths(300, 300);  // three runs
    for (const std::u16string& path : paths) AddProgram(path);
    const std::uint64_t start = Shell().now_ms;
    ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                     kOwn, ShellDrop{u"block", paths});
    ASSERT_EQ(Shell().shell_starts.size(), 3u) << c.name;
    std::vector<std::uint64_t> started;
    for (const std::uint64_t at : Shell().shell_start_times) started.push_back(at - start);
    EXPECT_EQ(started, c.started) << c.name;
    // Every run names an event of its own, and it and the worker's handle
    // are closed; a refused run's event is closed too.
    EXPECT_EQ(Worker().events_made.size(), 3u) << c.name;
    for (std::size_t n = 0; n < 3; ++n) {
      EXPECT_NE(Shell().shell_starts[n].parameters.find(u"\"queued|"), std::u16string::npos) << c.name;
      const bool refused = n < c.errors.size() && c.errors[n] != 0;
      const std::vector<void*>& closed = Shell().closed_handles;
      EXPECT_EQ(std::count(closed.begin(), closed.end(), FakeWorkerHandle(n)),
                c.process && !refused ? 1 : 0)
          << c.name << " worker " << n;
    }
    EXPECT_EQ(Shell().closed_handles.size(), 3u + (c.process ? 3u - c.errors.size() / 2 : 0u))
        << c.name;
    EXPECT_TRUE(Shell().worker_waits.empty()) << c.name;  // no worker waited for to its end
    EXPECT_TRUE(Shell().boxes.empty() || !c.errors.empty()) << c.name;
  }
}

// A worker that ended before it took its ticket never says what became of
// its items: the companion's box does, with its exit status, unless the
// worker told of a fault itself (status 3).
TEST(ElevateSelection, AWorkerThatEndedBeforeItsTicketIsNamed) {
  const struct {
    const char* name;
    std::vector<std::uint32_t> exit_codes;
    std::u16string text;  // empty: no box
  } cases[] = {
      {"refused its command line", {2},
       u"Nothing was done for 1 selected item. Vantorel's worker ended before it began (exit "
       u"code 2). Select them again and repeat the action."},
      {"crashed", {0xC0000005},
       u"Nothing was done for 1 selected item. Vantorel's worker ended before it began (exit "
       u"code 0xC0000005). Select them again and repeat the action."},
      {"told of its fault", {3}, u""},
      {"status unreadable", {}, u""},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().worker_exit_codes = c.exit_codes;
    ResetFake();
    ResetWorker();
    ResetItems();
    AddProgram(u"C:\\a.exe");
    Worker().queued_ms = {kFakeNever};
    Worker().worker_lives_ms = {100};
    ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                     kOwn, ShellDrop{u"block", {u"C:\\a.exe"}});
    ASSERT_EQ(Shell().shell_starts.size(), 1u) << c.name;
    if (c.text.empty()) {
      EXPECT_TRUE(Shell().boxes.empty()) << c.name;
    } else {
      ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
      EXPECT_EQ(Shell().boxes[0].text, c.text) << c.name;
      EXPECT_EQ(Shell().boxes[0].type, kBoxIconError | kBoxSetForeground) << c.name;
    }
  }
  // A worker that said it has its ticket is not asked how it ended.
  ResetShell();
  Shell().worker_exit_codes = {2};
  Elevate(u"block", {u"C:\\a.exe"});
  EXPECT_TRUE(Shell().boxes.empty());
}

// A drop from which no path could be read is told of, and nothing starts.
TEST(ElevateSelection, ADropWithoutPathsIsToldOf) {
  for (const bool folders : {false, true}) {
    ResetShell();
    ResetFake();
    ResetWorker();
    ResetItems();
    ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                     kOwn, ShellDrop{u"block", {}, folders});
    EXPECT_TRUE(Shell().shell_starts.empty());
    ASSERT_EQ(Shell().boxes.size(), 1u);
    EXPECT_EQ(Shell().boxes[0].text,
              u"Vantorel could not read which items were selected, so nothing was done. Select "
              u"them again and repeat the action.");
  }
}

// Where no event can be made, the runs start without one and without a
// wait; where a name is taken, the next is tried.
TEST(ElevateSelection, RunsWithoutAnEventWhereNoneCanBeMade) {
  ResetShell();
  ResetFake();
  ResetWorker();
  ResetItems();
  AddProgram(u"C:\\a.exe");
  Worker().refused_names = {u"Local\\Vantorel.Queued.0000000000016000000"};
  ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                   kOwn, ShellDrop{u"block", {u"C:\\a.exe"}});
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].parameters, u"worker block \"C:\\a.exe\"");
  EXPECT_TRUE(Worker().waits.empty());
  EXPECT_EQ(Shell().closed_handles, std::vector<void*>{FakeWorkerHandle(0)});

  ResetShell();
  ResetFake();
  ResetWorker();
  Worker().events = {u"Local\\Vantorel.Queued.0000000000016000000",
                     u"Local\\Vantorel.Queued.0000000000016000001"};
  ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                   kOwn, ShellDrop{u"block", {u"C:\\a.exe"}});
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].parameters,
            u"worker block \"C:\\a.exe\" \"queued|0000000000016000002\"");
}

// Programs already known, started as the worker in runs as a selection's
// are, with no item looked at again (a program whose file is gone goes
// too); the caller that asks for the workers' handles gets them, open, in
// the order of the runs, and a refused run gives none.
TEST(StartWorkers, KeepsTheHandlesForWhoeverWaits) {
  ResetShell();
  ResetFake();
  ResetItems();
  Shell().shell_execute_errors = {0, 5};
  const std::vector<std::u16string> programs = LongPaths(300, 300);  // three runs, none exists
  std::vector<void*> workers;
  StartWorkers(FakePlatform(), FakeShellPlatform(), FakeWorkerPlatform(),
               MessagesFor(FakeShellPlatform()), kOwn,
               ShellDrop{u"unblock", programs}, {}, {}, &workers);
  ASSERT_EQ(Shell().shell_starts.size(), 3u);
  EXPECT_EQ(Shell().shell_starts[0].verb, u"runas");
  EXPECT_EQ(PathsOf({Shell().shell_starts[0], Shell().shell_starts[2]}).size() +
                PathsOf({Shell().shell_starts[1]}).size(),
            programs.size());
  EXPECT_TRUE(Items().looked_at.empty());
  EXPECT_EQ(workers, (std::vector<void*>{FakeWorkerHandle(0), FakeWorkerHandle(2)}));
  // Only the companion's events are closed here, never a worker's handle.
  for (void* closed : Shell().closed_handles) {
    EXPECT_EQ(std::find(workers.begin(), workers.end(), closed), workers.end());
  }
  // The run the shell refused is reported as from Explorer.
  ASSERT_EQ(Shell().boxes.size(), 1u);
  EXPECT_NE(Shell().boxes[0].text.find(u"access denied"), std::u16string::npos);
}

// Only programs get a netsh run; every refusal travels to the worker with its
// reason, so that the selection still ends in the worker's one box.
TEST(ElevateSelection, RefusalsGoToTheWorkersBox) {
  ResetShell();
  ResetItems();
  AddProgram(u"C:\\Apps\\Tool.exe");
  AddText(u"C:\\Apps\\readme.txt");
  AddShortcut(u"C:\\Apps\\Shortcut.lnk", u"C:\\Apps\\Tool.exe");
  AddFolder(u"C:\\Apps\\Folder");
  AddProgram(u"C:\\Apps\\no extension");
  Elevate(u"block",
          {u"C:\\Apps\\Tool.exe", u"C:\\Apps\\readme.txt", u"C:\\Apps\\Shortcut.lnk",
           u"C:\\Apps\\Folder", u"C:\\Apps\\TOOL.EXE", u"C:\\Apps\\no extension"},
          false);
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].verb, u"runas");
  EXPECT_EQ(Shell().shell_starts[0].parameters,
            u"worker block \"notprogram|C:\\Apps\\readme.txt\" \"folder|C:\\Apps\\Folder\" "
            u"\"C:\\Apps\\Tool.exe\" \"C:\\Apps\\no extension\" \"queued|0000000000016000000\"");
  // TOOL.EXE is Tool.exe again: not even looked at.
  const std::vector<std::u16string>& looked_at = Items().looked_at;
  EXPECT_EQ(std::count(looked_at.begin(), looked_at.end(), u"C:\\Apps\\TOOL.EXE"), 0);
  EXPECT_TRUE(Shell().boxes.empty());
}

// A run that carries refusals only needs no rights: it starts without a UAC
// prompt, and still ends in the worker's box.
TEST(ElevateSelection, RefusalsOnlyStartWithoutElevation) {
  ResetShell();
  ResetItems();
  AddText(u"C:\\notes.txt");
  AddFolder(u"C:\\Folder");
  Elevate(u"unblock", {u"C:\\notes.txt", u"C:\\Folder", u"C:\\gone.exe"}, false);
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].verb, u"open");
  EXPECT_EQ(Shell().shell_starts[0].file, kOwn);
  EXPECT_EQ(Shell().shell_starts[0].directory, u"C:\\Windows\\system32");
  EXPECT_EQ(Shell().shell_starts[0].parameters,
            u"worker unblock \"notprogram|C:\\notes.txt\" \"folder|C:\\Folder\" "
            u"\"missing|C:\\gone.exe\"");
  // Nothing to keep in order: no event, and no wait.
  EXPECT_TRUE(Worker().events_made.empty());
  EXPECT_TRUE(Worker().waits.empty());
  EXPECT_EQ(Shell().closed_handles, std::vector<void*>{FakeWorkerHandle(0)});
  EXPECT_TRUE(Shell().boxes.empty());

  // Refusals that fill a run of their own: that run goes without a prompt,
  // the programs' run with one.
  ResetShell();
  ResetItems();
  std::vector<std::u16string> paths;
  for (const std::u16string& path : LongPaths(120, 300)) {
    AddText(path + u".txt");
    paths.push_back(path + u".txt");
  }
  AddProgram(u"C:\\Apps\\Tool.exe");
  paths.push_back(u"C:\\Apps\\Tool.exe");
  Elevate(u"block", paths, false);
  ASSERT_EQ(Shell().shell_starts.size(), 2u);
  EXPECT_EQ(Shell().shell_starts[0].verb, u"open");
  EXPECT_EQ(Shell().shell_starts[1].verb, u"runas");
  EXPECT_EQ(Shell().shell_starts[1].parameters.substr(0, 13), u"worker block ");
  EXPECT_NE(Shell().shell_starts[1].parameters.find(u"\"C:\\Apps\\Tool.exe\""),
            std::u16string::npos);
}

TEST(ElevateSelection, DeclinedPromptEndsQuietly) {
  ResetShell();
  Shell().shell_execute_errors = {kErrorCancelled};
  Elevate(u"block", LongPaths(150, 300));
  EXPECT_EQ(Shell().shell_starts.size(), 1u);  // no second prompt
  EXPECT_TRUE(Shell().boxes.empty());

  // Declined in a shorter run after a refusal at full length: quiet too.
  ResetShell();
  Shell().shell_execute_errors = {kErrorInsufficientBuffer, 0, kErrorCancelled};
  Elevate(u"block", LongPaths(40, 200));
  EXPECT_EQ(Shell().shell_starts.size(), 3u);
  EXPECT_TRUE(Shell().boxes.empty());
}

// A shell that refuses long command lines gets the same paths in short runs.
TEST(ElevateSelection, RefusedLongRunIsSplitIntoShortOnes) {
  ResetShell();
  Shell().shell_execute_errors = {kErrorInsufficientBuffer};
  const std::vector<std::u16string> paths = LongPaths(40, 200);
  Elevate(u"block", paths);
  ASSERT_GT(Shell().shell_starts.size(), 2u);
  const std::vector<FakeShellStart> retried(Shell().shell_starts.begin() + 1,
                                            Shell().shell_starts.end());
  EXPECT_EQ(PathsOf({Shell().shell_starts[0]}), paths);
  EXPECT_EQ(PathsOf(retried), paths);
  for (const FakeShellStart& start : retried) {
    EXPECT_LE(ShellCommandLineLength(start.file, start.parameters), kShortShellCommandLine);
  }
  EXPECT_TRUE(Shell().boxes.empty());
}

// The shorter runs may reach 2,047 units with the event's argument, and not
// one more: a selection whose first paths make a run of exactly that
// length (or one unit over) is cut right there. The literal, not the
// constant: either way a changed limit shows here.
TEST(ElevateSelection, ShortRunsHoldAtMost2047Units) {
  constexpr std::size_t kKnownToPass = 2047;
  for (const std::size_t first_run : {kKnownToPass, kKnownToPass + 1}) {
    // Paths of 200 units, then one that brings the run to first_run units.
    std::vector<std::u16string> paths = LongPaths(8, 200);
    const std::size_t eight = ShellCommandLineLength(
        kOwn, BatchWorkerParameters(kOwn, ShellDrop{u"block", paths}, kMaxCommandLine)
                  .batches.at(0)
                  .parameters);
    // A blank and two quotes around the last one, and the event's argument.
    ASSERT_LT(eight + 3 + 20 + kQueuedArgumentLength, first_run);
    paths.push_back(LongPaths(1, first_run - eight - 3 - kQueuedArgumentLength).at(0));
    for (const std::u16string& more : LongPaths(10, 200)) paths.push_back(more);

    ResetShell();
    Shell().shell_execute_errors = {kErrorInsufficientBuffer};
    Elevate(u"block", paths);
    ASSERT_GT(Shell().shell_starts.size(), 2u) << first_run;
    const FakeShellStart& retried = Shell().shell_starts[1];
    const std::size_t length = ShellCommandLineLength(retried.file, retried.parameters);
    const std::size_t carried = PathsOf({retried}).size();
    if (first_run == kKnownToPass) {
      EXPECT_EQ(length, kKnownToPass);
      EXPECT_EQ(carried, 9u);
    } else {
      EXPECT_LE(length, kKnownToPass);
      EXPECT_EQ(carried, 8u);
    }
  }
}

TEST(ElevateSelection, FailuresAreReportedInOneBox) {
  const std::u16string too_long = std::u16string(32760, u'x') + u".exe";
  const std::u16string denied =
      u"Windows refused to start Vantorel with administrator rights (access denied, error 5). "
      u"Ask an administrator, or try again.";
  const struct {
    const char* name;
    std::vector<std::u16string> paths;
    std::vector<std::uint32_t> errors;
    std::size_t starts;
    std::u16string text;
    std::uint32_t icon;
  } cases[] = {
      {"short run refused", {u"C:\\a.exe", u"C:\\b.exe"}, {kAccessDenied}, 1,
       u"Nothing was done for 2 selected items. " + denied, kBoxIconError},
      // 107 paths of 300 units fill the first run; the second carries 43.
      {"second of two runs refused", LongPaths(150, 300), {0, kErrorFileNotFound}, 2,
       u"Nothing was done for 43 selected items. Windows could not find VantorelShell.exe to "
       u"start it (error 2). Repair or reinstall Vantorel.",
       kBoxIconWarning},
      {"path too long for any command line", {u"C:\\" + too_long, u"C:\\a.exe"}, {}, 1,
       u"Nothing was done for 1 selected item: its path is too long to pass on.\n" + too_long,
       kBoxIconWarning},
      {"two paths too long", {u"C:\\" + too_long, u"D:\\" + too_long}, {}, 0,
       u"Nothing was done for 2 selected items: their paths are too long to pass on.\n" +
           too_long + u"\n" + too_long,
       kBoxIconError},
      {"a quote, not a length", {u"C:\\say \"hi\".exe", u"C:\\a.exe"}, {}, 1,
       u"Nothing was done for 1 selected item: its path holds a character that no Windows file "
       u"name holds (\", | or NUL).\nsay \"hi\".exe",
       kBoxIconWarning},
      {"quotes and a bar", {u"C:\\a\"b.exe", u"C:\\c|d.exe"}, {}, 0,
       u"Nothing was done for 2 selected items: their paths hold a character that no Windows "
       u"file name holds (\", | or NUL).\na\"b.exe\nc|d.exe",
       kBoxIconError},
      {"short run refused as too long", {u"C:\\a.exe"}, {kErrorInsufficientBuffer}, 1,
       u"Nothing was done for 1 selected item. Windows could not start Vantorel with "
       u"administrator rights (error 122).",
       kBoxIconError},
      {"long run refused otherwise", LongPaths(12, 200), {kAccessDenied}, 1,
       u"Nothing was done for 12 selected items. " + denied, kBoxIconError},
      {"refused at full length and in short runs", LongPaths(12, 200),
       {kErrorInsufficientBuffer, kAccessDenied, kAccessDenied}, 3,
       u"Nothing was done for 12 selected items. " + denied, kBoxIconError},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().shell_execute_errors = c.errors;
    Elevate(u"block", c.paths);
    EXPECT_EQ(Shell().shell_starts.size(), c.starts) << c.name;
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    EXPECT_EQ(Shell().boxes[0].text, c.text) << c.name;
    EXPECT_EQ(Shell().boxes[0].caption, u"Vantorel") << c.name;
    EXPECT_EQ(Shell().boxes[0].type, c.icon | kBoxSetForeground) << c.name;
  }

  // Past ten names, how many more.
  ResetShell();
  std::vector<std::u16string> paths;
  for (int i = 0; i < 12; ++i) paths.push_back(u"C:\\q\"" + Decimal(i) + u".exe");
  Elevate(u"block", paths);
  ASSERT_EQ(Shell().boxes.size(), 1u);
  const std::u16string end = u"\nq\"8.exe\nq\"9.exe\nand 2 more";
  const std::u16string& text = Shell().boxes[0].text;
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end);
  EXPECT_EQ(text.find(u"q\"10.exe"), std::u16string::npos);
}

// The companion's own box in the user's UI language: one sentence per
// variant, the count in the language's form.
TEST(ElevateSelection, TheBoxSpeaksTheUsersLanguage) {
  const struct {
    std::uint16_t language;
    std::vector<std::u16string> paths;
    std::vector<std::uint32_t> errors;
    std::u16string text;
  } cases[] = {
      {0x0407, {u"C:\\a|b.exe", u"C:\\a.exe"}, {},
       u"Für 1 ausgewähltes Element wurde nichts ausgeführt: Sein Pfad enthält ein Zeichen, das "
       u"kein Windows-Dateiname enthält (\", | oder NUL).\na|b.exe"},
      {0x0407, {u"C:\\a.exe", u"C:\\b.exe"}, {kAccessDenied},
       u"Für 2 ausgewählte Elemente wurde nichts ausgeführt. Windows hat es abgelehnt, Vantorel "
       u"mit Administratorrechten zu starten (Zugriff verweigert, Fehler 5). Wenden Sie sich an "
       u"einen Administrator, oder versuchen Sie es erneut."},
      {0x0411, {u"C:\\a.exe"}, {kAccessDenied},
       u"選択した 1 個の項目については何も実行されませんでした。Windows は Vantorel を管理者権限で"
       u"起動することを拒否しました (アクセス拒否、エラー 5)。管理者に問い合わせるか、もう一度お試し"
       u"ください。"},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().ui_language = c.language;
    Shell().shell_execute_errors = c.errors;
    Elevate(u"block", c.paths);
    ASSERT_EQ(Shell().boxes.size(), 1u) << std::hex << c.language;
    EXPECT_EQ(Shell().boxes[0].text, c.text) << std::hex << c.language;
  }
  // Past ten names, "and 2 more" in German.
  ResetShell();
  Shell().ui_language = 0x0407;
  std::vector<std::u16string> paths;
  for (int i = 0; i < 12; ++i) paths.push_back(u"C:\\q|" + Decimal(i) + u".exe");
  Elevate(u"block", paths);
  ASSERT_EQ(Shell().boxes.size(), 1u);
  const std::u16string& text = Shell().boxes[0].text;
  EXPECT_EQ(text.substr(0, 44), u"Für 12 ausgewählte Elemente wurde nichts aus");
  const std::u16string end = u"\nq|9.exe\nund 2 weitere";
  EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end);
}

}  // namespace

namespace {

const std::u16string kLooking0 = u"1|Looking for programs\u2026 0 found";

// Drops paths on a folder verb's target, the items as the test made them.
void DropOnFolderVerb(const std::u16string& verb, const std::vector<std::u16string>& paths) {
  ResetFake();
  ResetWorker();
  ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                   kOwn, ShellDrop{verb, paths, true});
}

// A folder with programs at three depths, a text file and a file that
// cannot be read; a program and a text file beside it.
void AddAppTree() {
  ResetItems();
  AddFolder(u"C:\\App");
  AddProgram(u"C:\\App\\Tool.exe");
  AddText(u"C:\\App\\readme.txt");
  AddProgram(u"C:\\App\\locked.exe");
  Items().files[u"C:\\App\\locked.exe"].read_error = kAccessDenied;
  AddFolder(u"C:\\App\\sub");
  AddProgram(u"C:\\App\\sub\\Updater");
  AddFolder(u"C:\\App\\sub\\deep");
  AddProgram(u"C:\\App\\sub\\deep\\Crash.exe");
  AddProgram(u"C:\\Other\\Direct.exe");
  AddText(u"C:\\notes.txt");
}

// A folder verb walks the selected folders; the files beside them are
// resolved as in any drop; a program met twice travels once, where first met.
TEST(ElevateSelection, FolderVerbWalksFoldersBesideFiles) {
  AddAppTree();
  ResetShell();
  DropOnFolderVerb(u"block", {u"C:\\App", u"C:\\Other\\Direct.exe", u"C:\\notes.txt",
                              u"C:\\App\\Tool.exe", u"c:\\app"});
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].verb, u"runas");
  EXPECT_EQ(Shell().shell_starts[0].parameters,
            u"worker block \"notprogram|C:\\notes.txt\" \"C:\\Other\\Direct.exe\" "
            u"\"C:\\App\\Tool.exe\" \"tree 1|C:\\App\" \"C:\\App\\sub\\Updater\" "
            u"\"C:\\App\\sub\\deep\\Crash.exe\" \"queued|0000000000016000000\"");
  EXPECT_TRUE(Shell().boxes.empty());
  // Its progress window, while it looked, and closed before the prompt.
  const std::vector<std::u16string>& lines = Worker().lines;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"title|Vantorel");
  EXPECT_EQ(lines[1], u"cancel|Stopping the search for programs");
  EXPECT_EQ(lines[2], kLooking0);
  EXPECT_EQ(lines.back(), u"1|Looking for programs\u2026 2 found");
  const std::vector<std::string>& calls = Shell().calls;
  const auto stop = std::find(calls.begin(), calls.end(), "StopProgressDialog");
  EXPECT_LT(stop, std::find(calls.begin(), calls.end(), "ShellExecuteExW"));
}

// A selected folder that is itself a link is not followed, as the walk
// follows none: it is named in the worker's box with its reason. A folder
// the walk had been in already is counted on its folder's mark.
TEST(ElevateSelection, FolderVerbNamesLinksAndFoldersMetAgain) {
  AddAppTree();
  AddFolder(u"C:\\Linked");
  Items().files[u"C:\\Linked"].attributes |= kFileAttributeReparsePoint;
  AddProgram(u"C:\\Linked\\Far.exe");
  AddFolder(u"C:\\App\\sub\\again");  // sub itself, by another path
  Items().files[u"C:\\App\\sub"].folder_index = 11;
  Items().files[u"C:\\App\\sub\\again"].folder_index = 11;
  ResetShell();
  DropOnFolderVerb(u"unblock", {u"C:\\Linked", u"C:\\App"});
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].parameters,
            u"worker unblock \"link|C:\\Linked\" \"tree 1 1|C:\\App\" \"C:\\App\\Tool.exe\" "
            u"\"C:\\App\\sub\\Updater\" \"C:\\App\\sub\\deep\\Crash.exe\" "
            u"\"queued|0000000000016000000\"");
  for (const std::u16string& path : Items().looked_at) {
    EXPECT_EQ(path.find(u"C:\\Linked\\"), std::u16string::npos) << "a link was followed";
  }
}

// The verbs on programs refuse a folder as before, without walking it.
TEST(ElevateSelection, ProgramVerbStillRefusesFolders) {
  AddAppTree();
  ResetShell();
  ResetFake();
  ResetWorker();
  ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                   kOwn, ShellDrop{u"block", {u"C:\\App", u"C:\\Other\\Direct.exe"}});
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].parameters,
            u"worker block \"folder|C:\\App\" \"C:\\Other\\Direct.exe\" \"queued|0000000000016000000\"");
  EXPECT_TRUE(Worker().lines.empty());
  for (const std::u16string& path : Items().looked_at) EXPECT_NE(path, u"C:\\App\\Tool.exe");
}

// A folder with no program still ends in the worker's box, without a prompt.
TEST(ElevateSelection, EmptyFolderStartsTheWorkerWithoutElevation) {
  ResetItems();
  AddFolder(u"D:\\Empty");
  AddText(u"D:\\Empty\\notes.txt");
  ResetShell();
  DropOnFolderVerb(u"unblock", {u"D:\\Empty"});
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].verb, u"open");
  EXPECT_EQ(Shell().shell_starts[0].parameters, u"worker unblock \"tree 0|D:\\Empty\"");
}

std::vector<std::u16string> ManyPrograms(const std::u16string& folder, std::size_t count) {
  std::vector<std::u16string> paths;
  AddFolder(folder);
  for (std::size_t i = 0; i < count; ++i) {
    paths.push_back(folder + u"\\p" + Decimal(10000 + i) + u".exe");  // listed in this order
    AddProgram(paths.back());
  }
  return paths;
}

const std::u16string kOverLimit =
    u"More than 1,000 programs were found in the selected folders, so nothing was changed. "
    u"Select smaller folders, or the programs themselves, and try again.";

// Up to the limit, everything travels; past it, across all the selection's
// folders, nothing starts and the companion's own box names the folders.
TEST(ElevateSelection, OverTheLimitNothingStartsAndABoxSaysSo) {
  ResetItems();
  const std::vector<std::u16string> thousand = ManyPrograms(u"C:\\Thousand", kFolderProgramLimit);
  ResetShell();
  DropOnFolderVerb(u"block", {u"C:\\Thousand"});
  EXPECT_EQ(PathsOf(Shell().shell_starts), thousand);
  EXPECT_TRUE(Shell().boxes.empty());

  const struct {
    const char* name;
    std::vector<std::size_t> counts;  // programs in C:\F0, C:\F1, ...
    bool unattended;
  } cases[] = {
      {"one folder", {kFolderProgramLimit + 1}, false},
      {"two folders", {600, 401}, false},
      {"nobody sees it", {kFolderProgramLimit + 1}, true},
  };
  for (const auto& c : cases) {
    ResetItems();
    std::vector<std::u16string> folders;
    for (std::size_t f = 0; f < c.counts.size(); ++f) {
      folders.push_back(u"C:\\F" + Decimal(f));
      ManyPrograms(folders.back(), c.counts[f]);
    }
    AddProgram(u"C:\\Direct.exe");
    folders.push_back(u"C:\\Direct.exe");
    ResetShell();
    Shell().thousands_separator = u",";  // the limit as the user's locale writes it
    ResetFake();
    ResetWorker();
    if (c.unattended) Fake().window_station_flags = 0;
    ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(),
                     FakeWorkerPlatform(), kOwn, ShellDrop{u"block", folders, true});
    EXPECT_TRUE(Shell().shell_starts.empty()) << c.name;
    if (c.unattended) {
      EXPECT_TRUE(Shell().boxes.empty()) << c.name;
      EXPECT_TRUE(Worker().lines.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(Shell().boxes.size(), 1u) << c.name;
    std::u16string text = kOverLimit;
    for (std::size_t f = 0; f < c.counts.size(); ++f) text += u"\nC:\\F" + Decimal(f);
    EXPECT_EQ(Shell().boxes[0].text, text) << c.name;
    EXPECT_EQ(Shell().boxes[0].caption, u"Vantorel") << c.name;
    EXPECT_EQ(Shell().boxes[0].type, kBoxIconError | kBoxSetForeground) << c.name;
  }
}

// Cancel in the progress window: nothing starts and nothing is said.
TEST(ElevateSelection, CancelledWalkStartsNothing) {
  AddAppTree();
  ResetShell();
  ResetFake();
  ResetWorker();
  Worker().cancel_at_ms = 0;
  ElevateSelection(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(),
                   kOwn, ShellDrop{u"block", {u"C:\\App", u"C:\\Other\\Direct.exe"}, true});
  EXPECT_TRUE(Shell().shell_starts.empty());
  EXPECT_TRUE(Shell().boxes.empty());
  const std::vector<std::string>& calls = Shell().calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "StopProgressDialog"), calls.end());
}

}  // namespace

namespace {

// How often the thread's messages were dispatched before the first start.
std::size_t DispatchesBeforeStart() {
  const std::vector<std::string>& calls = Shell().calls;
  const auto start = std::find(calls.begin(), calls.end(), "ShellExecuteExW");
  return static_cast<std::size_t>(std::count(calls.begin(), start, "PeekMessageW"));
}

// Further clients are answered while a selection is resolved and its
// folders walked: messages are dispatched before each item and each folder.
TEST(ElevateSelection, ClientsAreAnsweredWhileTheSelectionIsResolved) {
  ResetShell();
  Elevate(u"block", {u"C:\\a.exe", u"C:\\b.exe", u"C:\\c.exe"});
  EXPECT_EQ(DispatchesBeforeStart(), 3u);

  AddAppTree();
  ResetShell();
  DropOnFolderVerb(u"block", {u"C:\\App", u"C:\\Other\\Direct.exe", u"C:\\notes.txt"});
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  // The two files beside the folder, then at least the three folders read.
  EXPECT_GE(DispatchesBeforeStart(), 2u + 3u);
}

}  // namespace
