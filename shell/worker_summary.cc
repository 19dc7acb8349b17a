/*
 * Turns the worker's report into the text and icon of its result box. Sort counts the items that
 * reached the wanted state and lists the others, with reasons, as failed, skipped or cancelled.
 * WorkerSummary then joins up to four parts, each of which may be empty: folders, what was done,
 * what was not done, and warnings. The icon follows from the number of successes and from whether
 * there was a warning. Nothing here keeps state between calls, so the text depends on the report
 * alone.
 */
#include "shell/worker_summary.h"

#include <algorithm>
#include <string_view>

#include "shell/folder_summary.h"
#include "shell/netsh_waited.h"
#include "shell/plain_text.h"

namespace {

constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint32_t kErrorAccessDenied = 5;   // ERROR_ACCESS_DENIED
constexpr std::uint32_t kErrorPathNotFound = 3;   // ERROR_PATH_NOT_FOUND
constexpr std::uint32_t kFirstStatusCode = 0x80000000;  // exit codes from here on are status codes

// How the box groups the items of a selection.
enum class Group { kSucceeded, kFailed, kSkipped, kCancelled };

// The one place that decides what counts as success: Sort uses it directly and the folder counts
// through Succeeded, so the two cannot disagree. Already blocked and not blocked before are
// successes, because the wanted state holds. There is no default label, so a compiler can warn
// about a new PathEnd; until it is given a case, it counts as failed.
Group GroupOf(PathEnd end) {
  switch (end) {
    case PathEnd::kDone:
    case PathEnd::kAlreadyBlocked:
    case PathEnd::kWasNotBlocked:
      return Group::kSucceeded;
    case PathEnd::kNotAProgram:
    case PathEnd::kRefusedFolder:
    case PathEnd::kRefusedMissing:
    case PathEnd::kRefusedNotProgram:
    case PathEnd::kRefusedShortcut:
    case PathEnd::kRefusedUnreadable:
      return Group::kSkipped;
    case PathEnd::kCancelled:
      return Group::kCancelled;
    case PathEnd::kFailed:
    case PathEnd::kTimedOut:
    case PathEnd::kNotStarted:
    case PathEnd::kUnread:
    case PathEnd::kTooLong:
      break;
  }
  return Group::kFailed;
}

// A crash's status code in hexadecimal, as Windows shows them; any other
// exit code in decimal.
std::u16string ExitCodeText(std::uint32_t code) {
  if (code < kFirstStatusCode) return Decimal(code);
  constexpr std::uint32_t kDigits = 8;
  constexpr std::uint32_t kBitsPerDigit = 4;
  constexpr std::uint32_t kDigitMask = 0xF;
  constexpr std::u16string_view kHex = u"0123456789ABCDEF";
  std::u16string text = u"0x";
  // The test comes before the decrement, so the body sees 7 down to 0 and the unsigned counter
  // does not wrap while in use. For 3221225477 the first shift is by 28 bits and gives C, and the
  // whole text is 0xC0000005.
  for (std::uint32_t digit = kDigits; digit-- > 0;) {
    text.push_back(kHex[(code >> (digit * kBitsPerDigit)) & kDigitMask]);
  }
  return text;
}

// Begins with a blank because it is joined on after a full stop.
const char16_t kTryAgain[] =
    u" Check that the Windows Defender Firewall service is running, then try again.";

std::u16string NetshFailed(const PathOutcome& outcome, bool block) {
  // netsh's exit code 1 says little: from "add rule" any failure; from
  // "delete rule" mostly that no rule matched.
  if (!block && outcome.exit_code == 1) {
    return u"netsh found no rule to delete, so it was most likely not blocked. If it still "
           u"cannot reach the network, check that the Windows Defender Firewall service is "
           u"running, then try again.";
  }
  // The brackets pick one literal first, which is then joined to a string. Blocking with exit code
  // 5 gives "netsh could not add the rule (exit code 5)." and then the advice.
  return (block ? u"netsh could not add the rule (exit code "
                : u"netsh could not delete the rule (exit code ") +
         ExitCodeText(outcome.exit_code) + u")." + kTryAgain;
}

std::u16string NotStarted(std::uint32_t error) {
  switch (error) {
    case kErrorAccessDenied:
      return u"Windows denied access to netsh.exe, so it could not be started. Security software "
             u"may be blocking it.";
    // Windows has one code for a missing file and another for a missing folder on the way to it;
    // the user needs the same answer for both.
    case kErrorFileNotFound:
    case kErrorPathNotFound:
      return u"netsh.exe was not found in the Windows system folder.";
    // Zero is ERROR_SUCCESS, so printing it as the cause would mislead; the text gives no number.
    case 0:
      return u"netsh could not be started. Try again; if that fails too, restart Windows.";
    default:
      break;
  }
  return u"netsh could not be started (Windows error " + Decimal(error) + u"). Try again.";
}

// What went wrong, and what to do about it; empty where the group heading
// says it all.
std::u16string Reason(const PathOutcome& outcome, bool block) {
  // Most texts begin in lower case because Sort puts them after "name: ".
  switch (outcome.end) {
    case PathEnd::kFailed:
      return NetshFailed(outcome, block);
    case PathEnd::kTimedOut:
      // Whole-number division: a timeout that is not a full number of seconds would be shown
      // rounded down.
      return u"netsh did not finish within " + Decimal(kNetshTimeoutMs / kMsPerSecond) +
             u" seconds and was stopped, so the rule may or may not be in place. Try again.";
    case PathEnd::kNotStarted:
      return NotStarted(outcome.error);
    case PathEnd::kUnread:
      return u"netsh ran, but Windows could not tell how it ended, so the rule may or may not be "
             u"in place. Try again.";
    case PathEnd::kTooLong:
      return u"the path is too long to pass to netsh. Move the program to a folder with a "
             u"shorter path.";
    case PathEnd::kNotAProgram:
      return u"this is not the full path of a program file.";
    case PathEnd::kRefusedFolder:
      return u"this is a folder. Select the programs in it instead.";
    case PathEnd::kRefusedMissing:
      return u"this file does not exist.";
    case PathEnd::kRefusedNotProgram:
      return u"this file is not a program.";
    case PathEnd::kRefusedShortcut:
      return u"this shortcut does not lead to a program.";
    case PathEnd::kRefusedUnreadable:
      return u"this file could not be read to tell whether it is a program.";
    // Sort does not ask for the reason of a success. A cancelled item does get here, and its empty
    // reason makes Sort list the bare name.
    case PathEnd::kDone:
    case PathEnd::kAlreadyBlocked:
    case PathEnd::kWasNotBlocked:
    case PathEnd::kCancelled:
      break;
  }
  return std::u16string();
}

// The items of one group, as a list with their reasons.
struct GroupList {
  std::vector<std::u16string> entries;  // "name: reason", or the name alone
  // Parallel to entries: the same item has the same index in both, which Listed relies on when it
  // continues from one into the other.
  std::vector<std::u16string> names;
};

// One line per entry, the first kFailuresListed of them; the rest named on
// one last line, so that the box's text holds them all.
std::u16string Listed(const GroupList& list) {
  std::u16string text;
  // The limit holds for skipped and cancelled items as well as failures. With 14 entries, ten get
  // their own line and the last line reads "and 4 more:" with the remaining four names but not
  // their reasons.
  const std::size_t lines = std::min(list.entries.size(), kFailuresListed);
  for (std::size_t i = 0; i < lines; ++i) text += u"\n" + list.entries[i];
  if (list.entries.size() > lines) {
    const std::vector<std::u16string> rest(
        list.names.begin() + static_cast<std::ptrdiff_t>(lines), list.names.end());
    text += u"\nand " + Decimal(rest.size()) + u" more: " + JoinedWithAnd(rest) + u".";
  }
  return text;
}

// "domain", "domain and public", "domain, private and public".
std::u16string ProfileNames(std::int32_t profiles) {
  std::vector<std::u16string> names;
  // Bits other than these three are ignored, so a value made only of others gives an empty text,
  // just as zero does.
  if ((profiles & kProfileDomain) != 0) names.emplace_back(u"domain");
  if ((profiles & kProfilePrivate) != 0) names.emplace_back(u"private");
  if ((profiles & kProfilePublic) != 0) names.emplace_back(u"public");
  return JoinedWithAnd(names);
}

// "in the [active] public profile", "in the [active] domain and private
// profiles", or "on this computer" when none is named.
std::u16string WhereProfiles(std::int32_t profiles, bool in_use) {
  const std::u16string names = ProfileNames(profiles);
  if (names.empty()) return u"on this computer";
  // No single profile name holds a blank, so a blank means that at least two were joined.
  const bool several = names.find(u' ') != std::u16string::npos;
  return std::u16string(u"in the ") + (in_use ? u"active " : u"") + names +
         (several ? u" profiles" : u" profile");
}

// Only the definite answer speaks of active profiles; the uncertain one names the profiles without
// saying they are in use. The result is empty when local rules apply, and AppendParagraph then
// adds nothing.
std::u16string PolicyWarning(const LocalRulesPolicy& policy) {
  switch (policy.answer) {
    case LocalRulesPolicy::kIgnored:
      return u"Windows ignores these rules: group policy turns off local firewall rules " +
             WhereProfiles(policy.profiles, true) + u".";
    case LocalRulesPolicy::kMaybeIgnored:
      return u"Windows may ignore these rules: group policy turns off local firewall rules " +
             WhereProfiles(policy.profiles, false) + u".";
    case LocalRulesPolicy::kApplied:
      break;
  }
  return std::u16string();
}

std::u16string FirewallOffWarning(std::int32_t profiles) {
  // Zero means that no profile in use has its firewall off. It must be caught here, since
  // WhereProfiles would turn it into "on this computer" and give a false warning.
  if (profiles == 0) return std::u16string();
  return u"Windows Defender Firewall is turned off " + WhereProfiles(profiles, true) +
         u", so these rules have no effect there until it is turned on.";
}

// An empty paragraph adds no separator either, so callers can pass a part without checking it, and
// the box neither begins with blank lines nor has a double gap.
void AppendParagraph(std::u16string& text, const std::u16string& paragraph) {
  if (paragraph.empty()) return;
  if (!text.empty()) text += u"\n\n";
  text += paragraph;
}

// "1 program was" / "3 programs were".
std::u16string ProgramsWere(std::size_t count) {
  return Programs(count) + (count == 1 ? u" was" : u" were");
}

// The selection's items by group.
struct Sorted {
  std::size_t done = 0;
  std::size_t already = 0;  // already blocked, or was not blocked
  GroupList failed;
  GroupList skipped;
  GroupList cancelled;
};

Sorted Sort(const WorkerReport& report) {
  const bool block = report.verb == RuleVerb::kBlock;
  std::vector<std::u16string> paths(report.outcomes.size());
  std::transform(report.outcomes.begin(), report.outcomes.end(), paths.begin(),
                 [](const PathOutcome& outcome) { return outcome.path; });
  // The loop below pairs names[i] with outcomes[i], so both must keep the same order and length.
  const std::vector<std::u16string> names = ShownNames(paths);
  Sorted sorted;
  for (std::size_t i = 0; i < report.outcomes.size(); ++i) {
    const PathOutcome& outcome = report.outcomes[i];
    // Failure is the starting choice; only skipped and cancelled items are moved to another list.
    GroupList* list = &sorted.failed;
    switch (GroupOf(outcome.end)) {
      case Group::kSucceeded:
        ++(outcome.end == PathEnd::kDone ? sorted.done : sorted.already);
        // Goes on with the next outcome, not just out of the switch: successes are counted but not
        // listed by name.
        continue;
      case Group::kSkipped:
        list = &sorted.skipped;
        break;
      case Group::kCancelled:
        list = &sorted.cancelled;
        break;
      case Group::kFailed:
        break;
    }
    const std::u16string reason = Reason(outcome, block);
    list->entries.push_back(reason.empty() ? names[i] : names[i] + u": " + reason);
    list->names.push_back(names[i]);
  }
  return sorted;
}

// What was done: blocked or restored, already so, or nothing at all.
std::u16string OutcomeLine(bool block, const Sorted& sorted) {
  std::u16string line;
  if (sorted.done > 0) {
    line = (block ? u"Network access was blocked for " : u"Network access was restored for ") +
           Programs(sorted.done) + u".";
  }
  // Both sentences can appear. Two programs newly blocked and one blocked before give "Network
  // access was blocked for 2 programs. 1 program was already blocked, so nothing was added for
  // it."
  if (sorted.already > 0) {
    if (!line.empty()) line += u" ";
    line += ProgramsWere(sorted.already);
    if (!block) {
      line += u" not blocked, so there was nothing to restore.";
    } else {
      line += sorted.already == 1 ? u" already blocked, so nothing was added for it."
                                  : u" already blocked, so nothing was added for them.";
    }
  }
  // Reached with no success at all. If something failed, the line stays empty because the failure
  // paragraph already says so; if items were only skipped or cancelled, or there were none, this
  // sentence tells the user that nothing changed.
  if (line.empty() && sorted.failed.entries.empty()) {
    line = block ? u"No program was blocked." : u"Network access was not restored for any program.";
  }
  return line;
}

// What was not done: failures, skipped items, and what a cancel left.
std::u16string NotDone(bool block, const Sorted& sorted) {
  std::u16string text;
  if (!sorted.failed.entries.empty()) {
    AppendParagraph(text, (block ? u"Could not block " : u"Could not restore network access for ") +
                              Programs(sorted.failed.entries.size()) + u":" +
                              Listed(sorted.failed));
  }
  if (!sorted.skipped.entries.empty()) {
    AppendParagraph(text, u"Skipped " + Counted(sorted.skipped.entries.size(), u"item", u"items") +
                              u":" + Listed(sorted.skipped));
  }
  const std::size_t cancelled = sorted.cancelled.entries.size();
  if (cancelled > 0) {
    AppendParagraph(text, u"You cancelled, so " + ProgramsWere(cancelled) +
                              (cancelled == 1 ? u" left as it was:" : u" left as they were:") +
                              Listed(sorted.cancelled));
  }
  return text;
}

std::u16string Warnings(const WorkerReport& report, bool rules_in_place) {
  std::u16string warnings;
  // Applies to restoring as well as blocking, and even when nothing succeeded, since the order of
  // selections matters to both.
  if (report.order_not_ensured) {
    AppendParagraph(warnings,
                    u"Vantorel could not make sure that this selection was handled after the ones "
                    u"before it. If you blocked or restored the same programs just before, do it "
                    u"again to be sure your last choice holds.");
  }
  // Ignored rules and a firewall that is off matter only for rules in place.
  if (report.verb == RuleVerb::kBlock && rules_in_place) {
    AppendParagraph(warnings, PolicyWarning(report.policy));
    AppendParagraph(warnings, FirewallOffWarning(report.firewall_off));
  }
  return warnings;
}

// A paragraph for each selected folder, its programs counted by outcome.
std::u16string FolderParagraphs(const WorkerReport& report) {
  std::u16string text;
  for (const FolderGroup& folder : report.folders) {
    FolderCounts counts;
    counts.unreadable = folder.unreadable;
    // A folder owns a run of neighbouring outcomes: first 2 and count 3 cover 2, 3 and 4. The
    // second test stops at the end of the list if the group claims more than there are.
    for (std::size_t i = folder.first; i < folder.first + folder.count && i < report.outcomes.size();
         ++i) {
      const PathEnd end = report.outcomes[i].end;
      ++counts.found;
      // Has to come before Succeeded, which is true for kDone too; otherwise new blocks would be
      // counted as already in place.
      if (end == PathEnd::kDone) {
        ++counts.done;
      } else if (Succeeded(end)) {
        ++counts.already;
      } else if (end == PathEnd::kCancelled) {
        ++counts.cancelled;
      } else {
        // Takes in whatever is left, including items the box lists as skipped, so the four counts
        // add up to found.
        ++counts.failed;
      }
    }
    AppendParagraph(text, FolderParagraph(report.verb == RuleVerb::kBlock, folder.folder, counts));
  }
  return text;
}

}  // namespace

