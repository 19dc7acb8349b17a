// The window's rows: one for each program that a rule of Vantorel's names,
// merged from its rules as they are read.
#ifndef VANTOREL_WINDOW_PROGRAM_ROWS_H_
#define VANTOREL_WINDOW_PROGRAM_ROWS_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firewall_rule_seen.h"

// What one outbound block rule does for its program, as the firewall's
// rules are classified.
enum class RuleEffect { kBlocks, kSwitchedOff, kLimited };

// An outbound block rule whose name is of Vantorel's form.
struct ListedRule {
  std::u16string name;
  std::u16string program;  // its ApplicationName, as the firewall keeps it
  RuleEffect effect = RuleEffect::kBlocks;
  // Every field as the firewall gave it: what narrows the rule, for its
  // row and its properties.
  FirewallRuleSeen fields = {};
};

// What the window says of a program, in the order the state column sorts.
// kUnavailable: whether its file exists cannot be told now (its drive or
// share does not answer, or Windows would not say).
enum class ProgramState { kBlocked, kLimited, kSwitchedOff, kUnavailable, kMissing };

// A program as the reading thread found it: its first rule, its key (the
// program's canonical path lower-cased, firewall/canonical_path.h), whether
// its file no longer exists, whether that cannot be told now, and the name
// of a rule that is not Vantorel's and blocks it too (empty: none).
struct FoundProgram {
  ListedRule rule;
  std::u16string key;
  bool missing = false;
  bool unavailable = false;
  std::u16string other_rule = {};
  // The program's path as it is on disk (its names in full, in their real
  // case), where its file is there; empty: as its rule names it.
  std::u16string shown = {};
  // rule is the program's first again, brought by news of its file or of
  // another's rule, not one more rule of its own.
  bool repeats_rule = false;
};

struct ProgramRow {
  std::u16string program;  // as its first rule names it
  std::u16string key;
  ProgramState state = ProgramState::kBlocked;
  std::u16string other_rule = {};  // a rule not Vantorel's that blocks it too
  std::u16string shown = {};       // as it is on disk, where known; empty: as program
  std::int32_t icon = -1;          // its file's icon in the system's image list; -1: none yet
  std::u16string description = {};  // its file's FileDescription; empty: none, or not yet
  std::vector<ListedRule> rules = {};  // its rules of Vantorel's, in the firewall's order
};

// The rows in the order their programs were first met, and where each key is.
struct ProgramTable {
  std::vector<ProgramRow> rows;
  std::map<std::u16string, std::size_t> by_key;
};

// Adds the program's row, or merges the rule into the row of its key: a
// program whose file no longer exists shows that, then one whose file cannot
// be looked at now; otherwise a rule that
// blocks wins over a limited one, and that over one switched off. The
// first rule not Vantorel's that blocks it too is kept, and each rule that
// is not a repeat is added to the row's rules.
void AddProgram(ProgramTable& table, const FoundProgram& found);

// The part of a path after its last "\" or "/" (the whole path when it has
// none), and the part before it (empty when it has none; "C:\" for a file
// in a drive's root).
std::u16string FileNameOf(std::u16string_view path);
std::u16string FolderOf(std::u16string_view path);

#endif  // VANTOREL_WINDOW_PROGRAM_ROWS_H_
