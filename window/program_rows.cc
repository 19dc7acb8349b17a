#include "window/program_rows.h"

#include <algorithm>

namespace {

ProgramState StateOf(const FoundProgram& found) {
  if (found.missing) return ProgramState::kMissing;
  if (found.unavailable) return ProgramState::kUnavailable;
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

void AddProgram(ProgramTable& table, const FoundProgram& found) {
  const ProgramState state = StateOf(found);
  const auto [at, added] = table.by_key.emplace(found.key, table.rows.size());
  if (added) {
    table.rows.push_back(
        ProgramRow{found.rule.program, found.key, state, found.other_rule, found.shown});
  }
  ProgramRow& row = table.rows[at->second];
  if (!found.repeats_rule) row.rules.push_back(found.rule);
  if (added) return;
  if (row.other_rule.empty()) row.other_rule = found.other_rule;
  if (!found.shown.empty()) row.shown = found.shown;
  // What the look at the file says sorts last but says the most; among the
  // rules' effects the strongest is what the program lives with.
  if (row.state >= ProgramState::kUnavailable || state >= ProgramState::kUnavailable) {
    row.state = std::max(row.state, state);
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
