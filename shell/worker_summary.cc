#include "shell/worker_summary.h"

#include <algorithm>
#include <string_view>

#include "rules/rule_name.h"
#include "shell/netsh_waited.h"
#include "shell/plain_text.h"

namespace {

constexpr std::uint32_t kMsPerSecond = 1000;

std::u16string Reason(const PathOutcome& outcome) {
  switch (outcome.end) {
    case PathEnd::kFailed:
      return u"netsh ended with exit code " + Decimal(outcome.exit_code) + u".";
    case PathEnd::kTimedOut:
      return u"netsh did not finish within " + Decimal(kNetshTimeoutMs / kMsPerSecond) +
             u" seconds.";
    case PathEnd::kTooLong:
      return u"the path is too long for netsh.";
    case PathEnd::kNotAProgram:
      return u"this is not a program file.";
    case PathEnd::kUnread:
      return u"how netsh ended could not be read.";
    case PathEnd::kCancelled:
      return u"cancelled.";
    case PathEnd::kRefusedFolder:
      return u"this is a folder.";
    case PathEnd::kRefusedMissing:
      return u"this file does not exist.";
    case PathEnd::kRefusedNotProgram:
      return u"this is not a program file.";
    case PathEnd::kRefusedShortcut:
      return u"this shortcut does not lead to a program.";
    case PathEnd::kRefusedUnreadable:
      return u"this file could not be read.";
    case PathEnd::kDone:
    case PathEnd::kAlreadyBlocked:
    case PathEnd::kWasNotBlocked:
    case PathEnd::kNotStarted:
      break;
  }
  return u"netsh could not be started.";
}

// The file name; the whole path when it ends in a separator.
std::u16string ShownName(std::u16string_view path) {
  const std::u16string_view name = FileNamePart(path);
  return std::u16string(name.empty() ? path : name);
}

// "domain", "domain and public", "domain, private and public".
std::u16string ProfileNames(std::int32_t profiles) {
  std::vector<std::u16string_view> names;
  if ((profiles & kProfileDomain) != 0) names.emplace_back(u"domain");
  if ((profiles & kProfilePrivate) != 0) names.emplace_back(u"private");
  if ((profiles & kProfilePublic) != 0) names.emplace_back(u"public");
  std::u16string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? u" and " : u", ";
    text += names[i];
  }
  return text;
}

// Where the rules take no effect, as the end of a sentence.
std::u16string WherePolicyTurnsRulesOff(const LocalRulesPolicy& policy, bool in_use) {
  const std::u16string names = ProfileNames(policy.profiles);
  if (names.empty()) return u"on this computer.";
  const bool several = names.find(u' ') != std::u16string::npos;
  return std::u16string(u"in the ") + (in_use ? u"active " : u"") + names +
         (several ? u" profiles." : u" profile.");
}

std::u16string PolicyWarning(const LocalRulesPolicy& policy) {
  switch (policy.answer) {
    case LocalRulesPolicy::kIgnored:
      return u"Windows ignores these rules: group policy turns off local firewall rules " +
             WherePolicyTurnsRulesOff(policy, true);
    case LocalRulesPolicy::kMaybeIgnored:
      return u"Windows may ignore these rules: group policy turns off local firewall rules " +
             WherePolicyTurnsRulesOff(policy, false);
    case LocalRulesPolicy::kApplied:
      break;
  }
  return std::u16string();
}

void AppendParagraph(std::u16string& text, const std::u16string& paragraph) {
  if (paragraph.empty()) return;
  if (!text.empty()) text += u"\n\n";
  text += paragraph;
}

}  // namespace

SummaryBox WorkerSummary(const WorkerReport& report) {
  const std::vector<PathOutcome>& outcomes = report.outcomes;
  const bool block = report.verb == RuleVerb::kBlock;
  const auto done = static_cast<std::size_t>(
      std::count_if(outcomes.begin(), outcomes.end(),
                    [](const PathOutcome& outcome) { return outcome.end == PathEnd::kDone; }));
  const std::size_t failed = outcomes.size() - done;

  std::u16string text;
  if (done > 0) {
    text = (block ? u"Network access was blocked for " : u"Network access was restored for ") +
           Programs(done) + u".";
  }
  if (failed > 0) {
    std::u16string failures = (block ? u"Could not block " : u"Could not restore ") +
                              Programs(failed) + u":";
    std::size_t listed = 0;
    for (const PathOutcome& outcome : outcomes) {
      if (outcome.end == PathEnd::kDone) continue;
      if (listed++ == kFailuresListed) {
        failures += u"\nand " + Decimal(failed - kFailuresListed) + u" more.";
        break;
      }
      failures += u"\n" + ShownName(outcome.path) + u": " + Reason(outcome);
    }
    AppendParagraph(text, failures);
  }
  const std::u16string warning = block && done > 0 ? PolicyWarning(report.policy) : u"";
  AppendParagraph(text, warning);
  const bool all_done = failed == 0;
  return {text, all_done && warning.empty() ? kBoxIconInformation : kBoxIconWarning};
}
