/*
 * Recognises rule names by their shape, folds rules into a table with one row for each key, and
 * splits paths at their last separator. The table's map holds positions in its row vector, so rows
 * may be appended but not erased or reordered without updating the map. The path helpers work on
 * the text alone.
 */
#include "window/program_rows.h"

namespace {

constexpr std::u16string_view kPrefix = u"Vantorel-";
constexpr std::size_t kDigestDigits = 32;

bool IsLowerHex(char16_t unit) {
  return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f');
}

ProgramState StateOf(const FoundProgram& found) {
  if (found.missing) return ProgramState::kMissing;
  // A cast would not do: the two enums order limited and switched off differently.
  switch (found.rule.effect) {
    case RuleEffect::kBlocks:
      return ProgramState::kBlocked;
    case RuleEffect::kLimited:
      return ProgramState::kLimited;
    case RuleEffect::kSwitchedOff:
      break;
  }
  return ProgramState::kSwitchedOff;
}

std::size_t LastSeparator(std::u16string_view path) { return path.find_last_of(u"\\/"); }

}  // namespace

bool IsVantorelRuleName(std::u16string_view name) {
  // "Vantorel-", at least one unit of file name, "-", the digest.
  if (name.size() < kPrefix.size() + 2 + kDigestDigits) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix) return false;
  // The digest is counted from the end, since a file name may hold dashes itself. The length check
  // keeps this from wrapping: "Vantorel-app.exe-" and 32 digits give 49 - 32 - 1 = 16.
  const std::size_t dash = name.size() - kDigestDigits - 1;
  if (name[dash] != u'-') return false;
  for (std::size_t i = dash + 1; i < name.size(); ++i) {
    if (!IsLowerHex(name[i])) return false;
  }
  return true;
}

void AddProgram(ProgramTable& table, const FoundProgram& found) {
  const ProgramState state = StateOf(found);
  // The size is taken before the push, so it is the new row's index; a known key leaves the map as
  // it was.
  const auto [at, added] = table.by_key.emplace(found.key, table.rows.size());
  if (added) {
    table.rows.push_back(ProgramRow{found.rule.program, found.key, state});
    return;
  }
  ProgramRow& row = table.rows[at->second];
  // kMissing sorts last but says the most; among the rules' effects the
  // strongest is what the program lives with.
  if (row.state == ProgramState::kMissing || state == ProgramState::kMissing) {
    row.state = ProgramState::kMissing;
  } else if (state < row.state) {
    row.state = state;
  }
}

std::u16string FileNameOf(std::u16string_view path) {
  const std::size_t separator = LastSeparator(path);
  return std::u16string(separator == std::u16string_view::npos ? path : path.substr(separator + 1));
}

std::u16string FolderOf(std::u16string_view path) {
  const std::size_t separator = LastSeparator(path);
  if (separator == std::u16string_view::npos) return std::u16string();
  // A drive's root keeps its separator: "C:" alone names a current folder.
  const bool drive_root = separator == 2 && path[1] == u':';
  return std::u16string(path.substr(0, drive_root ? separator + 1 : separator));
}
