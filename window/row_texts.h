// What the window's rows say, in the user's language, and the text Ctrl+C
// copies.
#ifndef VANTOREL_WINDOW_ROW_TEXTS_H_
#define VANTOREL_WINDOW_ROW_TEXTS_H_

#include <array>
#include <string>
#include <vector>

#include "firewall/rules_effect.h"
#include "texts/messages.h"
#include "window/program_rows.h"
#include "window/row_order.h"

// A row's cells, in the columns' order (Column).
using RowCells = std::array<std::u16string, kColumnCount>;

// The state column's texts, by ProgramState. Where the rules in place have
// no effect now (the firewall off in a profile in use, or group policy
// ignoring local rules), "Blocked" says so.
using StateTexts =
    std::array<std::u16string, static_cast<std::size_t>(ProgramState::kMissing) + 1>;
StateTexts StateTextsOf(const Messages& messages, const RulesEffect& effect = RulesEffect());

// The line above the list that says why the rules have no effect now (or
// may have none); empty where they have.
std::u16string EffectNotice(const Messages& messages, const RulesEffect& effect);

// The program's file name and folder as they are on disk where known, else
// as its rule names them, its state, with the name of a rule not
// Vantorel's that blocks it too, and its file's description. A limited or
// switched-off row's state says what limits its first rule of that kind
// (RuleStateText), "…" after it where another rule of that kind limits the
// program too.
RowCells CellsOf(const Messages& messages, const StateTexts& states, const ProgramRow& row);

// The rows as text for the clipboard: each row's cells joined by tabs, each
// row ending in a line break (CR LF).
std::u16string CopiedText(const std::vector<RowCells>& rows);

#endif  // VANTOREL_WINDOW_ROW_TEXTS_H_
