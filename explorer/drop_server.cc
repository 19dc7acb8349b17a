#include "explorer/drop_server.h"

#include "explorer/elevate_selection.h"

namespace {

std::uint32_t IdleLimit(const ServerActivity& activity) {
  return activity.objects_alive == 0 ? kServerIdleMs : kHeldIdleMs;
}

}  // namespace

bool ServerIsDone(const ServerActivity& activity, std::uint64_t idle_ms) {
  return !activity.has_drop && idle_ms >= IdleLimit(activity);
}

bool ServeDrops(const Platform& platform, const ShellPlatform& shell, const ItemPlatform& items,
                const WorkerPlatform& progress, std::u16string_view own_path) {
  if (!shell.CoRegisterClassObject()) return false;
  std::uint64_t last_activity = shell.GetTickCount64();
  ServerActivity seen;  // the counts last seen
  bool handed_on = false;  // a selection was just handed on
  for (;;) {
    const std::uint64_t waited = shell.GetTickCount64() - last_activity;
    const std::uint64_t limit = IdleLimit(seen);
    const std::uint64_t left = waited < limit ? limit - waited : 0;
    // Right after a selection is handed on, the counts are looked at
    // without waiting: a client may have come or let go meanwhile (its call
    // came while the server waited for the worker).
    const ServerActivity activity =
        shell.GetMessageW(handed_on ? 0 : static_cast<std::uint32_t>(left));
    handed_on = activity.has_drop;
    if (activity.has_drop) {
      ElevateSelection(platform, shell, items, progress, own_path, activity.drop);
      last_activity = shell.GetTickCount64();
      seen.objects_created = activity.objects_created;
      seen.objects_alive = activity.objects_alive;
      continue;
    }
    const std::uint64_t now = shell.GetTickCount64();
    if (activity.objects_created != seen.objects_created ||
        activity.objects_alive != seen.objects_alive) {  // a new client, or one let go
      seen.objects_created = activity.objects_created;
      seen.objects_alive = activity.objects_alive;
      last_activity = now;
    }
    if (!ServerIsDone(activity, now - last_activity)) continue;
    // From here no new client reaches this server. One that found the
    // classes just before is on its way: its call, within the grace time,
    // brings them back, before it is dispatched.
    shell.CoRevokeClassObject();
    if (!shell.MsgWaitForMultipleObjectsEx(kEndGraceMs)) break;
    shell.CoRegisterClassObject();  // when another server has them, the call is still answered
    last_activity = shell.GetTickCount64();
  }
  return true;
}
