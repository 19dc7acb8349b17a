#include "window/row_texts.h"

#include <algorithm>
#include <cstddef>

#include "window/rule_limits.h"

namespace {

// The state of a limited or switched-off row says what limits its first
// rule of that kind, "…" where another rule of that kind limits it too;
// any other state, or a row without such a rule, reads as states say.
std::u16string StateOf(const Messages& messages, const StateTexts& states, const ProgramRow& row) {
  const std::u16string& plain = states[static_cast<std::size_t>(row.state)];
  RuleEffect effect = RuleEffect::kLimited;
  if (row.state == ProgramState::kSwitchedOff) {
    effect = RuleEffect::kSwitchedOff;
  } else if (row.state != ProgramState::kLimited) {
    return plain;
  }
  const auto of_effect = [effect](const ListedRule& rule) { return rule.effect == effect; };
  const auto first = std::find_if(row.rules.begin(), row.rules.end(), of_effect);
  if (first == row.rules.end()) return plain;
  const bool more = std::any_of(first + 1, row.rules.end(), of_effect);
  return RuleStateText(messages, *first, more);
}

}  // namespace

StateTexts StateTextsOf(const Messages& messages, const RulesEffect& effect) {
  StateTexts texts;
  std::uint32_t blocked = IDS_STATE_BLOCKED;
  if (effect.firewall_off != 0) {
    blocked = IDS_STATE_FIREWALL_OFF;
  } else if (effect.policy.answer == LocalRulesPolicy::kIgnored) {
    blocked = IDS_STATE_RULES_IGNORED;
  }
  texts[static_cast<std::size_t>(ProgramState::kBlocked)] = Text(messages, blocked);
  texts[static_cast<std::size_t>(ProgramState::kLimited)] = Text(messages, IDS_STATE_LIMITED);
  texts[static_cast<std::size_t>(ProgramState::kSwitchedOff)] =
      Text(messages, IDS_STATE_SWITCHED_OFF);
  texts[static_cast<std::size_t>(ProgramState::kUnavailable)] =
      Text(messages, IDS_STATE_UNAVAILABLE);
  texts[static_cast<std::size_t>(ProgramState::kMissing)] = Text(messages, IDS_STATE_MISSING);
  return texts;
}

std::u16string EffectNotice(const Messages& messages, const RulesEffect& effect) {
  std::u16string notice = FirewallOffWarning(messages, effect.firewall_off);
  const std::u16string policy = PolicyWarning(messages, effect.policy);
  if (!notice.empty() && !policy.empty()) notice += u' ';
  return notice + policy;
}

RowCells CellsOf(const Messages& messages, const StateTexts& states, const ProgramRow& row) {
  const std::u16string state = StateOf(messages, states, row);
  const std::u16string& path = row.shown.empty() ? row.program : row.shown;
  return RowCells{FileNameOf(path), FolderOf(path),
                  row.other_rule.empty()
                      ? state
                      : Text(messages, IDS_STATE_OTHER_RULE, {state, row.other_rule}),
                  row.description};
}

std::u16string CopiedText(const std::vector<RowCells>& rows) {
  std::u16string text;
  for (const RowCells& cells : rows) {
    for (std::size_t column = 0; column < cells.size(); ++column) {
      // The tab goes before every cell but the first, so an empty cell still keeps its column.
      if (column > 0) text += u'\t';
      text += cells[column];
    }
    text += u"\r\n";
  }
  return text;
}
