// The order the window shows its rows in, and finding a row by the first
// letters of its program's name.
#ifndef VANTOREL_WINDOW_ROW_ORDER_H_
#define VANTOREL_WINDOW_ROW_ORDER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "window/program_rows.h"

// The list's columns, left to right.
enum class Column : std::uint8_t { kProgram = 0, kFolder = 1, kState = 2, kDescription = 3 };
constexpr std::size_t kColumnCount = 4;

struct SortOrder {
  Column column = Column::kProgram;
  bool ascending = true;
};

// A click on a column's header: the column sorted by turns around; another
// column sorts ascending.
SortOrder ClickedColumn(SortOrder order, Column column);

// How two texts sort for people: below 0, 0 or above 0 as a comes before,
// with, or after b.
using TextOrder = std::function<int(std::u16string_view a, std::u16string_view b)>;

// The rows' indices in the order the list shows them: by the column (the
// program's file name, its folder, its state in ProgramState's order, or
// its file's description),
// ties by file name and then by the whole path; names, folders and
// descriptions compared by compare (the user's locale), the whole path, lower-cased, unit by
// unit. Descending is that order turned around.
std::vector<std::size_t> SortedRows(const std::vector<ProgramRow>& rows, SortOrder order,
                                    const TextOrder& compare);

// The first position in order, from start on and then from the top, whose
// row's file name begins with prefix, compared lower-cased; nothing when no
// row's does (or prefix is empty).
std::optional<std::size_t> FindByPrefix(const Platform& platform,
                                        const std::vector<ProgramRow>& rows,
                                        const std::vector<std::size_t>& order,
                                        std::u16string_view prefix, std::size_t start);

#endif  // VANTOREL_WINDOW_ROW_ORDER_H_
