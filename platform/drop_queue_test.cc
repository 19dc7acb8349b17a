#include "platform/drop_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

ShellDrop Drop(const char16_t* path) { return ShellDrop{u"block", {path}, false}; }

// What Next hands on at now_ms, "" for nothing, and how long it says to wait.
std::pair<std::u16string, std::uint64_t> NextAt(DropQueue& queue, std::uint64_t now_ms) {
  std::uint64_t wait_ms = 99;
  const std::optional<ShellDrop> drop = queue.Next(now_ms, &wait_ms);
  return {drop ? drop->paths.at(0) : u"", wait_ms};
}

using Step = std::pair<std::u16string, std::uint64_t>;

// Drops go on in the order their targets were made, whichever arrived first.
TEST(DropQueue, InTheOrderTheTargetsWereMade) {
  DropQueue queue;
  const std::uint32_t block = queue.Made(1000);
  const std::uint32_t restore = queue.Made(1050);
  EXPECT_EQ(NextAt(queue, 1060), Step(u"", 0));
  queue.Dropped(restore, Drop(u"C:\\restore.exe"));  // arrives first
  // Waits for the block's target, made earlier, up to 2 s after its making.
  EXPECT_EQ(NextAt(queue, 1100), Step(u"", 1900));
  queue.Dropped(block, Drop(u"C:\\block.exe"));
  EXPECT_EQ(NextAt(queue, 1200), Step(u"C:\\block.exe", 0));
  EXPECT_EQ(NextAt(queue, 1200), Step(u"C:\\restore.exe", 0));
  EXPECT_EQ(NextAt(queue, 1200), Step(u"", 0));
  EXPECT_FALSE(queue.HasDrops());
}

// A target made earlier that never drops holds the later drop only so long;
// one let go, or one that dropped already, not at all.
TEST(DropQueue, AnEarlierTargetHoldsLaterDropsOnlySoLong) {
  DropQueue queue;
  queue.Made(0);  // never drops
  const std::uint32_t later = queue.Made(500);
  queue.Dropped(later, Drop(u"C:\\later.exe"));
  EXPECT_EQ(NextAt(queue, 1999), Step(u"", 1));
  EXPECT_EQ(NextAt(queue, kDropOrderWaitMs), Step(u"C:\\later.exe", 0));

  DropQueue let_go;
  const std::uint32_t gone = let_go.Made(0);
  const std::uint32_t next = let_go.Made(10);
  let_go.Dropped(next, Drop(u"C:\\next.exe"));
  EXPECT_EQ(NextAt(let_go, 20).first, u"");
  let_go.LetGo(gone);
  EXPECT_EQ(NextAt(let_go, 30), Step(u"C:\\next.exe", 0));

  // Once dropped and handed on, a target that is still held holds nothing.
  DropQueue held;
  const std::uint32_t first = held.Made(0);
  held.Dropped(first, Drop(u"C:\\first.exe"));
  EXPECT_EQ(NextAt(held, 5).first, u"C:\\first.exe");
  const std::uint32_t second = held.Made(6);
  held.Dropped(second, Drop(u"C:\\second.exe"));
  EXPECT_EQ(NextAt(held, 7), Step(u"C:\\second.exe", 0));
}

// One target that drops twice: both, in the order they came.
TEST(DropQueue, TwoDropsOfOneTargetInTheirOrder) {
  DropQueue queue;
  const std::uint32_t target = queue.Made(0);
  queue.Dropped(target, Drop(u"C:\\a.exe"));
  queue.Dropped(target, Drop(u"C:\\b.exe"));
  EXPECT_EQ(NextAt(queue, 1).first, u"C:\\a.exe");
  EXPECT_EQ(NextAt(queue, 1).first, u"C:\\b.exe");
}

}  // namespace
