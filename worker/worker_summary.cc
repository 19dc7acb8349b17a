#include "worker/worker_summary.h"

#include <algorithm>
#include <string_view>

#include "firewall/rules_effect.h"
#include "texts/decimal.h"
#include "texts/messages.h"
#include "texts/plain_text.h"
#include "worker/folder_summary.h"
#include "worker/netsh_waited.h"

namespace {

constexpr std::uint32_t kMsPerSecond = 1000;
constexpr std::uint32_t kErrorAccessDenied = 5;   // ERROR_ACCESS_DENIED
constexpr std::uint32_t kErrorPathNotFound = 3;   // ERROR_PATH_NOT_FOUND
constexpr std::uint32_t kFirstStatusCode = 0x80000000;  // exit codes from here on are status codes

// The box's words for one kind of run (the plural ones by their base id).
struct Words {
  std::uint32_t done;        // blocked, restored or removed: how many, named
  std::uint32_t already;     // already blocked, or nothing to delete: how many, named
  std::uint32_t none;        // nothing done, nothing failed
  std::uint32_t could_not;   // the heading of the failures
  std::uint32_t no_rule;     // a delete that found no rule
  std::uint32_t other_rule;  // a rule not Vantorel's still blocks the program: its name
};
constexpr Words kBlockWords{IDS_BLOCKED_ONE,         IDS_ALREADY_BLOCKED_ONE,
                            IDS_NONE_BLOCKED,        IDS_COULD_NOT_BLOCK_ONE,
                            IDS_NO_RULE_TO_DELETE,   IDS_STILL_BLOCKED_BY_RULE};
constexpr Words kRestoreWords{IDS_RESTORED_ONE,      IDS_WAS_NOT_BLOCKED_ONE,
                              IDS_NONE_RESTORED,     IDS_COULD_NOT_RESTORE_ONE,
                              IDS_NO_RULE_TO_DELETE, IDS_STILL_BLOCKED_BY_RULE};
// The programs are gone: their rules were removed, not their access
// restored, and another's rule is left, not said to block.
constexpr Words kRemoveWords{IDS_REMOVED_ONE,    IDS_NO_RULE_LEFT_ONE,
                             IDS_NONE_REMOVED,   IDS_COULD_NOT_REMOVE_ONE,
                             IDS_REMOVE_NO_RULE, IDS_REMOVE_OTHER_RULE};

const Words& WordsOf(const WorkerReport& report) {
  if (report.verb == RuleVerb::kBlock) return kBlockWords;
  return report.removal ? kRemoveWords : kRestoreWords;
}

// How the box groups the items of a selection.
enum class Group { kSucceeded, kFailed, kSkipped, kCancelled };

Group GroupOf(PathEnd end) {
  switch (end) {
    case PathEnd::kDone:
    case PathEnd::kAlreadyBlocked:
    case PathEnd::kWasNotBlocked:
      return Group::kSucceeded;
    case PathEnd::kNotAProgram:
    case PathEnd::kRefusedFolder:
    case PathEnd::kRefusedLink:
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
    case PathEnd::kRuleLeft:
    case PathEnd::kBlockedByOther:
      break;
  }
  return Group::kFailed;
}

// A crash's status code in hexadecimal, as Windows shows them; any other
// exit code in decimal.
std::u16string ExitCodeText(std::uint32_t code) {
  // 0x80000000 is the first value with the top bit set: 5 is shown as 5, but 0xC0000005 as
  // 0xC0000005 and not as 3221225477.
  if (code < kFirstStatusCode) return Decimal(code);
  constexpr std::uint32_t kDigits = 8;
  constexpr std::uint32_t kBitsPerDigit = 4;
  constexpr std::uint32_t kDigitMask = 0xF;
  constexpr std::u16string_view kHex = u"0123456789ABCDEF";
  std::u16string text = u"0x";
  // Highest digit first: digit runs from 7 to 0 in the body. For 0xC0000005 the first shift, by 28
  // bits, leaves 0xC, and the last, by 0, is masked to 5. Leading zeros stay.
  for (std::uint32_t digit = kDigits; digit-- > 0;) {
    text.push_back(kHex[(code >> (digit * kBitsPerDigit)) & kDigitMask]);
  }
  return text;
}

std::u16string NetshFailed(const Messages& messages, const PathOutcome& outcome, bool block,
                           const Words& words) {
  // netsh's exit code 1 says little: from "add rule" any failure; from
  // "delete rule" mostly that no rule matched, unless the firewall had just
  // shown the rule.
  if (!block && outcome.exit_code == 1 && !outcome.rule_seen) {
    return Text(messages, words.no_rule);
  }
  return Text(messages, block ? IDS_ADD_FAILED : IDS_DELETE_FAILED,
              {ExitCodeText(outcome.exit_code)});
}

std::u16string NotStarted(const Messages& messages, std::uint32_t error) {
  switch (error) {
    case kErrorAccessDenied:
      return Text(messages, IDS_NETSH_DENIED);
    case kErrorFileNotFound:
    case kErrorPathNotFound:
      return Text(messages, IDS_NETSH_NOT_FOUND);
    case 0:
      return Text(messages, IDS_NETSH_NOT_STARTED);
    default:
      break;
  }
  return Text(messages, IDS_NETSH_NOT_STARTED_ERROR, {Decimal(error)});
}

// The message of each reason that needs no number.
std::uint32_t ReasonId(PathEnd end) {
  switch (end) {
    case PathEnd::kUnread:
      return IDS_NETSH_UNREAD;
    case PathEnd::kTooLong:
      return IDS_PATH_TOO_LONG;
    case PathEnd::kNotAProgram:
      return IDS_NOT_A_PROGRAM_PATH;
    case PathEnd::kRefusedFolder:
      return IDS_REFUSED_FOLDER;
    case PathEnd::kRefusedLink:
      return IDS_REFUSED_LINK;
    case PathEnd::kRefusedMissing:
      return IDS_REFUSED_MISSING;
    case PathEnd::kRefusedNotProgram:
      return IDS_REFUSED_NOT_PROGRAM;
    case PathEnd::kRefusedShortcut:
      return IDS_REFUSED_SHORTCUT;
    case PathEnd::kRefusedUnreadable:
      return IDS_REFUSED_UNREADABLE;
    case PathEnd::kFailed:
    case PathEnd::kTimedOut:
    case PathEnd::kNotStarted:
    case PathEnd::kRuleLeft:
    case PathEnd::kBlockedByOther:
    case PathEnd::kDone:
    case PathEnd::kAlreadyBlocked:
    case PathEnd::kWasNotBlocked:
    case PathEnd::kCancelled:
      break;
  }
  return 0;
}

// What went wrong, and what to do about it; empty where the group heading
// says it all.
std::u16string Reason(const Messages& messages, const PathOutcome& outcome, bool block,
                      const Words& words) {
  switch (outcome.end) {
    case PathEnd::kFailed:
      return NetshFailed(messages, outcome, block, words);
    case PathEnd::kTimedOut:
      return CountText(messages, IDS_NETSH_TIMED_OUT_ONE, kNetshTimeoutMs / kMsPerSecond);
    case PathEnd::kNotStarted:
      return NotStarted(messages, outcome.error);
    case PathEnd::kRuleLeft:
      return Text(messages, IDS_RULE_LEFT, {outcome.rule});
    case PathEnd::kBlockedByOther:
      return Text(messages, words.other_rule, {outcome.rule});
    default:
      break;
  }
  const std::uint32_t id = ReasonId(outcome.end);
  return id != 0 ? Text(messages, id) : std::u16string();
}

// The items of one group, as a list with their reasons.
struct GroupList {
  std::vector<std::u16string> entries;  // "name: reason", or the name alone
  // Runs parallel to entries: the same index is the same item, which Listed relies on to name the
  // rest.
  std::vector<std::u16string> names;
};

// One line per entry, the first kFailuresListed of them; the rest named on
// one last line, so that the box's text holds them all.
std::u16string Listed(const Messages& messages, const GroupList& list) {
  std::u16string text;
  // Each line starts with a newline because a heading comes before it. With a limit of 10, say, 12
  // entries would give 10 lines and a last one naming 2.
  const std::size_t lines = std::min(list.entries.size(), kFailuresListed);
  for (std::size_t i = 0; i < lines; ++i) text += u"\n" + list.entries[i];
  if (list.entries.size() > lines) {
    const std::vector<std::u16string> rest(
        list.names.begin() + static_cast<std::ptrdiff_t>(lines), list.names.end());
    text += u"\n" + CountText(messages, IDS_AND_MORE_NAMED_ONE, rest.size(),
                              {JoinedWithAnd(messages, rest)});
  }
  return text;
}

void AppendParagraph(std::u16string& text, const std::u16string& paragraph) {
  if (paragraph.empty()) return;
  // The separator goes in only between paragraphs, so the box does not open with blank lines.
  if (!text.empty()) text += u"\n\n";
  text += paragraph;
}

// The selection's items by group.
struct Sorted {
  std::vector<std::u16string> done;     // names
  std::vector<std::u16string> already;  // names: already blocked, or was not blocked
  GroupList failed;
  GroupList skipped;
  GroupList cancelled;
};

Sorted Sort(const Messages& messages, const WorkerReport& report) {
  const bool block = report.verb == RuleVerb::kBlock;
  std::vector<std::u16string> paths(report.outcomes.size());
  std::transform(report.outcomes.begin(), report.outcomes.end(), paths.begin(),
                 [](const PathOutcome& outcome) { return outcome.path; });
  const std::vector<std::u16string> names = ShownNames(messages, paths);
  Sorted sorted;
  for (std::size_t i = 0; i < report.outcomes.size(); ++i) {
    const PathOutcome& outcome = report.outcomes[i];
    GroupList* list = &sorted.failed;
    switch (GroupOf(outcome.end)) {
      case Group::kSucceeded:
        (outcome.end == PathEnd::kDone ? sorted.done : sorted.already).push_back(names[i]);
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
    const std::u16string reason = Reason(messages, outcome, block, WordsOf(report));
    list->entries.push_back(
        reason.empty() ? names[i] : Text(messages, IDS_NAMED_REASON, {names[i], reason}));
    list->names.push_back(names[i]);
  }
  return sorted;
}

// The sentence of one group of what was done, its programs counted and
// named; empty for none.
std::u16string NamedCount(const Messages& messages, std::uint32_t base_id,
                          const std::vector<std::u16string>& names) {
  if (names.empty()) return std::u16string();
  return CountText(messages, base_id, names.size(),
                   {JoinedWithMore(messages, names, kSucceededNamed)});
}

// What was done: blocked, restored or removed, already so, or nothing at
// all.
std::u16string OutcomeLine(const Messages& messages, const Words& words, const Sorted& sorted) {
  std::u16string line = NamedCount(messages, words.done, sorted.done);
  const std::u16string already = NamedCount(messages, words.already, sorted.already);
  if (!already.empty()) {
    line = line.empty() ? already : Text(messages, IDS_SENTENCES, {line, already});
  }
  if (line.empty() && sorted.failed.entries.empty()) line = Text(messages, words.none);
  return line;
}

// What was not done: failures, skipped items, and what a cancel left.
std::u16string NotDone(const Messages& messages, const Words& words, const Sorted& sorted) {
  std::u16string text;
  if (!sorted.failed.entries.empty()) {
    AppendParagraph(text, CountText(messages, words.could_not, sorted.failed.entries.size()) +
                              Listed(messages, sorted.failed));
  }
  if (!sorted.skipped.entries.empty()) {
    AppendParagraph(text, CountText(messages, IDS_SKIPPED_ONE, sorted.skipped.entries.size()) +
                              Listed(messages, sorted.skipped));
  }
  if (!sorted.cancelled.entries.empty()) {
    AppendParagraph(text,
                    CountText(messages, IDS_CANCELLED_LEFT_ONE, sorted.cancelled.entries.size()) +
                        Listed(messages, sorted.cancelled));
  }
  return text;
}

// The order warning is given for both verbs. rules_in_place also counts programs already blocked,
// as their rules can be ignored just the same. An empty result is what lets the box have its
// information icon.
std::u16string Warnings(const Messages& messages, const WorkerReport& report, bool rules_in_place) {
  std::u16string warnings;
  if (report.order_not_ensured) AppendParagraph(warnings, Text(messages, IDS_ORDER_NOT_ENSURED));
  // Ignored rules and a firewall that is off matter only for rules in place.
  if (report.verb == RuleVerb::kBlock && rules_in_place) {
    AppendParagraph(warnings, PolicyWarning(messages, report.policy));
    AppendParagraph(warnings, FirewallOffWarning(messages, report.firewall_off));
  }
  return warnings;
}

// A paragraph for each selected folder, its programs counted by outcome.
std::u16string FolderParagraphs(const Messages& messages, const WorkerReport& report) {
  std::u16string text;
  for (const FolderGroup& folder : report.folders) {
    FolderCounts counts;
    counts.unreadable = folder.unreadable;
    counts.again = folder.again;
    // first and count mark a stretch of report.outcomes. RunWorker has moved first past the
    // refusals: with 2 refusals, a folder at 0 with 3 programs covers outcomes 2 to 4. The second
    // bound keeps a stretch longer than the outcomes from reading past their end.
    for (std::size_t i = folder.first; i < folder.first + folder.count && i < report.outcomes.size();
         ++i) {
      const PathEnd end = report.outcomes[i].end;
      ++counts.found;
      if (end == PathEnd::kDone) {
        ++counts.done;
      } else if (Succeeded(end)) {
        ++counts.already;
      } else if (end == PathEnd::kCancelled) {
        ++counts.cancelled;
      } else {
        // Other ends count as failed here, also those GroupOf calls skipped, so found is the sum
        // of the four counts.
        ++counts.failed;
      }
    }
    AppendParagraph(text, FolderParagraph(messages, report.verb == RuleVerb::kBlock, folder.folder,
                                          counts));
  }
  return text;
}

}  // namespace

bool Succeeded(PathEnd end) { return GroupOf(end) == Group::kSucceeded; }

SummaryBox WorkerSummary(const Messages& messages, const WorkerReport& report) {
  const Words& words = WordsOf(report);
  const Sorted sorted = Sort(messages, report);
  const std::size_t succeeded = sorted.done.size() + sorted.already.size();
  std::u16string text = FolderParagraphs(messages, report);
  AppendParagraph(text, OutcomeLine(messages, words, sorted));
  AppendParagraph(text, NotDone(messages, words, sorted));
  const std::u16string warnings = Warnings(messages, report, succeeded > 0);
  AppendParagraph(text, warnings);

  std::uint32_t icon = kBoxIconWarning;
  if (succeeded == 0) {
    icon = kBoxIconError;
  } else if (succeeded == report.outcomes.size() && warnings.empty()) {
    icon = kBoxIconInformation;
  }
  return {text, icon};
}
