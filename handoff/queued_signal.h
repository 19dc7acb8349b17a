// How an elevated worker tells the companion that started it that it has
// taken its place in the order of selections (its ticket), so that the
// companion starts the next run only then: the companion makes an event of
// the name QueuedEventName(id), which only administrators may set, and puts
// "queued|<id>" last on the worker's command line; the worker sets the
// event once it holds its ticket, and does nothing else with it.
#ifndef VANTOREL_HANDOFF_QUEUED_SIGNAL_H_
#define VANTOREL_HANDOFF_QUEUED_SIGNAL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The word before the "|" of the argument.
constexpr char16_t kQueuedWord[] = u"queued";

// An id is written in exactly this many decimal digits, zeros first.
constexpr std::size_t kQueuedIdDigits = 19;
// The largest id (below 2^64).
constexpr std::uint64_t kMostQueuedId = 9999999999999999999u;
// The units QueuedArgument adds to a run's parameters, whatever the id.
constexpr std::size_t kQueuedArgumentLength = 10 + kQueuedIdDigits;

// "Local\Vantorel.Queued.<id>": in the session's own namespace, which the
// companion and its elevated worker share. id is at most kMostQueuedId.
std::u16string QueuedEventName(std::uint64_t id);

// " \"queued|<id>\"", to append to a run's parameters.
std::u16string QueuedArgument(std::uint64_t id);

// The id of an argument "queued|<id>" (exactly kQueuedIdDigits decimal
// digits); nothing for any other argument.
std::optional<std::uint64_t> QueuedId(std::u16string_view argument);

#endif  // VANTOREL_HANDOFF_QUEUED_SIGNAL_H_
