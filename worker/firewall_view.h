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
#include "firewall/rule_program.h"
#include "platform/shell_platform.h"
#include "platform/worker_platform.h"

// kAlreadyBlocked when the firewall's rule of the path's rule name (Item)
// blocks this very program fully: an outbound block rule for the same
// program (compared without regard to case) that is enabled, for every
// profile and not narrowed (RuleReach::kBlocksProgram). Nothing when it is
// not, when the firewall cannot answer, or when the path names no program:
// netsh then adds its rule.
std::optional<PathEnd> AlreadyBlocked(const Platform& platform, const ShellPlatform& shell,
                                      std::u16string_view path);

// The outbound block rules that stand, or may stand, between programs and
// the network, read in one walk over the firewall's rules: Vantorel's own
// (IsVantorelRule: switched off and limited ones too), and every other that
// is enabled and names a program.
struct BlockRulesRead {
  ProgramRules vantorel;
  ProgramRules others;
};

// Reads them, with a Heartbeat for each batch of rules and a look at Cancel:
// *cancelled tells when the user stopped the walk. Nothing when the walk
// did not end (the firewall cannot answer, or a cancel).
std::optional<BlockRulesRead> ReadBlockRules(const Platform& platform, const ShellPlatform& shell,
                                             const WorkerPlatform& worker, bool* cancelled);

#endif  // VANTOREL_WORKER_FIREWALL_VIEW_H_
