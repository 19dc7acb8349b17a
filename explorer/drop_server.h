// The companion as Explorer starts it: a COM local server whose drop
// targets take a selection and leave the work to its message loop.
#ifndef VANTOREL_EXPLORER_DROP_SERVER_H_
#define VANTOREL_EXPLORER_DROP_SERVER_H_

#include <cstdint>
#include <string_view>

#include "platform/item_platform.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "platform/worker_platform.h"

// How long the server stays without a drop or a new client.
constexpr std::uint32_t kServerIdleMs = 30000;

// True when the server has nothing left to do: no selection waits, and
// either every drop target a client got has been let go, or nothing has
// happened for kServerIdleMs.
bool ServerIsDone(const ServerActivity& activity, std::uint64_t idle_ms);

// Makes the classes available, hands each dropped selection in turn to
// ElevateSelection, and takes the classes back once ServerIsDone. Then
// it still hands on every selection already queued or dropped by a client
// that got its drop target before, until every such target is let go or
// nothing happened for kServerIdleMs: no selection is lost to the end.
// False when COM refused the classes.
bool ServeDrops(const Platform& platform, const ShellPlatform& shell, const ItemPlatform& items,
                const WorkerPlatform& progress, std::u16string_view own_path);

#endif  // VANTOREL_EXPLORER_DROP_SERVER_H_
