// The order of selections: each worker takes a numbered ticket when it
// starts and waits until every worker with an earlier ticket has done its
// netsh work (or has ended in any way), so selections take effect in the
// order their workers were started.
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

// Takes a ticket and waits for every earlier one, saying so on line 1 of the
// progress window while it waits (IDS_PROGRESS_WAITING); returns when it is this worker's turn,
// when the wait is given up, or when the user cancels.
WorkerTurn TakeTurn(const ShellPlatform& shell, const WorkerPlatform& worker);

// Lets the next worker go on: releases and closes the turn's handles.
void GiveUpTurn(const ShellPlatform& shell, const WorkerPlatform& worker, WorkerTurn& turn);

#endif  // VANTOREL_WORKER_WORKER_TURN_H_
