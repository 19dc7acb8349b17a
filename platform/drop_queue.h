// The selections dropped on the companion's drop targets, handed on in the
// order the targets were made (the order of Explorer's activations), not
// the order their drops arrive in: two verbs used moments apart from two
// Explorer windows make their calls from two threads, and either drop may
// arrive first. Portable: the Windows server (shell_server_win32.cc) keeps
// one, and calls it from its one thread.
#ifndef VANTOREL_PLATFORM_DROP_QUEUE_H_
#define VANTOREL_PLATFORM_DROP_QUEUE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "platform/shell_platform.h"

// How long a drop waits for a target made before its own to drop or be let
// go, measured from that target's making: Explorer drops right after it
// activates.
constexpr std::uint64_t kDropOrderWaitMs = 2000;

class DropQueue {
 public:
  // A target was made at now_ms; returns its number (counting from 1).
  std::uint32_t Made(std::uint64_t now_ms);
  // The target of that number dropped a selection.
  void Dropped(std::uint32_t target, ShellDrop drop);
  // The target of that number was let go, whether it dropped or not.
  void LetGo(std::uint32_t target);

  // The drop of the earliest target that dropped, once every target made
  // before it has dropped or been let go, or was made kDropOrderWaitMs or
  // more before now_ms; nothing otherwise. When a drop waits, *wait_ms is
  // how long it may still wait (else 0).
  std::optional<ShellDrop> Next(std::uint64_t now_ms, std::uint64_t* wait_ms);
  // Whether any drop is waiting to be handed on.
  bool HasDrops() const { return !drops_.empty(); }

 private:
  struct Target {
    std::uint64_t made_ms = 0;
    bool dropped = false;
  };
  std::uint32_t made_ = 0;
  std::uint32_t drops_taken_ = 0;
  std::map<std::uint32_t, Target> targets_;  // not yet let go, by number
  std::map<std::pair<std::uint32_t, std::uint32_t>, ShellDrop> drops_;  // by target, then arrival
};

#endif  // VANTOREL_PLATFORM_DROP_QUEUE_H_
