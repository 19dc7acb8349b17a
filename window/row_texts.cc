#include "window/row_texts.h"

#include <cstddef>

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
  const std::u16string& state = states[static_cast<std::size_t>(row.state)];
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
      if (column > 0) text += u'\t';
      text += cells[column];
    }
    text += u"\r\n";
  }
  return text;
}
