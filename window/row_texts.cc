#include "window/row_texts.h"

#include <cstddef>

StateTexts StateTextsOf(const Messages& messages) {
  StateTexts texts;
  texts[static_cast<std::size_t>(ProgramState::kBlocked)] = Text(messages, IDS_STATE_BLOCKED);
  texts[static_cast<std::size_t>(ProgramState::kLimited)] = Text(messages, IDS_STATE_LIMITED);
  texts[static_cast<std::size_t>(ProgramState::kSwitchedOff)] =
      Text(messages, IDS_STATE_SWITCHED_OFF);
  texts[static_cast<std::size_t>(ProgramState::kUnavailable)] =
      Text(messages, IDS_STATE_UNAVAILABLE);
  texts[static_cast<std::size_t>(ProgramState::kMissing)] = Text(messages, IDS_STATE_MISSING);
  return texts;
}

RowCells CellsOf(const StateTexts& states, const ProgramRow& row) {
  return RowCells{FileNameOf(row.program), FolderOf(row.program),
                  states[static_cast<std::size_t>(row.state)]};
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
