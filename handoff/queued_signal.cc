/*
 * Writes a queued id as a zero-padded number in an event name or a worker argument, and reads it
 * back from the argument.
 */
#include "handoff/queued_signal.h"

namespace {

constexpr std::uint64_t kBase = 10;

std::u16string Digits(std::uint64_t value) {
  std::u16string digits(kQueuedIdDigits, u'0');
  // Fills from the right and stops at 0, so 42 sets index 18 to 2 and 17 to 4 and leaves the zeros
  // before them.
  for (std::size_t n = kQueuedIdDigits; n-- > 0 && value != 0; value /= kBase) {
    digits[n] = static_cast<char16_t>(u'0' + value % kBase);
  }
  return digits;
}

}  // namespace

std::u16string QueuedEventName(std::uint64_t id) {
  return u"Local\\Vantorel.Queued." + Digits(id);
}

std::u16string QueuedArgument(std::uint64_t id) {
  return u" \"" + std::u16string(kQueuedWord) + u"|" + Digits(id) + u"\"";
}

std::optional<std::uint64_t> QueuedId(std::u16string_view argument) {
  const std::u16string_view word(kQueuedWord);
  if (argument.size() != word.size() + 1 + kQueuedIdDigits ||
      argument.substr(0, word.size()) != word || argument[word.size()] != u'|') {
    return std::nullopt;
  }
  const std::u16string_view digits = argument.substr(word.size() + 1);
  std::uint64_t id = 0;
  for (const char16_t digit : digits) {
    if (digit < u'0' || digit > u'9') return std::nullopt;
    // 19 digits reach at most 10^19 - 1, below 2^64, so id cannot wrap.
    id = id * kBase + static_cast<std::uint64_t>(digit - u'0');
  }
  return id;
}
