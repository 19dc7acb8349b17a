#include "explorer/drop_server.h"

#include "explorer/elevate_selection.h"

bool ServerIsDone(const ServerActivity& activity, std::uint64_t idle_ms) {
  if (activity.has_drop) return false;
  const bool let_go = activity.objects_created > 0 && activity.objects_alive == 0;
  return let_go || idle_ms >= kServerIdleMs;
}

bool ServeDrops(const Platform& platform, const ShellPlatform& shell, const ItemPlatform& items,
                const WorkerPlatform& progress, std::u16string_view own_path) {
  if (!shell.CoRegisterClassObject()) return false;
  std::uint64_t last_activity = shell.GetTickCount64();
  std::uint32_t objects_created = 0;
  std::uint32_t objects_alive = 0;
  bool revoked = false;
  bool handed_on = false;  // a selection was just handed on
  for (;;) {
    const std::uint64_t waited = shell.GetTickCount64() - last_activity;
    const std::uint64_t left = waited < kServerIdleMs ? kServerIdleMs - waited : 0;
    // Once the classes are taken back, what is already queued is taken
    // without waiting, unless a client still holds a drop target. Right
    // after a selection is handed on, the counts are looked at without
    // waiting too: a client may have let go while it was (its call came
    // while the server waited for the worker).
    const ServerActivity activity = shell.GetMessageW(
        (revoked && objects_alive == 0) || handed_on ? 0 : static_cast<std::uint32_t>(left));
    objects_alive = activity.objects_alive;
    handed_on = activity.has_drop;
    if (activity.has_drop) {
      ElevateSelection(platform, shell, items, progress, own_path, activity.drop);
      last_activity = shell.GetTickCount64();
      continue;
    }
    const std::uint64_t now = shell.GetTickCount64();
    if (activity.objects_created != objects_created) {  // a new client
      objects_created = activity.objects_created;
      last_activity = now;
    }
    const std::uint64_t idle = now - last_activity;
    if (!revoked) {
      if (!ServerIsDone(activity, idle)) continue;
      // From here no new client reaches this server. One that got a drop
      // target just before may still drop on it: that selection is handled
      // too, and the server waits for it to let go (within the idle time),
      // so that no selection is lost to the server's end.
      shell.CoRevokeClassObject();
      revoked = true;
      continue;
    }
    if (objects_alive == 0 || idle >= kServerIdleMs) break;
  }
  return true;
}
