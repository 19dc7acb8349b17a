/*
 * Targets and drops sit in two maps ordered by target number, so Next need only check the first
 * drop against lower-numbered targets.
 */
#include "platform/drop_queue.h"

std::uint32_t DropQueue::Made(std::uint64_t now_ms) {
  targets_[++made_] = Target{now_ms, false};
  return made_;
}

void DropQueue::Dropped(std::uint32_t target, ShellDrop drop) {
  const auto found = targets_.find(target);
  if (found != targets_.end()) found->second.dropped = true;
  // Kept even if the target was already let go; the arrival count keeps two drops of one target
  // apart and in order.
  drops_.emplace(std::make_pair(target, ++drops_taken_), std::move(drop));
}

void DropQueue::LetGo(std::uint32_t target) { targets_.erase(target); }

std::optional<ShellDrop> DropQueue::Next(std::uint64_t now_ms, std::uint64_t* wait_ms) {
  *wait_ms = 0;
  if (drops_.empty()) return std::nullopt;
  const std::uint32_t first = drops_.begin()->first.first;
  for (const auto& [number, target] : targets_) {
    if (number >= first) break;
    // A target made at 1000 still holds at 1100, leaving 3000 - 1100 = 1900 to wait.
    if (target.dropped || now_ms >= target.made_ms + kDropOrderWaitMs) continue;
    *wait_ms = target.made_ms + kDropOrderWaitMs - now_ms;  // the earliest made ends first
    return std::nullopt;
  }
  ShellDrop drop = std::move(drops_.begin()->second);
  drops_.erase(drops_.begin());
  return drop;
}
