#include "explorer/drop_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "handoff/queued_signal.h"
#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_worker_platform.h"

namespace {

const std::u16string kOwn = u"C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe";

ServerActivity Counts(std::uint32_t created, std::uint32_t alive) {
  ServerActivity activity;
  activity.objects_created = created;
  activity.objects_alive = alive;
  return activity;
}

ServerActivity Dropped(const std::u16string& verb, const std::vector<std::u16string>& paths,
                       std::uint32_t created, std::uint32_t alive) {
  ServerActivity activity = Counts(created, alive);
  activity.has_drop = true;
  activity.drop = ShellDrop{verb, paths};
  return activity;
}

// Every program the tests drop exists.
bool Serve() {
  ResetFake();
  ResetItems();
  ResetWorker();
  for (const char16_t* path : {u"C:\\a.exe", u"C:\\b.exe", u"C:\\c.exe", u"C:\\b c.exe"}) {
    AddProgram(path);
  }
  return ServeDrops(FakePlatform(), FakeShellPlatform(), FakeItemPlatform(), FakeWorkerPlatform(), kOwn);
}

// The parameters of each run, without the argument naming the event that
// ends every elevated run (elevate_selection_test.cc looks at it).
std::vector<std::u16string> Parameters() {
  std::vector<std::u16string> parameters;
  for (const FakeShellStart& start : Shell().shell_starts) {
    std::u16string text = start.parameters;
    const std::size_t cut = text.size() >= kQueuedArgumentLength ? text.size() - kQueuedArgumentLength : 0;
    EXPECT_EQ(text.substr(cut, 9), u" \"queued|") << "an elevated run without its event";
    text.resize(cut);
    parameters.push_back(text);
  }
  return parameters;
}

// The calls after the classes were last taken back.
std::vector<std::string> CallsAfterRevoke() {
  const auto& calls = Shell().calls;
  const auto revoke = std::find(calls.rbegin(), calls.rend(), "CoRevokeClassObject");
  return revoke == calls.rend() ? std::vector<std::string>{}
                                : std::vector<std::string>(revoke.base(), calls.end());
}

long Count(const std::string& name) {
  return static_cast<long>(std::count(Shell().calls.begin(), Shell().calls.end(), name));
}

std::uint64_t Started() { return FakeShell{}.now_ms; }

TEST(ServerIsDone, Cases) {
  const struct {
    const char* name;
    ServerActivity activity;
    std::uint64_t idle_ms;
    bool done;
  } cases[] = {
      {"just started, no client yet", Counts(0, 0), 0, false},
      {"no client for the idle time", Counts(0, 0), kServerIdleMs, true},
      {"client holds its drop target", Counts(1, 1), kServerIdleMs, false},
      {"client just let go", Counts(1, 0), 0, false},
      {"client let go, idle time nearly up", Counts(1, 0), kServerIdleMs - 1, false},
      {"client let go, idle time up", Counts(1, 0), kServerIdleMs, true},
      {"one of two clients let go", Counts(2, 1), kServerIdleMs, false},
      {"held, but idle too long", Counts(1, 1), kHeldIdleMs, true},
      {"a selection waits", Dropped(u"block", {u"C:\\a.exe"}, 1, 0), kHeldIdleMs, false},
  };
  for (const auto& c : cases) EXPECT_EQ(ServerIsDone(c.activity, c.idle_ms), c.done) << c.name;
}

TEST(ServeDrops, OneDropThenTheClientLetsGo) {
  ResetShell();
  Shell().activities = {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe", u"C:\\b c.exe"}, 1, 1),
                        Counts(1, 0)};
  EXPECT_TRUE(Serve());
  ASSERT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_EQ(Shell().shell_starts[0].verb, u"runas");
  EXPECT_EQ(Shell().shell_starts[0].file, kOwn);
  EXPECT_EQ(Parameters(), std::vector<std::u16string>{u"worker block \"C:\\a.exe\" \"C:\\b c.exe\""});
  EXPECT_EQ(Shell().calls.front(), "CoRegisterClassObject");
  // The idle time after the let-go, then the classes taken back and a last
  // listen for a client that found them just before.
  EXPECT_EQ(Shell().now_ms - Started(), 15 + kServerIdleMs + kEndGraceMs);
  EXPECT_EQ(CallsAfterRevoke(), std::vector<std::string>{"MsgWaitForMultipleObjectsEx"});
  EXPECT_EQ((std::make_pair(Count("CoRegisterClassObject"), Count("CoRevokeClassObject"))),
            std::make_pair(1L, 1L));
  // The drop, a look without waiting right after it.
  EXPECT_EQ(Shell().message_timeouts.at(2), 0u);
  EXPECT_EQ(Shell().message_timeouts.back(), kServerIdleMs);
  EXPECT_TRUE(Shell().netsh_starts.empty());
}

// A client that lets go while the server waits for the worker it started
// (its call is dispatched during that wait) starts the short idle time, not
// the one of a held target.
TEST(ServeDrops, AClientThatLetsGoWhileTheWorkerStartsStartsTheIdleTime) {
  ResetShell();
  Shell().activities = {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1)};
  Shell().pumped = {Counts(1, 0)};
  EXPECT_TRUE(Serve());
  EXPECT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_TRUE(Shell().pumped.empty()) << "the let-go was not dispatched while the worker started";
  EXPECT_EQ(Shell().now_ms - Started(), 10 + kServerIdleMs + kEndGraceMs);
}

