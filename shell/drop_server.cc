/*
 * Serves drops one at a time, handing each to ElevateSelection, until the clients have let go of
 * their objects or kServerIdleMs passes without activity. The class object is registered before
 * the loop and revoked after it.
 */
#include "shell/drop_server.h"

#include "shell/elevate_selection.h"

bool ServerIsDone(const ServerActivity& activity, std::uint64_t idle_ms) {
  if (activity.has_drop) return false;
  // Without the test for created objects, a server whose first client has yet to arrive would end
  // at once.
  const bool let_go = activity.objects_created > 0 && activity.objects_alive == 0;
  return let_go || idle_ms >= kServerIdleMs;
}

bool ServeDrops(const Platform& platform, const ShellPlatform& shell, std::u16string_view own_path) {
  if (!shell.CoRegisterClassObject()) return false;
  std::uint64_t last_activity = shell.GetTickCount64();
  std::uint32_t objects_created = 0;
  for (;;) {
    const std::uint64_t waited = shell.GetTickCount64() - last_activity;
    // Waits only for the rest of the idle time; the comparison keeps the unsigned subtraction from
    // wrapping.
    const ServerActivity activity = shell.GetMessageW(
        waited < kServerIdleMs ? static_cast<std::uint32_t>(kServerIdleMs - waited) : 0);
    if (activity.has_drop) {
      ElevateSelection(platform, shell, own_path, activity.drop);
      // The clock is read again because time spent in ElevateSelection must not count as idle.
      last_activity = shell.GetTickCount64();
      continue;
    }
    const std::uint64_t now = shell.GetTickCount64();
    if (activity.objects_created != objects_created) {  // a new client
      objects_created = activity.objects_created;
      last_activity = now;
    }
    if (ServerIsDone(activity, now - last_activity)) break;
  }
  shell.CoRevokeClassObject();
  return true;
}
