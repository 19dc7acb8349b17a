// What became of one item of a selection: a program the worker changed (or
// did not), or an item the companion refused before elevating.
#ifndef VANTOREL_HANDOFF_PATH_OUTCOME_H_
#define VANTOREL_HANDOFF_PATH_OUTCOME_H_

#include <cstdint>
#include <string>

enum class PathEnd {
  // The worker's answers for a program path.
  kDone,            // netsh ended with exit code 0
  kAlreadyBlocked,  // block: the firewall already has this program's rule; nothing was added
  kWasNotBlocked,   // restore: the firewall has no rule of this name for it; nothing to delete
  kFailed,          // netsh ended with another exit code
  kTimedOut,        // netsh did not end in time and was stopped: the rule may or may not be in place
  kNotStarted,      // netsh could not be started
  kUnread,          // netsh was started, but how it ended could not be read
  kTooLong,         // netsh's command line would pass the limit Windows has
  kRuleLeft,        // restore: a rule of Vantorel's for it names its program in a form that
                    // cannot be put on netsh's command line (rule tells which); it was left
  kBlockedByOther,  // restore: an enabled block rule that is not Vantorel's (rule tells which)
                    // still blocks the program; Vantorel leaves it as it is
  kNotAProgram,     // the path cannot name a program file (not absolute, a folder); nothing was started
  kCancelled,       // the user cancelled before netsh was started for it; nothing was changed
  // The companion's refusals, made as the user before elevating; passed to
  // the worker so that the selection still ends in one box.
  kRefusedFolder,      // a folder
  kRefusedLink,        // a selected folder that is a link (junction, symbolic link): not followed
  kRefusedMissing,     // no such file
  kRefusedNotProgram,  // a file that is not a program image (no MZ/PE signature)
  kRefusedShortcut,    // a shortcut that leads to no program
  kRefusedUnreadable,  // a file that could not be read to tell
};

struct PathOutcome {
  std::u16string path;          // as the worker got it
  PathEnd end = PathEnd::kNotStarted;
  std::uint32_t exit_code = 0;  // netsh's, for kFailed
  std::uint32_t error = 0;      // the Win32 error, for kNotStarted; 0 when not known
  std::u16string rule = {};     // the rule's name, for kRuleLeft and kBlockedByOther
  bool rule_seen = false;       // restore: the firewall showed the rule netsh was to delete
};

#endif  // VANTOREL_HANDOFF_PATH_OUTCOME_H_
