#include "window/row_order.h"

#include <algorithm>
#include <string>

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
bool Before(const ProgramRow& a, const ProgramRow& b, Column column, const TextOrder& compare) {
  const KeyParts pa = PartsOf(a);
  const KeyParts pb = PartsOf(b);
  if (column == Column::kFolder) {
    const int folders = compare(pa.folder, pb.folder);
    if (folders != 0) return folders < 0;
  } else if (column == Column::kState && a.state != b.state) {
    return a.state < b.state;
  } else if (column == Column::kDescription) {
    const int descriptions = compare(a.description, b.description);
    if (descriptions != 0) return descriptions < 0;
  }
  const int names = compare(pa.name, pb.name);
  if (names != 0) return names < 0;
  return a.key < b.key;
}

}  // namespace

SortOrder ClickedColumn(SortOrder order, Column column) {
  if (order.column == column) return SortOrder{column, !order.ascending};
  return SortOrder{column, true};
}

std::vector<std::size_t> SortedRows(const std::vector<ProgramRow>& rows, SortOrder order,
                                    const TextOrder& compare) {
  std::vector<std::size_t> sorted(rows.size());
  for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
  std::stable_sort(sorted.begin(), sorted.end(), [&](std::size_t a, std::size_t b) {
    return order.ascending ? Before(rows[a], rows[b], order.column, compare)
                           : Before(rows[b], rows[a], order.column, compare);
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