TEST(ServeDrops, DropsAreHandledInOrder) {
  ResetShell();
  Shell().activities = {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1),
                        Counts(2, 2), Dropped(u"unblock", {u"C:\\b.exe"}, 2, 2),
                        Dropped(u"block", {u"C:\\c.exe"}, 2, 1), Counts(2, 0)};
  EXPECT_TRUE(Serve());
  EXPECT_EQ(Parameters(), (std::vector<std::u16string>{u"worker block \"C:\\a.exe\"",
                                                     u"worker unblock \"C:\\b.exe\"",
                                                     u"worker block \"C:\\c.exe\""}));
}

TEST(ServeDrops, EndsAfterTheIdleTime) {
  const struct {
    const char* name;
    std::deque<ServerActivity> activities;
    std::uint64_t step_ms;
    std::uint64_t ends_at;  // milliseconds after the start
    std::size_t elevations;
  } cases[] = {
      {"no client ever comes", {}, 5, kServerIdleMs + kEndGraceMs, 0},
      {"a client never drops", {Counts(1, 1)}, 5, 5 + kHeldIdleMs + kEndGraceMs, 0},
      {"a client keeps its target after the drop",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1)}, 5,
       10 + kHeldIdleMs + kEndGraceMs, 1},
      {"a client lets go after the drop",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1), Counts(1, 0)}, 5,
       15 + kServerIdleMs + kEndGraceMs, 1},
      // Each step comes before the idle time is up, so each restarts it.
      {"late client, late drop",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1)}, kServerIdleMs - 1,
       2 * (kServerIdleMs - 1) + kHeldIdleMs + kEndGraceMs, 1},
      {"a let-go just before the idle time is up",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1), Counts(1, 0)}, kServerIdleMs - 1,
       3 * (kServerIdleMs - 1) + kServerIdleMs + kEndGraceMs, 1},
      {"a client too late", {Counts(1, 1)}, kServerIdleMs + 1, kServerIdleMs + kEndGraceMs, 0},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().activities = c.activities;
    Shell().step_ms = c.step_ms;
    EXPECT_TRUE(Serve()) << c.name;
    EXPECT_EQ(Shell().now_ms - Started(), c.ends_at) << c.name;
    EXPECT_EQ(Shell().shell_starts.size(), c.elevations) << c.name;
    // Taken back after the idle time, then only a last listen.
    EXPECT_EQ(CallsAfterRevoke(), std::vector<std::string>{"MsgWaitForMultipleObjectsEx"})
        << c.name;
    EXPECT_EQ(Count("CoRevokeClassObject"), 1) << c.name;
  }
}

