#include "worker/worker_turn.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "tests/support/fake_shell_platform.h"
#include "tests/support/fake_worker_platform.h"

namespace {

const std::u16string kSpace = u"Vantorel\\";
const std::u16string kGlobal = u"Global\\Vantorel.";

// A ticket, then the wait for the earlier ones, as a worker takes its turn.
WorkerTurn TakeTurn(const ShellPlatform& shell, const WorkerPlatform& worker) {
  WorkerTurn turn = TakeTicket(shell, worker);
  WaitForTurn(shell, worker, turn);
  return turn;
}

struct TurnCase {
  const char* name;
  bool private_namespace;
  std::uint32_t tickets_taken;  // the counter's value: earlier tickets given out
  std::vector<std::pair<std::u16string, FakeMutex>> others;  // names held by other processes (after the prefix)
  std::uint64_t cancel_after_ms;
  // What the worker should get.
  std::uint32_t number;
  bool ensured;
  bool cancelled;
  std::vector<std::u16string> opened;  // after the prefix
  bool said_waiting;
  std::uint64_t waited_ms;
};

TEST(TakeTurn, WaitsForEveryEarlierTicketWithinItsBound) {
  const FakeMutex done_at_1s{1000, false};
  const FakeMutex done_at_3s{3000, false};
  const FakeMutex never{kFakeNever, false};
  const FakeMutex crashed{500, true};
  const TurnCase cases[] = {
      {"first in the queue", true, 0, {}, kFakeNever, 0, true, false, {}, false, 0},
      {"earlier ones done or gone", true, 3, {}, kFakeNever, 3, true, false, {}, false, 0},
      {"waits for the earlier ones still there", true, 4,
       {{u"Ticket1", done_at_3s}, {u"Ticket3", done_at_1s}}, kFakeNever, 4, true, false,
       {u"Ticket1", u"Ticket3"}, true, 3000},
      {"fallback names", false, 2, {{u"Ticket0", done_at_1s}}, kFakeNever, 2, true, false,
       {u"Ticket0"}, true, 1000},
      {"an earlier worker that crashed", true, 1, {{u"Ticket0", crashed}}, kFakeNever, 1, true,
       false, {u"Ticket0"}, true, 500},
      {"only the last 64 tickets", true, 100, {{u"Ticket35", never}, {u"Ticket36", done_at_1s}},
       kFakeNever, 100, true, false, {u"Ticket36"}, true, 1000},
      {"a name held for ever: the wait is bounded", false, 2, {{u"Ticket1", never}}, kFakeNever,
       2, false, false, {u"Ticket1"}, true, kTurnWaitMs},
      {"cancelled while waiting", true, 1, {{u"Ticket0", never}}, 1000, 1, true, true,
       {u"Ticket0"}, true, 1000},
      {"its own ticket taken by another", false, 0, {{u"Ticket0", never}}, kFakeNever, 0, false,
       false, {}, false, 0},
      {"the queue held for ever", false, 0, {{u"Queue", never}}, kFakeNever, 0, false, false, {},
       false, kTicketWaitMs},
  };
  for (const TurnCase& c : cases) {
    ResetShell();
    ResetWorker();
    const std::u16string prefix = c.private_namespace ? kSpace : kGlobal;
    Worker().private_namespace = c.private_namespace;
    Worker().semaphores[prefix + u"Tickets"] = c.tickets_taken;
    for (const auto& other : c.others) {
      FakeMutex held = other.second;
      if (held.held_until_ms != kFakeNever) held.held_until_ms += Shell().now_ms;
      Worker().mutexes[prefix + other.first] = held;
    }
    const std::uint64_t start = Shell().now_ms;
    if (c.cancel_after_ms != kFakeNever) Worker().cancel_at_ms = start + c.cancel_after_ms;
    FakeWorkerPlatform().StartProgressDialog(u"t", u"c");
    Worker().lines.clear();

    WorkerTurn turn = TakeTurn(FakeShellPlatform(), FakeWorkerPlatform());
    EXPECT_EQ(turn.prefix, prefix) << c.name;
    EXPECT_EQ(turn.ensured, c.ensured) << c.name;
    EXPECT_EQ(turn.cancelled, c.cancelled) << c.name;
    if (turn.ticket != nullptr) {
      EXPECT_EQ(turn.number, c.number) << c.name;
      const std::string digits = std::to_string(c.number);
      EXPECT_EQ(FakeNameOf(turn.ticket),
                prefix + u"Ticket" + std::u16string(digits.begin(), digits.end()))
          << c.name;
    }
    std::vector<std::u16string> opened;
    for (const std::u16string& name : c.opened) opened.push_back(prefix + name);
    EXPECT_EQ(Worker().opened, opened) << c.name;
    EXPECT_EQ(Worker().lines.empty(), !c.said_waiting) << c.name;
    if (c.said_waiting) {
      EXPECT_EQ(Worker().lines, std::vector<std::u16string>{u"1|Waiting for an earlier selection to finish"})
          << c.name;
    }
    EXPECT_EQ(Shell().now_ms - start, c.waited_ms) << c.name;
    // The queue's guard is always let go at once.
    EXPECT_EQ(Worker().made.at(0), prefix + u"Queue") << c.name;

    const std::size_t closed_before = Shell().closed_handles.size();
    GiveUpTurn(FakeShellPlatform(), FakeWorkerPlatform(), turn);
    EXPECT_EQ(turn.ticket, nullptr) << c.name;
    EXPECT_EQ(turn.tickets, nullptr) << c.name;
    // Neither its own ticket nor an earlier one it waited for stays owned.
    EXPECT_EQ(FakeOwnedMutexes(), std::vector<std::u16string>{}) << c.name;
    // Every handle taken is closed once the turn is given up.
    std::vector<std::u16string> closed;
    for (void* handle : Shell().closed_handles) closed.push_back(FakeNameOf(handle));
    const std::size_t made = Worker().made.size() + Worker().opened.size() +
                             (c.name == std::string("the queue held for ever") ? 0 : 1);
    EXPECT_EQ(closed.size(), made) << c.name;
    EXPECT_GE(closed.size(), closed_before) << c.name;
  }
}

// A worker's own ticket is owned from the start and let go, before it is
// closed, when it gives up its turn.
TEST(TakeTurn, OwnTicketHeldUntilTheTurnIsGivenUp) {
  ResetShell();
  ResetWorker();
  WorkerTurn turn = TakeTurn(FakeShellPlatform(), FakeWorkerPlatform());
  EXPECT_EQ(Worker().made, (std::vector<std::u16string>{u"Vantorel\\Queue", u"+Vantorel\\Ticket0"}));
  EXPECT_EQ(Worker().released, std::vector<std::u16string>{u"Vantorel\\Queue"});
  void* ticket = turn.ticket;
  GiveUpTurn(FakeShellPlatform(), FakeWorkerPlatform(), turn);
  EXPECT_EQ(Worker().released,
            (std::vector<std::u16string>{u"Vantorel\\Queue", u"Vantorel\\Ticket0"}));
  ASSERT_GE(Shell().closed_handles.size(), 2u);
  EXPECT_EQ(Shell().closed_handles[Shell().closed_handles.size() - 2], ticket);
  EXPECT_EQ(FakeNameOf(Shell().closed_handles.back()), u"Vantorel\\Tickets");

  // Names that cannot be made: no ticket, and the order is not ensured.
  for (const char16_t* name : {u"Vantorel\\Queue", u"Vantorel\\Tickets", u"Vantorel\\Ticket0"}) {
    ResetShell();
    ResetWorker();
    Worker().refused_names = {std::u16string(name)};
    turn = TakeTurn(FakeShellPlatform(), FakeWorkerPlatform());
    EXPECT_FALSE(turn.ensured);
    EXPECT_EQ(turn.ticket, nullptr);
    GiveUpTurn(FakeShellPlatform(), FakeWorkerPlatform(), turn);
  }
}

// The ticket comes first, the wait after: between them the worker shows its
// window, and a later worker already finds the ticket.
TEST(TakeTurn, TheTicketIsTakenBeforeTheWait) {
  ResetShell();
  ResetWorker();
  Worker().semaphores[u"Vantorel\\Tickets"] = 1;
  Worker().mutexes[u"Vantorel\\Ticket0"] = FakeMutex{Shell().now_ms + 2000, false};
  WorkerTurn turn = TakeTicket(FakeShellPlatform(), FakeWorkerPlatform());
  EXPECT_TRUE(turn.ensured);
  EXPECT_EQ(FakeOwnedMutexes(), std::vector<std::u16string>{u"Vantorel\\Ticket1"});
  EXPECT_TRUE(Worker().opened.empty()) << "waited while taking the ticket";
  bool existed = false;
  EXPECT_NE(FakeWorkerPlatform().OpenMutexW(u"Vantorel\\Ticket1"), nullptr);
  EXPECT_NE(FakeWorkerPlatform().CreateMutexW(u"Vantorel\\Ticket1", false, &existed), nullptr);
  EXPECT_TRUE(existed) << "a later worker would not see the ticket";
  const std::uint64_t start = Shell().now_ms;
  WaitForTurn(FakeShellPlatform(), FakeWorkerPlatform(), turn);
  EXPECT_EQ(Shell().now_ms - start, 2000u);
  GiveUpTurn(FakeShellPlatform(), FakeWorkerPlatform(), turn);
  EXPECT_EQ(FakeOwnedMutexes(), std::vector<std::u16string>{});
  // Given up twice is given up once.
  const std::size_t closed = Shell().closed_handles.size();
  GiveUpTurn(FakeShellPlatform(), FakeWorkerPlatform(), turn);
  EXPECT_EQ(Shell().closed_handles.size(), closed);
}

// However the worker leaves the scope of its turn, a fault too, the turn is
// given up then: no ticket stays owned.
TEST(HeldTurn, GivenUpOnEveryWayOut) {
  for (const bool fault : {false, true}) {
    ResetShell();
    ResetWorker();
    try {
      HeldTurn held(FakeShellPlatform(), FakeWorkerPlatform(), true);
      EXPECT_EQ(FakeOwnedMutexes(), std::vector<std::u16string>{u"Vantorel\\Ticket0"});
      WaitForTurn(FakeShellPlatform(), FakeWorkerPlatform(), held.Turn());
      if (fault) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
      EXPECT_EQ(FakeOwnedMutexes(), std::vector<std::u16string>{}) << "owned in the fault's handler";
    }
    EXPECT_EQ(FakeOwnedMutexes(), std::vector<std::u16string>{}) << fault;
    EXPECT_EQ(Worker().released.back(), u"Vantorel\\Ticket0") << fault;
  }
  // A worker without paths takes none.
  ResetShell();
  ResetWorker();
  { HeldTurn held(FakeShellPlatform(), FakeWorkerPlatform(), false); }
  EXPECT_TRUE(Worker().calls.empty());
}

}  // namespace
