#include "worker/worker_turn.h"

#include <algorithm>

#include "texts/decimal.h"
#include "texts/messages.h"

namespace {

bool Signalled(std::uint32_t waited) {
  return waited == kWaitObject0 || waited == kWaitAbandoned0;
}

std::u16string TicketName(const std::u16string& prefix, std::uint32_t number) {
  return prefix + u"Ticket" + Decimal(number);
}

// Appends the decimal digits of number in the room name has already.
void AppendDigits(std::u16string& name, std::uint32_t number) {
  constexpr std::uint32_t kBase = 10;
  const std::size_t first = name.size();
  do {
    name.push_back(static_cast<char16_t>(u'0' + number % kBase));
    number /= kBase;
  } while (number != 0);
  std::reverse(name.begin() + static_cast<std::ptrdiff_t>(first), name.end());
}

// Takes the next number and makes its mutex, owned, while the queue's guard
// is held: a later worker then always finds it. Nothing allocates while the
// guard is held, so a fault never leaves it owned.
void TakeNumber(const ShellPlatform& shell, const WorkerPlatform& worker, WorkerTurn& turn) {
  constexpr std::size_t kMostDigits = 10;  // of a 32-bit number
  bool existed = false;
  const std::u16string guard_name = turn.prefix + u"Queue";
  const std::u16string tickets_name = turn.prefix + u"Tickets";
  std::u16string ticket_name = turn.prefix + u"Ticket";
  ticket_name.reserve(ticket_name.size() + kMostDigits);
  void* guard = worker.CreateMutexW(guard_name.c_str(), false, &existed);
  if (guard == nullptr) return;
  if (!Signalled(worker.MsgWaitForMultipleObjects(1, &guard, kTicketWaitMs))) {
    shell.CloseHandle(guard);
    return;
  }
  turn.tickets = worker.CreateSemaphoreW(tickets_name.c_str());
  std::uint32_t number = 0;
  if (turn.tickets != nullptr && worker.ReleaseSemaphore(turn.tickets, &number)) {
    AppendDigits(ticket_name, number);
    void* ticket = worker.CreateMutexW(ticket_name.c_str(), true, &existed);
    // A ticket of that name made by someone else is not ours to own.
    if (ticket != nullptr && existed) {
      shell.CloseHandle(ticket);
    } else if (ticket != nullptr) {
      turn.ticket = ticket;
      turn.number = number;
    }
  }
  worker.ReleaseMutex(guard);
  shell.CloseHandle(guard);
}

enum class Waited { kDone, kGivenUp, kCancelled };

// Waits until the mutex is free (its holder is done or ended), looking at
// the Cancel button meanwhile.
Waited WaitForEarlier(const ShellPlatform& shell, const WorkerPlatform& worker, void* earlier,
                      std::uint64_t deadline) {
  for (;;) {
    const std::uint64_t now = shell.GetTickCount64();
    if (now >= deadline) return Waited::kGivenUp;
    const auto slice =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(deadline - now, kCancelLookMs));
    worker.Heartbeat();  // a long wait, but one that is bounded
    const std::uint32_t waited = worker.MsgWaitForMultipleObjects(1, &earlier, slice);
    if (Signalled(waited)) {
      worker.ReleaseMutex(earlier);
      return Waited::kDone;
    }
    if (waited != kWaitTimeout) return Waited::kGivenUp;
    if (worker.HasUserCancelled()) return Waited::kCancelled;
  }
}

}  // namespace

WorkerTurn TakeTicket(const ShellPlatform& shell, const WorkerPlatform& worker) {
  WorkerTurn turn;
  turn.prefix = worker.CreatePrivateNamespaceW() ? u"Vantorel\\" : u"Global\\Vantorel.";
  TakeNumber(shell, worker, turn);
  turn.ensured = turn.ticket != nullptr;
  return turn;
}

void WaitForTurn(const ShellPlatform& shell, const WorkerPlatform& worker, WorkerTurn& turn) {
  if (turn.ticket == nullptr) return;
  const std::uint64_t deadline = shell.GetTickCount64() + kTurnWaitMs;
  bool said = false;
  const std::uint32_t first = turn.number > kEarlierTickets ? turn.number - kEarlierTickets : 0;
  for (std::uint32_t number = first; number < turn.number; ++number) {
    const std::u16string earlier_name = TicketName(turn.prefix, number);
    void* earlier = worker.OpenMutexW(earlier_name.c_str());
    if (earlier == nullptr) continue;  // done, or ended
    if (!said) {
      worker.SetLine(1, Text(MessagesFor(shell), IDS_PROGRESS_WAITING).c_str());
      said = true;
    }
    const Waited waited = WaitForEarlier(shell, worker, earlier, deadline);
    shell.CloseHandle(earlier);
    if (waited == Waited::kCancelled) {
      turn.cancelled = true;
      return;
    }
    if (waited == Waited::kGivenUp) {
      turn.ensured = false;
      return;
    }
  }
}

void GiveUpTurn(const ShellPlatform& shell, const WorkerPlatform& worker, WorkerTurn& turn) {
  if (turn.ticket != nullptr) {
    worker.ReleaseMutex(turn.ticket);
    shell.CloseHandle(turn.ticket);
    turn.ticket = nullptr;
  }
  if (turn.tickets != nullptr) {
    shell.CloseHandle(turn.tickets);
    turn.tickets = nullptr;
  }
}

HeldTurn::HeldTurn(const ShellPlatform& shell, const WorkerPlatform& worker, bool take)
    : shell_(shell), worker_(worker) {
  if (take) turn_ = TakeTicket(shell, worker);
}

HeldTurn::~HeldTurn() { GiveUp(); }

void HeldTurn::GiveUp() { GiveUpTurn(shell_, worker_, turn_); }
