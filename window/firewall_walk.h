// The window's walk over the firewall: the rules whose names begin as
// Vantorel's do, read through the companion's platform table as they come,
// each outbound block rule with how far it blocks its program.
#ifndef VANTOREL_WINDOW_FIREWALL_WALK_H_
#define VANTOREL_WINDOW_FIREWALL_WALK_H_

#include "platform/shell_platform.h"
#include "window/read_programs.h"

// A RuleWalk over shell's EnumRulesEach with the prefix "Vantorel-": a rule
// that blocks its program fully, is switched off or limited (ReachOf) is
// visited; any other rule (inbound, allowing, for every program) is not.
RuleWalk FirewallWalk(const ShellPlatform& shell);

#endif  // VANTOREL_WINDOW_FIREWALL_WALK_H_