bool Succeeded(PathEnd end) { return GroupOf(end) == Group::kSucceeded; }

// Warnings are kept in a variable because they are needed twice, as the last paragraph and for the
// choice of icon. An item already in the wanted state counts as a rule in place, so an "already
// blocked" result can still bring the policy and firewall warnings.
SummaryBox WorkerSummary(const WorkerReport& report) {
  const bool block = report.verb == RuleVerb::kBlock;
  const Sorted sorted = Sort(report);
  const std::size_t succeeded = sorted.done + sorted.already;
  std::u16string text = FolderParagraphs(report);
  AppendParagraph(text, OutcomeLine(block, sorted));
  AppendParagraph(text, NotDone(block, sorted));
  const std::u16string warnings = Warnings(report, succeeded > 0);
  AppendParagraph(text, warnings);

  std::uint32_t icon = kBoxIconWarning;
  // Tested first so that a report without outcomes gets the error icon; there 0 successes would
  // equal 0 items and pass for complete. Otherwise 3 of 3 without a warning gives the information
  // icon, while 2 of 3, or 3 of 3 with a warning, keeps the warning icon.
  if (succeeded == 0) {
    icon = kBoxIconError;
  } else if (succeeded == report.outcomes.size() && warnings.empty()) {
    icon = kBoxIconInformation;
  }
  return {text, icon};
}
