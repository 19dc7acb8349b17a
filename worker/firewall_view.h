// What the firewall itself says of a program's rule and of its profiles,
// where its COM interface answers (INetFwPolicy2). Wine's cannot: there
// every answer is "nothing known" and netsh decides as it always did.
#ifndef VANTOREL_WORKER_FIREWALL_VIEW_H_
#define VANTOREL_WORKER_FIREWALL_VIEW_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "handoff/path_outcome.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "rules/firewall_command.h"

// Whether the wanted state already holds for path, so that netsh need not
// run. "block": kAlreadyBlocked when the firewall has an outbound block rule
// of the path's rule name for the same program (compared without regard to
// case). "unblock": kWasNotBlocked when it has no rule of that name at all;
// a rule of that name for another program is not taken as proof either way.
// Nothing where the firewall cannot answer, or the path names no program.
std::optional<PathEnd> StateAlreadyHolds(const Platform& platform, const ShellPlatform& shell,
                                         RuleVerb verb, std::u16string_view path);

// The profiles in use (kProfile* bits) in which the firewall is off; 0 when
// the firewall cannot tell.
std::int32_t ProfilesWithFirewallOff(const ShellPlatform& shell);

#endif  // VANTOREL_WORKER_FIREWALL_VIEW_H_
