#include "driver/request_rule_name.h"

#include <optional>

#include "driver/lower_case.h"
#include "rules/ansi_text.h"
#include "rules/rule_name.h"

// The same choice as NetshArgumentsFor: ANSI bytes where the code page holds
// the path exactly, else UTF-16.
std::u16string RuleNameForRequest(const Platform& platform, std::u16string_view path) {
  const std::u16string lower_path = LowerWide(platform, path);
  if (const std::optional<std::string> bytes = ExactAnsi(platform, lower_path)) {
    return WidenAnsi(platform, RuleNameFor(*bytes));
  }
  return RuleNameForUtf16(lower_path);
}
