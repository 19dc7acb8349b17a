/*
 * Checks that an id survives the trip through a quoted worker argument, and that QueuedId turns
 * down anything but the exact form.
 */
#include "handoff/queued_signal.h"

#include <gtest/gtest.h>

#include "driver/command_line.h"

namespace {

// The argument travels as one quoted argument of a fixed length and reads
// back as its id; the event's name is in the session's namespace.
TEST(QueuedSignal, ArgumentReadsBackAndNamesTheEvent) {
  // 0 makes every digit a padding zero, and kMostQueuedId fills all 19 places without padding.
  const std::uint64_t ids[] = {0, 7, 1234567890, kMostQueuedId};
  for (const std::uint64_t id : ids) {
    const std::u16string argument = QueuedArgument(id);
    EXPECT_EQ(argument.size(), kQueuedArgumentLength) << id;
    // The argument begins with its own blank, so x becomes argument 0 and the id's argument is
    // number 1.
    const ArgumentList arguments = SplitCommandLine((u"x" + argument).c_str(), u"x");
    ASSERT_EQ(arguments.size(), 2u) << id;
    EXPECT_EQ(QueuedId(arguments[1]), std::optional<std::uint64_t>(id)) << id;
  }
  EXPECT_EQ(QueuedEventName(42), u"Local\\Vantorel.Queued.0000000000000000042");
  EXPECT_EQ(QueuedArgument(42), u" \"queued|0000000000000000042\"");
  EXPECT_EQ(QueuedEventName(kMostQueuedId), u"Local\\Vantorel.Queued.9999999999999999999");
}

TEST(QueuedSignal, OnlyTheWordAndNineteenDigits) {
  // Rows with the wrong length fail on size alone; those of the right length reach the check of
  // the word, the mark or a digit.
  const struct {
    std::u16string argument;
    std::optional<std::uint64_t> id;
  } cases[] = {
      {u"queued|0000000000000000000", 0},
      {u"queued|9999999999999999999", kMostQueuedId},
      {u"queued|0000000000000000017", 17},
      {u"queued|17", std::nullopt},
      {u"queued|", std::nullopt},
      {u"queued", std::nullopt},
      {u"queued|00000000000000000017", std::nullopt},
      {u"queued|000000000000000001 ", std::nullopt},
      {u"queued|-000000000000000001", std::nullopt},
      {u"queued|000000000000000000\uff11", std::nullopt},  // a full-width digit
      {u"queued 0000000000000000001", std::nullopt},
      {u"Queued|0000000000000000001", std::nullopt},
      {u"xqueued|000000000000000001", std::nullopt},
      {u"C:\\queued|0000000000000001", std::nullopt},
  };
  for (const auto& c : cases) {
    // Only the message is narrowed to char; the comparison uses the UTF-16 units.
    EXPECT_EQ(QueuedId(c.argument), c.id) << std::string(c.argument.begin(), c.argument.end());
  }
}

}  // namespace
