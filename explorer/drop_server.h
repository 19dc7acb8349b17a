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

// How long the server stays after its last drop, new client or let-go,
// with no drop target held: selections made in quick succession meet one
// server, and so keep the order of their activations.
constexpr std::uint32_t kServerIdleMs = 5000;
// How long it stays when a client holds a drop target but nothing happens.
constexpr std::uint32_t kHeldIdleMs = 30000;
// How long it listens, once its classes are taken back, for a client that
// found them just before: such a call brings the classes back.
constexpr std::uint32_t kEndGraceMs = 1000;

// True when the server has nothing left to do: no selection waits, and
// nothing has happened for kServerIdleMs with every drop target let go, or
// for kHeldIdleMs with one held.
bool ServerIsDone(const ServerActivity& activity, std::uint64_t idle_ms);

// Makes the classes available and hands each dropped selection in turn to
// ElevateSelection, until ServerIsDone. Then it takes the classes back
// and ends, unless a call comes within kEndGraceMs (a client that found
// the classes just before): then the classes are made available again and
// serving goes on, so that no activation is refused and no selection lost.
// False when COM refused the classes at the start.
bool ServeDrops(const Platform& platform, const ShellPlatform& shell, const ItemPlatform& items,
                const WorkerPlatform& progress, std::u16string_view own_path);

#endif  // VANTOREL_EXPLORER_DROP_SERVER_H_
