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

// The calls after the classes were taken back.
std::vector<std::string> CallsAfterRevoke() {
  const auto& calls = Shell().calls;
  const auto revoke = std::find(calls.begin(), calls.end(), "CoRevokeClassObject");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CoRevokeClassObject"), 1);
  return revoke == calls.end() ? std::vector<std::string>{}
                               : std::vector<std::string>(revoke + 1, calls.end());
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
      {"client holds its drop target", Counts(1, 1), kServerIdleMs - 1, false},
      {"client let go", Counts(1, 0), 0, true},
      {"one of two clients let go", Counts(2, 1), 0, false},
      {"held, but idle too long", Counts(1, 1), kServerIdleMs, true},
      {"a selection waits", Dropped(u"block", {u"C:\\a.exe"}, 1, 0), kServerIdleMs, false},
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
  // Done as soon as the client let go: no idle wait after that, only a look
  // at what was queued meanwhile.
  EXPECT_EQ(CallsAfterRevoke(), (std::vector<std::string>{"GetTickCount64", "GetMessageW",
                                                          "GetTickCount64"}));
  // The drop, a look without waiting right after it, the let-go, the end.
  EXPECT_EQ(Shell().message_timeouts.size(), 5u);
  EXPECT_EQ(Shell().message_timeouts.at(2), 0u);
  EXPECT_EQ(Shell().message_timeouts.back(), 0u);
  EXPECT_TRUE(Shell().netsh_starts.empty());
}

// A client that lets go while the server waits for the worker it started
// (its call is dispatched during that wait) ends the server at once, not
// after the idle time: nothing wakes the server's own wait any more.
TEST(ServeDrops, AClientThatLetsGoWhileTheWorkerStartsEndsTheServer) {
  ResetShell();
  Shell().activities = {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1)};
  Shell().pumped = {Counts(1, 0)};
  EXPECT_TRUE(Serve());
  EXPECT_EQ(Shell().shell_starts.size(), 1u);
  EXPECT_TRUE(Shell().pumped.empty()) << "the let-go was not dispatched while the worker started";
  EXPECT_LT(Shell().now_ms - Started(), kServerIdleMs);
  const std::vector<std::string> after = CallsAfterRevoke();
  EXPECT_EQ(std::count(after.begin(), after.end(), "GetMessageW"), 1);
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
      {"no client ever comes", {}, 5, kServerIdleMs, 0},
      {"a client never drops", {Counts(1, 1)}, 5, 5 + kServerIdleMs, 0},
      {"a client keeps its target after the drop",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1)}, 5, 10 + kServerIdleMs, 1},
      // Each step comes before the idle time is up, so each restarts it.
      {"late client, late drop",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1)}, kServerIdleMs - 1,
       2 * (kServerIdleMs - 1) + kServerIdleMs, 1},
      {"a client too late", {Counts(1, 1)}, kServerIdleMs + 1, kServerIdleMs, 0},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().activities = c.activities;
    Shell().step_ms = c.step_ms;
    EXPECT_TRUE(Serve()) << c.name;
    EXPECT_EQ(Shell().now_ms - Started(), c.ends_at) << c.name;
    EXPECT_EQ(Shell().shell_starts.size(), c.elevations) << c.name;
    // Taken back after the idle time, then only what is queued is looked at.
    const std::vector<std::string> after = CallsAfterRevoke();
    EXPECT_EQ(std::count(after.begin(), after.end(), "GetMessageW"), 1) << c.name;
    EXPECT_EQ(Shell().message_timeouts.back(), 0u) << c.name;
  }
}

// Drops that reach the server while it ends are handed on as well, in order:
// queued before the classes were taken back, or made on a target a client
// got just before.
TEST(ServeDrops, NoSelectionIsLostWhileTheServerEnds) {
  const struct {
    const char* name;
    std::deque<ServerActivity> activities;
    std::size_t revoked_after;  // elevations before the classes were taken back
  } cases[] = {
      {"a second drop queued behind the first",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 0),
        Dropped(u"unblock", {u"C:\\b.exe"}, 2, 0), Dropped(u"block", {u"C:\\c.exe"}, 2, 0),
        Counts(2, 0)},
       3},
      {"a client that got its target as the first let go",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1), Counts(1, 0),
        Counts(2, 1), Dropped(u"unblock", {u"C:\\b.exe"}, 2, 1),
        Dropped(u"block", {u"C:\\c.exe"}, 2, 1), Counts(2, 0)},
       1},
      {"a drop queued just as the first client let go",
       {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 1), Counts(2, 0),
        Dropped(u"unblock", {u"C:\\b.exe"}, 2, 0), Dropped(u"block", {u"C:\\c.exe"}, 2, 0)},
       1},
  };
  for (const auto& c : cases) {
    ResetShell();
    Shell().activities = c.activities;
    Shell().step_ms = 0;  // each already waiting when asked
    EXPECT_TRUE(Serve()) << c.name;
    EXPECT_EQ(Parameters(), (std::vector<std::u16string>{u"worker block \"C:\\a.exe\"",
                                                       u"worker unblock \"C:\\b.exe\"",
                                                       u"worker block \"C:\\c.exe\""}))
        << c.name;
    const std::vector<std::string> after = CallsAfterRevoke();
    EXPECT_EQ(std::count(after.begin(), after.end(), "ShellExecuteExW"),
              static_cast<long>(3 - c.revoked_after))
        << c.name;
    EXPECT_TRUE(Shell().activities.empty()) << c.name;
  }

  // A client that holds its target after the classes were taken back and
  // never drops: the server still ends after the idle time.
  ResetShell();
  Shell().activities = {Counts(1, 1), Dropped(u"block", {u"C:\\a.exe"}, 1, 0), Counts(2, 1)};
  Shell().step_ms = 0;
  EXPECT_TRUE(Serve());
  EXPECT_EQ(Shell().now_ms - Started(), kServerIdleMs);
  EXPECT_EQ(Shell().shell_starts.size(), 1u);
}

TEST(ServeDrops, ClassesRefusedByCom) {
  ResetShell();
  Shell().com_accepts_classes = false;
  EXPECT_FALSE(Serve());
  EXPECT_EQ(Shell().calls, std::vector<std::string>{"CoRegisterClassObject"});
}

}  // namespace
