#include "worker/found_rule_delete.h"

#include <algorithm>

namespace {

constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDelete = 0x7F;

}  // namespace

bool FitsNetshQuotes(std::u16string_view text) {
  return !text.empty() && text.back() != u'\\' &&
         std::none_of(text.begin(), text.end(), [](char16_t unit) {
           return unit == u'"' || unit < kFirstPrintable || unit == kDelete;
         });
}

std::optional<std::u16string> FoundRuleDeleteArguments(const FirewallRuleSeen& rule) {
  if (!FitsNetshQuotes(rule.name) || !FitsNetshQuotes(rule.application)) return std::nullopt;
  std::u16string text = u"advfirewall firewall delete rule name=\"";
  text += rule.name;
  text += u"\" dir=out program=\"";
  text += rule.application;
  text += u'"';
  return text;
}
