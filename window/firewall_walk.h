// The window's walk over the firewall: the rules whose names begin as
// Vantorel's do, and every other outbound block rule for a program (which
// may block a listed program too), read through the companion's platform
// table as they come, each with how far it blocks its program.
#ifndef VANTOREL_WINDOW_FIREWALL_WALK_H_
#define VANTOREL_WINDOW_FIREWALL_WALK_H_

#include "platform/shell_platform.h"
#include "window/read_programs.h"

// A RuleWalk over shell's EnumRules with the prefix "Vantorel-" and every
// program's block rules: a rule that blocks its program fully, is switched
// off or limited (ReachOf) is visited; any other rule (inbound, allowing,
// for every program) is not.
RuleWalk FirewallWalk(const ShellPlatform& shell);

#endif  // VANTOREL_WINDOW_FIREWALL_WALK_H_
