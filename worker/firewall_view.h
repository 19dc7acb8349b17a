// What the firewall itself says of a program's rules and of its profiles,
// where its COM interface answers (INetFwPolicy2). Wine's cannot: there
// every answer is "nothing known" and netsh decides as it always did.
#ifndef VANTOREL_WORKER_FIREWALL_VIEW_H_
#define VANTOREL_WORKER_FIREWALL_VIEW_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "handoff/path_outcome.h"
#include "platform/firewall_rule_seen.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"

// kAlreadyBlocked when the firewall's rule of the path's rule name (Item)
// blocks this very program fully: an outbound block rule for the same
// program (compared without regard to case) that is enabled, for every
// profile and not narrowed (RuleReach::kBlocksProgram). Nothing when it is
// not, when the firewall cannot answer, or when the path names no program:
// netsh then adds its rule.
std::optional<PathEnd> AlreadyBlocked(const Platform& platform, const ShellPlatform& shell,
                                      std::u16string_view path);

// Every rule of Vantorel's (IsVantorelRule: switched off and limited ones
// too), read in one walk over the firewall's rules; nothing when the
// firewall cannot answer.
std::optional<std::vector<FirewallRuleSeen>> VantorelBlockRules(const ShellPlatform& shell);

// The profiles in use (kProfile* bits) in which the firewall is off; 0 when
// the firewall cannot tell.
std::int32_t ProfilesWithFirewallOff(const ShellPlatform& shell);

#endif  // VANTOREL_WORKER_FIREWALL_VIEW_H_
