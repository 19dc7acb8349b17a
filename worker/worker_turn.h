// The order of selections: each worker takes a numbered ticket first thing
// when it starts and waits until every worker with an earlier ticket has
// done its netsh work (or has ended in any way), so selections take effect
// in the order their workers were started.
//
// The names live in the private namespace "Vantorel", bound to the
// Administrators group, where the system has one; elsewhere (Wine) in
// Global\ with a security descriptor only Administrators may open. Either
// way a process that holds a name first could stall workers, so every wait
// is bounded and the report says when the order could not be ensured.
#ifndef VANTOREL_WORKER_WORKER_TURN_H_
#define VANTOREL_WORKER_WORKER_TURN_H_

#include <cstdint>
#include <string>

#include "platform/shell_platform.h"
#include "platform/worker_platform.h"

// The longest a worker waits for all earlier selections together.
constexpr std::uint32_t kTurnWaitMs = 10 * 60 * 1000;
// The longest a worker waits to take a ticket.
constexpr std::uint32_t kTicketWaitMs = 5000;
// How often a waiting worker looks at the Cancel button.
constexpr std::uint32_t kCancelLookMs = 200;
// How many tickets before its own a worker waits for: far more workers than
// ever run at once (the numbers start again at 0 once the queue is empty).
constexpr std::uint32_t kEarlierTickets = 64;

struct WorkerTurn {
  std::u16string prefix;     // where the names are: "Vantorel\" or "Global\Vantorel."
  void* tickets = nullptr;   // the ticket counter, held while the turn is
  void* ticket = nullptr;    // this worker's own ticket, owned until it gives up its turn
  std::uint32_t number = 0;  // its number
  bool ensured = true;       // false: the wait was given up, or no ticket could be taken
  bool cancelled = false;    // the user cancelled while waiting
};

// Takes the next ticket, owned; ensured is false when none could be taken
// (its name held by someone else, the queue held for kTicketWaitMs).
WorkerTurn TakeTicket(const ShellPlatform& shell, const WorkerPlatform& worker);

// Waits for every earlier ticket, saying so on line 1 of the progress window
// while it waits (IDS_PROGRESS_WAITING); returns when it is this worker's
// turn, when the wait is given up (ensured false), or when the user cancels
// (cancelled). Without a ticket it returns at once.
void WaitForTurn(const ShellPlatform& shell, const WorkerPlatform& worker, WorkerTurn& turn);

// Lets the next worker go on: releases and closes the turn's handles. Does
// nothing for a turn given up already.
void GiveUpTurn(const ShellPlatform& shell, const WorkerPlatform& worker, WorkerTurn& turn);

// A worker's turn from its ticket on, given up at the latest when it goes
// out of scope, so on every way out, a fault too: no later selection waits
// for this worker's box.
class HeldTurn {
 public:
  // Takes the ticket (TakeTicket) when take is true; else holds none.
  HeldTurn(const ShellPlatform& shell, const WorkerPlatform& worker, bool take);
  ~HeldTurn();
  HeldTurn(const HeldTurn&) = delete;
  HeldTurn& operator=(const HeldTurn&) = delete;

  WorkerTurn& Turn() { return turn_; }
  void GiveUp();

 private:
  const ShellPlatform& shell_;
  const WorkerPlatform& worker_;
  WorkerTurn turn_;
};

#endif  // VANTOREL_WORKER_WORKER_TURN_H_