// The classic end of a local server: the classes are taken back just as
// a client that found them calls. Its call brings them back before it is
// answered, and its selection is handed on in order, however often that
// happens.
TEST(ServeDrops, NoSelectionIsLostWhileTheServerEnds) {
  const struct {
    const char* name;
    std::deque<ServerActivity> activities;
    std::deque<bool> calls_coming;
    std::deque<ServerActivity> calls_brought;
  } cases[] = {
      {"a second drop queued behind the first",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 0),
        Dropped(u"unblock", {u"C:\\b.exe"}, 2, 0), Dropped(u"block", {u"C:\\c.exe"}, 2, 0),
        Counts(2, 0)},
       {}, {}},
      {"a client that got its target as the first let go",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1), Counts(1, 0),
        Counts(2, 1), Dropped(u"unblock", {u"C:\\b.exe"}, 2, 1),
        Dropped(u"block", {u"C:\\c.exe"}, 2, 1), Counts(2, 0)},
       {}, {}},
      {"a client that calls as the classes are taken back",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 0)},
       {true},
       {Counts(2, 1), Dropped(u"unblock", {u"C:\\b.exe"}, 2, 1),
        Dropped(u"block", {u"C:\\c.exe"}, 2, 0)}},
      {"two such clients, one after the other's end",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 0)},
       {true, true},
       {Counts(2, 1), Dropped(u"unblock", {u"C:\\b.exe"}, 2, 0), Counts(3, 1),
        Dropped(u"block", {u"C:\\c.exe"}, 3, 0)}},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().activities = c.activities;
    Shell().calls_coming = c.calls_coming;
    Shell().calls_brought = c.calls_brought;
    EXPECT_TRUE(Serve()) << c.name;
    EXPECT_EQ(Parameters(), (std::vector<std::u16string>{u"worker block \"C:\\a.exe\"",
                                                       u"worker unblock \"C:\\b.exe\"",
                                                       u"worker block \"C:\\c.exe\""}))
        << c.name;
    EXPECT_TRUE(Shell().activities.empty()) << c.name;
    // Registered again each time a call came, before it was dispatched.
    const long comings = static_cast<long>(std::count(c.calls_coming.begin(), c.calls_coming.end(), true));
    EXPECT_EQ(Count("CoRegisterClassObject"), 1 + comings) << c.name;
    EXPECT_EQ(Count("CoRevokeClassObject"), 1 + comings) << c.name;
    const auto& calls = Shell().calls;
    for (auto wait = std::find(calls.begin(), calls.end(), "MsgWaitForMultipleObjectsEx");
         wait + 1 < calls.end() && comings > 0;
         wait = std::find(wait + 1, calls.end(), "MsgWaitForMultipleObjectsEx")) {
      const auto next = std::find_if(wait + 1, calls.end(), [](const std::string& call) {
        return call == "CoRegisterClassObject" || call == "GetMessageW";
      });
      ASSERT_NE(next, calls.end()) << c.name;
      EXPECT_EQ(*next, "CoRegisterClassObject") << c.name << ": a call dispatched before the classes came back";
    }
    EXPECT_EQ(CallsAfterRevoke(), std::vector<std::string>{"MsgWaitForMultipleObjectsEx"})
        << c.name;
  }

  // A client that holds its target and never drops: the server still ends,
  // after the idle time of a held target.
  ResetShell();
  Shell().activities = {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 0), Counts(2, 1)};
  Shell().step_ms = 0;
  EXPECT_TRUE(Serve());
  EXPECT_EQ(Shell().now_ms - Started(), kHeldIdleMs + kEndGraceMs);
  EXPECT_EQ(Shell().shell_starts.size(), 1u);
}

TEST(ServeDrops, ClassesRefusedByCom) {
  ResetShell();
  Shell().com_accepts_classes = false;
  EXPECT_FALSE(Serve());
  EXPECT_EQ(Shell().calls, std::vector<std::string>{"CoRegisterClassObject"});
}

}  // namespace
