#include "driver/firewall_request.h"

#include <algorithm>

#include "driver/lower_case.h"

namespace {

bool IsBlank(char16_t unit) { return unit >= 1 && unit <= u' '; }

}  // namespace

// An empty program value would make the rule match every program, one of
// blanks names none, and a trailing backslash or slash names a folder.
bool CanNameAProgram(std::u16string_view lower_path) {
  return !lower_path.empty() && !std::all_of(lower_path.begin(), lower_path.end(), IsBlank) &&
         lower_path.back() != u'\\' && lower_path.back() != u'/';
}

// The verb comes first on every command line; the order is the command's own.
// NOLINTBEGIN(bugprone-easily-swappable-parameters)
std::optional<std::u16string> NetshArgumentsForRequest(const Platform& platform,
                                                       std::u16string_view verb,
                                                       std::u16string_view path) {
  // NOLINTEND(bugprone-easily-swappable-parameters)
  const std::u16string lower_verb = LowerWide(platform, verb);
  RuleVerb rule_verb;
  if (lower_verb == u"block") {
    rule_verb = RuleVerb::kBlock;
  } else if (lower_verb == u"unblock") {
    rule_verb = RuleVerb::kUnblock;
  } else {
    return std::nullopt;
  }
  const std::u16string lower_path = LowerWide(platform, path);
  if (!CanNameAProgram(lower_path)) return std::nullopt;
  return NetshArgumentsFor(platform, rule_verb, lower_path);
}
