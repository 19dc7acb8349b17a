/*
 * Orders program rows by sorting their indices, so the rows themselves never move, and finds a row
 * by the start of its file name. Sorting and searching both split the row's key through PartsOf,
 * so they agree on what a file name is. FindByPrefix takes the index list that SortedRows returns
 * and answers with a position in that list, not with a row index.
 */
#include "window/row_order.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "driver/lower_case.h"

namespace {

// The key's file name and folder, without copies.
struct KeyParts {
  // Both views point into the row's key, so they hold only as long as that row is alive and
  // unchanged.
  std::u16string_view name;
  std::u16string_view folder;
};

KeyParts PartsOf(const ProgramRow& row) {
  const std::u16string_view key = row.key;
  const std::size_t separator = key.find_last_of(u"\\/");
  // A key with no separator is all name with an empty folder, so by folder it sorts first.
  if (separator == std::u16string_view::npos) return KeyParts{key, {}};
  return KeyParts{key.substr(separator + 1), key.substr(0, separator)};
}

// Whether row a comes before row b in the column's ascending order.
bool Before(const ProgramRow& a, const ProgramRow& b, Column column) {
  // Each comparison ends with the whole key, so two rows tie only when their keys are equal. For
  // c:\x.exe the name is x.exe and the folder c: without its backslash.
  const KeyParts pa = PartsOf(a);
  const KeyParts pb = PartsOf(b);
  switch (column) {
    case Column::kFolder:
      return std::tie(pa.folder, pa.name, a.key) < std::tie(pb.folder, pb.name, b.key);
    case Column::kState:
      return std::tie(a.state, pa.name, a.key) < std::tie(b.state, pb.name, b.key);
    case Column::kProgram:
      break;
  }
  return std::tie(pa.name, a.key) < std::tie(pb.name, b.key);
}

}  // namespace

SortOrder ClickedColumn(SortOrder order, Column column) {
  if (order.column == column) return SortOrder{column, !order.ascending};
  return SortOrder{column, true};
}

std::vector<std::size_t> SortedRows(const std::vector<ProgramRow>& rows, SortOrder order) {
  std::vector<std::size_t> sorted(rows.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
  // Descending swaps the arguments instead of negating the result: a negated comparison would call
  // equal rows less than each other, which std::stable_sort does not allow.
  std::stable_sort(sorted.begin(), sorted.end(), [&rows, order](std::size_t a, std::size_t b) {
    return order.ascending ? Before(rows[a], rows[b], order.column)
                           : Before(rows[b], rows[a], order.column);
  });
  return sorted;
}

std::optional<std::size_t> FindByPrefix(const Platform& platform,
                                        const std::vector<ProgramRow>& rows,
                                        const std::vector<std::size_t>& order,
                                        std::u16string_view prefix, std::size_t start) {
  if (prefix.empty() || order.empty()) return std::nullopt;
  const std::u16string lower = LowerWide(platform, prefix);
  const std::size_t first = start < order.size() ? start : 0;
  for (std::size_t step = 0; step < order.size(); ++step) {
    // Each position is tried once, wrapping at the end: with 5 rows and start 2 the order is 2, 3,
    // 4, 0, 1.
    const std::size_t position = (first + step) % order.size();
    // substr stops at the name's end, so a prefix longer than the name compares unequal.
    if (PartsOf(rows[order[position]]).name.substr(0, lower.size()) == lower) return position;
  }
  return std::nullopt;
}
