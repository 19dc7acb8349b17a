#include "window/list_window.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/lower_case.h"
#include "explorer/elevate_selection.h"
#include "firewall/rules_effect.h"
#include "texts/messages.h"
#include "texts/plain_text.h"
#include "window/file_description.h"
#include "window/program_rows.h"
#include "window/row_order.h"
#include "window/row_texts.h"
#include "window/rule_properties.h"

namespace {

constexpr std::int32_t kHexDigits = 8;
constexpr std::uint32_t kHexDigitBits = 4;
constexpr std::uint32_t kHexDigitMask = 0xF;

struct ListWindow {
  const Platform& platform;
  const ShellPlatform& shell;
  const WorkerPlatform& worker;  // starts the restore's workers in order
  const ItemPlatform& items;
  const WindowPlatform& window;
  RuleWalk walk;
  std::u16string own_path;
  Messages messages;
  StateTexts states;
  std::u16string checking;  // the state column's text while the files are looked at

  ProgramTable table;
  std::vector<RowCells> cells;     // by row
  std::vector<std::size_t> order;  // the list's positions: rows
  SortOrder sort;
  bool reading = false;
  bool rows_waiting = false;        // rows taken but not yet shown
  std::size_t workers_running = 0;  // restore's workers not yet ended
  bool looked = false;              // the rows' files have been looked at
  bool read_whole = true;           // the last reading read every rule (else a notice says why)
  std::vector<std::u16string> restoring;        // the programs those workers were given
  std::vector<std::u16string> restore_waiting;  // asked for while reading or restoring
  // A reading the rules' change started: the rows shown stay until it ends,
  // its own go to fresh.
  bool quiet = false;
  ProgramTable fresh;
  bool rules_pending = false;  // the rules changed while they could not be read again
  std::u16string filter;        // lower-cased: only rows whose path holds it are shown
  // The files whose icons and descriptions are to be looked up (key,
  // path), and the next.
  std::vector<std::pair<std::u16string, std::u16string>> files_due;
  std::size_t files_next = 0;
  std::uint16_t ui_language = 0;  // the user's, whose translation of a description is shown
};

// The rows the list shows, in its order: sorted, and narrowed to those
// whose path (as shown) holds the filter's text, letter case aside.
std::vector<std::size_t> ShownOrder(const ListWindow& list) {
  std::vector<std::size_t> order =
      SortedRows(list.table.rows, list.sort, list.window.CompareStringEx);
  if (list.filter.empty()) return order;
  order.erase(std::remove_if(order.begin(), order.end(),
                             [&list](std::size_t row) {
                               const ProgramRow& program = list.table.rows[row];
                               const std::u16string path = LowerWide(
                                   list.platform,
                                   program.shown.empty() ? program.program : program.shown);
                               return path.find(list.filter) == std::u16string::npos;
                             }),
              order.end());
  return order;
}

void StartRestore(ListWindow& list, std::vector<std::u16string> programs);

std::u16string HexResult(std::int32_t result) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  auto value = static_cast<std::uint32_t>(result);
  std::u16string text(kHexDigits, u'0');
  for (std::int32_t i = kHexDigits - 1; i >= 0; --i, value >>= kHexDigitBits) {
    text[i] = kDigits[value & kHexDigitMask];
  }
  return text;
}

// The rows at the list's positions, and back.
std::vector<std::size_t> RowsAt(const ListWindow& list, const std::vector<std::size_t>& positions) {
  std::vector<std::size_t> rows;
  for (const std::size_t position : positions) {
    if (position < list.order.size()) rows.push_back(list.order[position]);
  }
  return rows;
}

// The list's positions of those of rows it shows (the filter may hide
// some), ascending.
std::vector<std::size_t> PositionsOf(const ListWindow& list, const std::vector<std::size_t>& rows) {
  constexpr std::size_t kNotShown = static_cast<std::size_t>(-1);
  std::vector<std::size_t> where(list.table.rows.size(), kNotShown);
  for (std::size_t position = 0; position < list.order.size(); ++position) {
    if (list.order[position] < where.size()) where[list.order[position]] = position;
  }
  std::vector<std::size_t> positions;
  for (const std::size_t row : rows) {
    if (row < where.size() && where[row] != kNotShown) positions.push_back(where[row]);
  }
  std::sort(positions.begin(), positions.end());
  return positions;
}

// The position of row, where the list shows it.
std::optional<std::size_t> PositionOf(const ListWindow& list, std::size_t row) {
  const std::vector<std::size_t> positions = PositionsOf(list, {row});
  if (positions.empty()) return std::nullopt;
  return positions.front();
}

void UpdateButtons(const ListWindow& list) {
  const bool selected = !list.window.GetSelectedRows().empty();
  list.window.EnableButton(WindowCommand::kRestore, selected);
  list.window.EnableButton(WindowCommand::kOpenLocation, selected);
  // Which programs are gone is known only once their files were looked at,
  // and only among programs listed.
  list.window.EnableButton(WindowCommand::kSelectMissing,
                           list.looked && list.read_whole && !list.table.rows.empty());
}

// Sorts the rows again, keeping the selected and the focused rows.
void Reorder(ListWindow& list) {
  const std::vector<std::size_t> selected = RowsAt(list, list.window.GetSelectedRows());
  const std::optional<std::size_t> focused_position = list.window.GetFocusedRow();
  std::optional<std::size_t> focused;
  if (focused_position && *focused_position < list.order.size()) {
    focused = list.order[*focused_position];
  }
  list.order = ShownOrder(list);
  list.window.SetItemCount(list.order.size());
  std::optional<std::size_t> focus;
  if (focused) focus = PositionOf(list, *focused);
  if (!selected.empty() || focus) list.window.SetSelectedRows(PositionsOf(list, selected), focus);
}

// Shows the rows taken so far, sorted, if any were taken since they were
// last shown.
void ShowTaken(ListWindow& list) {
  if (!list.rows_waiting) return;
  list.rows_waiting = false;
  Reorder(list);
  // A restore asked for meanwhile keeps saying that it waits.
  list.window.SetStatusText(
      list.restore_waiting.empty()
          ? CountText(list.messages, IDS_WINDOW_READING_ONE, list.table.rows.size())
          : Text(list.messages, IDS_WINDOW_RESTORE_QUEUED));
}

// The row's cells as they read now: "Checking…" in the state column until
// the files have been looked at, since any program may turn out to be gone.
RowCells CellsNow(const ListWindow& list, std::size_t row) {
  RowCells cells = CellsOf(list.messages, list.states, list.table.rows[row]);
  if (!list.looked) cells[static_cast<std::size_t>(Column::kState)] = list.checking;
  return cells;
}

// Every row's cells again, the list drawn anew.
void RefreshCells(ListWindow& list) {
  for (std::size_t row = 0; row < list.table.rows.size() && row < list.cells.size(); ++row) {
    list.cells[row] = CellsNow(list, row);
  }
  if (!list.rows_waiting && !list.order.empty()) list.window.SetItemCount(list.order.size());
}

// Takes a batch into the rows. They are shown by a task queued behind the
// batches that are waiting already, so that a window that falls behind
// the reading shows several batches at once.
void TakeBatch(ListWindow& list, const std::vector<FoundProgram>& batch) {
  if (list.quiet) {
    for (const FoundProgram& found : batch) AddProgram(list.fresh, found);
    return;
  }
  for (const FoundProgram& found : batch) {
    AddProgram(list.table, found);
    const std::size_t row = list.table.by_key.at(found.key);
    const RowCells cells = CellsNow(list, row);
    if (row < list.cells.size()) {
      list.cells[row] = cells;
    } else {
      list.cells.push_back(cells);
    }
  }
  if (list.rows_waiting) return;
  list.rows_waiting = true;
  ListWindow* const shared = &list;
  list.window.PostTask([shared]() { ShowTaken(*shared); });
}

// Whether the rules take effect now, read before the rules themselves: the
// rows say "Blocked" only where they do, and the line above the list says
// why not.
void TakeEffect(ListWindow& list, const RulesEffect& effect) {
  list.states = StateTextsOf(list.messages, effect);
  RefreshCells(list);
  list.window.SetWarningText(EffectNotice(list.messages, effect));
}

// Looks up the icons and descriptions of the next files due (on the
// window's thread, as everything else that touches the shell's image list
// the list draws from), then hands the rest to a task of its own, so that
// the window keeps answering. The rows that changed are drawn anew (those
// in view: drawing the whole list each time would cost more than the
// lookups); rows sorted by description are sorted again.
void LookUpFiles(ListWindow& list) {
  if (list.reading) return;  // a new reading brings its own
  std::vector<std::size_t> changed;
  bool described = false;
  const std::size_t end = std::min(list.files_due.size(), list.files_next + kFilesPerTurn);
  for (; list.files_next < end; ++list.files_next) {
    const auto& [key, path] = list.files_due[list.files_next];
    const auto at = list.table.by_key.find(key);
    if (at == list.table.by_key.end()) continue;
    ProgramRow& row = list.table.rows[at->second];
    const std::int32_t icon = list.window.SHGetFileInfoW(path);
    std::u16string description =
        DescriptionFor(list.window.GetFileVersionInfoW(path), list.ui_language);
    if (row.icon == icon && row.description == description) continue;
    changed.push_back(at->second);
    row.icon = icon;
    if (row.description == description) continue;
    described = true;
    row.description = std::move(description);
    if (at->second < list.cells.size()) list.cells[at->second] = CellsNow(list, at->second);
  }
  if (described && list.sort.column == Column::kDescription) {
    Reorder(list);
  } else if (!changed.empty()) {
    const std::vector<std::size_t> positions = PositionsOf(list, changed);
    if (!positions.empty()) list.window.RedrawItems(positions);
  }
  if (list.files_next < list.files_due.size()) {
    ListWindow* const shared = &list;
    list.window.PostTask([shared]() { LookUpFiles(*shared); });
  }
}

// What was looked up of the files shown before keeps showing in the rows
// of the same files until the lookups after this reading come to them.
void KeepLookedUp(ProgramTable& table, const ProgramTable& before) {
  for (ProgramRow& row : table.rows) {
    const auto at = before.by_key.find(row.key);
    if (at == before.by_key.end() || row.shown.empty()) continue;
    const ProgramRow& was = before.rows[at->second];
    if (was.shown != row.shown) continue;
    row.icon = was.icon;
    row.description = was.description;
  }
}

// The rows a quiet reading found take the place of those shown, the
// selected programs and the focused one still selected and focused.
void SwapInFresh(ListWindow& list) {
  const std::vector<std::size_t> selected_rows = RowsAt(list, list.window.GetSelectedRows());
  std::vector<std::u16string> selected(selected_rows.size());
  std::transform(selected_rows.begin(), selected_rows.end(), selected.begin(),
                 [&list](std::size_t row) { return list.table.rows[row].key; });
  std::optional<std::u16string> focused;
  const std::optional<std::size_t> focus = list.window.GetFocusedRow();
  if (focus && *focus < list.order.size()) focused = list.table.rows[list.order[*focus]].key;
  const ProgramTable before = std::exchange(list.table, std::exchange(list.fresh, ProgramTable()));
  KeepLookedUp(list.table, before);
  list.cells.assign(list.table.rows.size(), RowCells());
  list.order = ShownOrder(list);
  RefreshCells(list);
  list.window.SetItemCount(list.order.size());
  std::vector<std::size_t> rows;
  for (const std::u16string& key : selected) {
    const auto at = list.table.by_key.find(key);
    if (at != list.table.by_key.end()) rows.push_back(at->second);
  }
  std::optional<std::size_t> focus_at;
  if (focused) {
    const auto at = list.table.by_key.find(*focused);
    if (at != list.table.by_key.end()) focus_at = PositionOf(list, at->second);
  }
  list.window.SetSelectedRows(PositionsOf(list, rows), focus_at);
}

bool LaunchReading(ListWindow& list, bool quiet);

// The line in place of an empty list: that nothing is blocked, and how to
// block a program, with the names the window's button and Explorer's entry
// have (on Windows 11, under "Show more options").
std::u16string NothingBlocked(const ListWindow& list) {
  constexpr std::uint32_t kWindows11 = 22000;
  const std::u16string button = WithoutAccessKey(Text(list.messages, IDS_BUTTON_BLOCK));
  const std::uint32_t how = list.window.RtlGetVersion() >= kWindows11 ? IDS_WINDOW_HOW_TO_BLOCK_11
                                                                      : IDS_WINDOW_HOW_TO_BLOCK;
  return Text(list.messages, IDS_WINDOW_NONE) + u"\n" +
         Text(list.messages, how, {button, Text(list.messages, IDS_MENU_BLOCK)});
}

// Rows of a reading the firewall cut short are not its rules: none is
// shown, selected or acted on until the rules have been read whole.
void ForgetRows(ListWindow& list) {
  list.table = ProgramTable();
  list.cells.clear();
  list.order.clear();
  list.window.SetItemCount(0);
}

void ReadingEnded(ListWindow& list, std::int32_t result) {
  ShowTaken(list);
  list.reading = false;
  list.looked = true;
  list.read_whole = result >= 0;
  const bool quiet = std::exchange(list.quiet, false);
  if (quiet) {
    SwapInFresh(list);
  } else {
    RefreshCells(list);
  }
  if (result < 0) ForgetRows(list);
  // Before a notice hides the list: the focus it leaves goes to a button on.
  UpdateButtons(list);
  if (result < 0) {
    // In the list's place, with Retry, which has the focus: Enter reads again.
    list.window.ShowNotice(Text(list.messages, IDS_FIREWALL_UNREADABLE, {HexResult(result)}), true);
    list.window.SetStatusText(u"");
  } else if (list.table.rows.empty()) {
    list.window.ShowNotice(NothingBlocked(list), false);
    list.window.SetStatusText(u"");
  } else {
    if (quiet) list.window.ShowNotice(u"", false);  // a line that stood in the list's place
    list.window.SetStatusText(
        CountText(list.messages, IDS_WINDOW_COUNT_ONE, list.table.rows.size()));
  }
  UpdateButtons(list);
  // A restore asked for meanwhile starts now, on the rules as they are;
  // else a change of the rules meanwhile is read.
  if (!list.restore_waiting.empty()) StartRestore(list, std::exchange(list.restore_waiting, {}));
  if (list.rules_pending && LaunchReading(list, true)) list.rules_pending = false;
}

// Reads the rules on a thread of its own (on this one where no thread can
// be started); its batches and its end come back as tasks, which run once
// the window's loop takes them. False while a reading or a restore goes on.
// A quiet reading keeps the rows shown until it ends.
bool LaunchReading(ListWindow& list, bool quiet) {
  if (list.reading || list.workers_running > 0) return false;
  list.reading = true;
  list.quiet = quiet;
  list.fresh = ProgramTable();
  if (!quiet) {
    list.looked = false;
    list.rows_waiting = false;
    list.table = ProgramTable();
    list.cells.clear();
    list.order.clear();
  }
  // The thread keeps its own copy of the walk and reaches the list only
  // through tasks that run on the window's thread, which never run once
  // the window is closed.
  ListWindow* const shared = &list;
  auto work = [shared, &platform = list.platform, &items = list.items, &shell = list.shell,
               &window = list.window, walk = list.walk]() {
    std::int32_t result = 0;
    std::exception_ptr fault;
    // The files that are there, by key: their icons and descriptions are
    // looked up once the reading has ended, a few at a time, so that
    // nothing waits for them.
    std::vector<std::pair<std::u16string, std::u16string>> files;
    try {
      const RulesEffect effect = ReadRulesEffect(shell);
      window.PostTask([shared, effect]() { TakeEffect(*shared, effect); });
      result = ReadPrograms(platform, items, shell, walk,
                            [shared, &window, &files](std::vector<FoundProgram> batch) {
                              for (const FoundProgram& found : batch) {
                                if (!found.shown.empty()) files.emplace_back(found.key, found.shown);
                              }
                              auto taken = std::make_shared<std::vector<FoundProgram>>(
                                  std::move(batch));
                              window.PostTask([shared, taken]() { TakeBatch(*shared, *taken); });
                            });
    } catch (...) {
      fault = std::current_exception();
    }
    auto due = std::make_shared<std::vector<std::pair<std::u16string, std::u16string>>>(
        std::move(files));
    window.PostTask([shared, result, fault, due]() {
      if (fault) std::rethrow_exception(fault);
      ReadingEnded(*shared, result);
      shared->files_due = std::move(*due);
      shared->files_next = 0;
      LookUpFiles(*shared);
    });
  };
  if (!list.window.CreateThread(work)) work();
  return true;
}

// The list emptied while the rules are read.
void ShowReading(const ListWindow& list) {
  list.window.SetItemCount(0);
  list.window.ShowNotice(u"", false);
  list.window.SetStatusText(CountText(list.messages, IDS_WINDOW_READING_ONE, 0));
  UpdateButtons(list);
}

// Reads the rules again: nothing while a reading or a restore goes on.
void StartReading(ListWindow& list) {
  if (LaunchReading(list, false)) ShowReading(list);
}

// The firewall's rules changed (from Explorer, another window, another
// tool): read again without emptying the list, or once the reading or the
// restore going on has ended.
void RulesChanged(ListWindow& list) {
  list.window.RegNotifyChangeKeyValue();  // the next change too
  if (!LaunchReading(list, true)) list.rules_pending = true;
}

std::vector<std::size_t> SelectedRows(const ListWindow& list) {
  return RowsAt(list, list.window.GetSelectedRows());
}

// Hands programs to the worker with verb ("unblock", "block", or "remove"
// for programs that no longer exist), as Explorer's entries do, and reads
// the rules again once its runs ended.
void StartChange(ListWindow& list, const char16_t* verb, std::vector<std::u16string> programs) {
  ShellDrop drop{verb, std::move(programs), false};
  const bool block = drop.verb == u"block";
  std::uint32_t saying = drop.verb == u"remove" ? IDS_WINDOW_REMOVING : IDS_WINDOW_RESTORING;
  if (block) saying = IDS_WINDOW_BLOCKING;
  list.window.SetStatusText(Text(list.messages, saying));
  std::vector<void*> workers;
  StartWorkers(list.platform, list.shell, list.worker, list.messages, list.own_path, drop, {}, {},
               &workers);
  for (void* worker : workers) list.window.WatchProcess(worker);
  list.workers_running = workers.size();
  list.restoring = block ? std::vector<std::u16string>() : std::move(drop.paths);
  // Declined, or nothing that can be waited for: the rules as they are now.
  if (workers.empty()) StartReading(list);
}

void StartRestore(ListWindow& list, std::vector<std::u16string> programs) {
  StartChange(list, u"unblock", std::move(programs));
}

// The selected programs go to the worker; while the rules are read or the
// window's own restore runs, those not already being restored wait for the
// reading that follows, and the status line says so.
void Restore(ListWindow& list) {
  const std::vector<std::size_t> rows = SelectedRows(list);
  if (rows.empty()) return;
  std::vector<std::u16string> programs(rows.size());
  std::transform(rows.begin(), rows.end(), programs.begin(),
                 [&list](std::size_t row) { return list.table.rows[row].program; });
  if (!list.reading && list.workers_running == 0) {
    StartRestore(list, std::move(programs));
    return;
  }
  const auto asked = [&list](const std::u16string& program) {
    const auto among = [&program](const std::vector<std::u16string>& programs) {
      return std::find(programs.begin(), programs.end(), program) != programs.end();
    };
    return among(list.restore_waiting) || (list.workers_running > 0 && among(list.restoring));
  };
  for (std::u16string& program : programs) {
    if (!asked(program)) list.restore_waiting.push_back(std::move(program));
  }
  list.window.SetStatusText(Text(list.messages, list.restore_waiting.empty()
                                                     ? IDS_WINDOW_RESTORING
                                                     : IDS_WINDOW_RESTORE_QUEUED));
}

void WorkerEnded(ListWindow& list, void* process) {
  list.shell.CloseHandle(process);
  if (list.workers_running == 0) return;
  // Read again with the rows kept until then, the selection too.
  if (--list.workers_running == 0) LaunchReading(list, true);
}

// One Explorer window for each folder of the selected rows (at most
// kMaxFoldersOpened), its programs selected; a program whose file no longer
// exists is not selected, its folder is shown in its parent.
void OpenLocations(ListWindow& list) {
  std::vector<std::u16string> folders;
  std::map<std::u16string, std::vector<std::size_t>> rows_in;  // by lower-cased folder
  std::map<std::u16string, std::u16string> folder_named;
  for (const std::size_t row : SelectedRows(list)) {
    const ProgramRow& program = list.table.rows[row];
    const std::u16string key = FolderOf(program.key);
    if (rows_in.count(key) == 0) {
      if (folders.size() == kMaxFoldersOpened) continue;
      folders.push_back(key);
      folder_named[key] = FolderOf(program.program);
    }
    rows_in[key].push_back(row);
  }
  for (const std::u16string& key : folders) {
    std::vector<std::u16string> files;
    for (const std::size_t row : rows_in[key]) {
      if (list.table.rows[row].state != ProgramState::kMissing) {
        files.push_back(list.table.rows[row].program);
      }
    }
    const std::int32_t result = list.window.SHOpenFolderAndSelectItems(folder_named[key], files);
    if (result < 0) {
      const std::u16string name = FileNameOf(list.table.rows[rows_in[key].front()].program);
      list.window.SetStatusText(
          Text(list.messages, IDS_OPEN_FAILED, {name, HexResult(result)}));
    }
  }
}

// The programs whose files no longer exist lose their rules, once the user
// says yes to their count.
void RemoveMissing(ListWindow& list) {
  if (!list.looked) return;
  std::vector<std::u16string> programs;  // in the list's order, as a selection's
  for (const std::size_t row : list.order) {
    if (list.table.rows[row].state == ProgramState::kMissing) {
      programs.push_back(list.table.rows[row].program);
    }
  }
  if (programs.empty()) {
    list.window.SetStatusText(Text(list.messages, IDS_NO_MISSING));
    return;
  }
  if (!list.window.MessageBoxW(CountText(list.messages, IDS_ASK_REMOVE_MISSING_ONE, programs.size()),
                               BoxButtons::kYesNo)) {
    return;
  }
  if (list.reading || list.workers_running > 0) return;  // the rows changed meanwhile
  // The worker's box then says their rules were removed, not their access
  // restored.
  StartChange(list, u"remove", std::move(programs));
}

// Delete in the list: Restore, once the user says yes to the count.
void AskRestore(ListWindow& list) {
  const std::size_t count = list.window.GetSelectedRows().size();
  if (count == 0) return;
  if (list.window.MessageBoxW(CountText(list.messages, IDS_ASK_RESTORE_ONE, count),
                              BoxButtons::kYesNo)) {
    Restore(list);
  }
}

void Copy(ListWindow& list) {
  const std::vector<std::size_t> rows = SelectedRows(list);
  std::vector<RowCells> copied(rows.size());
  std::transform(rows.begin(), rows.end(), copied.begin(),
                 [&list](std::size_t row) { return list.cells[row]; });
  if (copied.empty() || !list.window.SetClipboardData(CopiedText(copied))) return;
  list.window.SetStatusText(CountText(list.messages, IDS_ROWS_COPIED_ONE, copied.size()));
}

void SelectAll(ListWindow& list) {
  std::vector<std::size_t> positions(list.order.size());
  for (std::size_t position = 0; position < positions.size(); ++position) {
    positions[position] = position;
  }
  list.window.SetSelectedRows(positions, list.window.GetFocusedRow());
}

// Each selected program's path on a line of its own, as it is on disk where
// known.
void CopyPaths(ListWindow& list) {
  std::u16string text;
  for (const std::size_t row : SelectedRows(list)) {
    const ProgramRow& program = list.table.rows[row];
    text += (program.shown.empty() ? program.program : program.shown) + u"\r\n";
  }
  if (!text.empty()) list.window.SetClipboardData(text);
}

// The selected programs a rule of Vantorel's blocks only in part (limited
// or switched off): a block adds the full rule beside it.
std::vector<std::u16string> NotFullyBlocked(const ListWindow& list) {
  std::vector<std::u16string> programs;
  for (const std::size_t row : SelectedRows(list)) {
    const ProgramState state = list.table.rows[row].state;
    if (state == ProgramState::kLimited || state == ProgramState::kSwitchedOff) {
      programs.push_back(list.table.rows[row].program);
    }
  }
  return programs;
}

// The selected row's rules, in a box of the window's; nothing unless
// exactly one row is selected.
void ShowProperties(ListWindow& list) {
  const std::vector<std::size_t> rows = SelectedRows(list);
  if (rows.size() != 1) return;
  list.window.MessageBoxW(PropertiesText(list.messages, list.table.rows[rows.front()]),
                          BoxButtons::kOk);
}

// The list's menu's entries, in their order.
enum class MenuEntry : std::uint8_t { kRestore, kBlockFully, kOpenLocation, kCopyPath, kProperties };

// The acts that fit the selection, in a menu where it was asked for.
void ShowMenu(ListWindow& list) {
  const std::size_t selected = list.window.GetSelectedRows().size();
  if (selected == 0) return;
  const bool idle = !list.reading && list.workers_running == 0;
  const std::vector<std::u16string> partly = NotFullyBlocked(list);
  const std::vector<MenuItem> items = {
      {Text(list.messages, IDS_BUTTON_RESTORE), true},
      {Text(list.messages, IDS_MENU_BLOCK_FULLY), idle && !partly.empty()},
      {Text(list.messages, IDS_BUTTON_OPEN_LOCATION), true},
      {Text(list.messages, IDS_MENU_COPY_PATH), true},
      {Text(list.messages, IDS_MENU_PROPERTIES), selected == 1},
  };
  const std::optional<std::size_t> chosen = list.window.TrackPopupMenu(items);
  if (!chosen || *chosen >= items.size() || !items[*chosen].enabled) return;
  switch (static_cast<MenuEntry>(*chosen)) {
    case MenuEntry::kRestore:
      Restore(list);
      break;
    case MenuEntry::kBlockFully:
      StartChange(list, u"block", partly);
      break;
    case MenuEntry::kOpenLocation:
      OpenLocations(list);
      break;
    case MenuEntry::kCopyPath:
      CopyPaths(list);
      break;
    case MenuEntry::kProperties:
      ShowProperties(list);
      break;
  }
}

// Programs chosen in the file dialog, or dropped onto the window (folders
// too: their programs are blocked, as from a folder's entry), go to the
// worker exactly as Explorer's block does; the list reads the rules again
// when they change.
void BlockPrograms(ListWindow& list, std::vector<std::u16string> paths, bool folders) {
  if (paths.empty()) return;
  ElevateSelection(list.platform, list.shell, list.items, list.worker, list.own_path,
                   ShellDrop{u"block", std::move(paths), folders});
}

void ChooseAndBlock(ListWindow& list) {
  BlockPrograms(list,
                list.window.GetOpenFileNameW(Text(list.messages, IDS_DIALOG_BLOCK_TITLE),
                                             Text(list.messages, IDS_FILTER_PROGRAMS)),
                false);
}

void Command(ListWindow& list, WindowCommand command) {
  switch (command) {
    case WindowCommand::kRestore:
      Restore(list);
      break;
    case WindowCommand::kOpenLocation:
      OpenLocations(list);
      break;
    case WindowCommand::kSelectMissing:
      RemoveMissing(list);
      break;
    case WindowCommand::kAskRestore:
      AskRestore(list);
      break;
    case WindowCommand::kBlockProgram:
      ChooseAndBlock(list);
      break;
    case WindowCommand::kRefresh:
      StartReading(list);
      break;
    case WindowCommand::kCopy:
      Copy(list);
      break;
    case WindowCommand::kSelectAll:
      SelectAll(list);
      break;
    case WindowCommand::kProperties:
      ShowProperties(list);
      break;
  }
}

WindowTexts TextsOf(const Messages& messages) {
  WindowTexts texts;
  texts.title = Text(messages, IDS_TITLE);
  texts.filter_cue = Text(messages, IDS_FILTER_CUE);
  texts.list_label = Text(messages, IDS_WINDOW_LIST_LABEL);
  texts.columns = {Text(messages, IDS_COLUMN_PROGRAM), Text(messages, IDS_COLUMN_FOLDER),
                   Text(messages, IDS_COLUMN_STATE), Text(messages, IDS_COLUMN_DESCRIPTION)};
  texts.buttons = {Text(messages, IDS_BUTTON_RESTORE), Text(messages, IDS_BUTTON_OPEN_LOCATION),
                   Text(messages, IDS_BUTTON_SELECT_MISSING), Text(messages, IDS_BUTTON_REFRESH),
                   Text(messages, IDS_BUTTON_BLOCK)};
  texts.retry = Text(messages, IDS_BUTTON_RETRY);
  return texts;
}

}  // namespace

bool RunListWindow(const Platform& platform, const ShellPlatform& shell,
                   const WorkerPlatform& worker, const ItemPlatform& items,
                   const WindowPlatform& window, const RuleWalk& walk,
                   std::u16string_view own_path) {
  ListWindow list{platform, shell, worker, items, window, walk, std::u16string(own_path),
                  MessagesFor(shell), {}, {}, {}, {}, {}, {}, false, false, 0, false, true, {}, {},
                  false, {}, false, {}, {}, 0, 0};
  list.states = StateTextsOf(list.messages);
  list.ui_language = shell.GetUserDefaultUILanguage();
  list.checking = Text(list.messages, IDS_STATE_CHECKING);
  ListSource source;
  source.cell = [&list](std::size_t position, std::size_t column) -> std::u16string_view {
    if (position >= list.order.size() || column >= kColumnCount) return {};
    return list.cells[list.order[position]][column];
  };
  source.icon = [&list](std::size_t position) -> std::int32_t {
    return position < list.order.size() ? list.table.rows[list.order[position]].icon : -1;
  };
  source.find = [&list](std::u16string_view prefix, std::size_t start) {
    return FindByPrefix(list.platform, list.table.rows, list.order, prefix, start);
  };
  // The rules are read while the window is being made.
  LaunchReading(list, false);
  if (!window.CreateWindowExW(TextsOf(list.messages), source)) return false;
  window.SetSortMark(static_cast<std::size_t>(list.sort.column), list.sort.ascending);
  ShowReading(list);
  window.RegNotifyChangeKeyValue();
  for (;;) {
    WindowEvent event = window.GetMessageW();
    switch (event.kind) {
      case WindowEventKind::kClosed:
        return true;
      case WindowEventKind::kCommand:
        Command(list, event.command);
        break;
      case WindowEventKind::kColumnClick:
        if (event.column < kColumnCount) {
          list.sort = ClickedColumn(list.sort, static_cast<Column>(event.column));
          window.SetSortMark(event.column, list.sort.ascending);
          Reorder(list);
        }
        break;
      case WindowEventKind::kSelectionChanged:
        UpdateButtons(list);
        break;
      case WindowEventKind::kTask:
        if (event.task) event.task();
        break;
      case WindowEventKind::kProcessEnded:
        WorkerEnded(list, event.process);
        break;
      case WindowEventKind::kRulesChanged:
        RulesChanged(list);
        break;
      case WindowEventKind::kContextMenu:
        ShowMenu(list);
        break;
      case WindowEventKind::kDropped:
        BlockPrograms(list, std::move(event.paths), true);
        break;
      case WindowEventKind::kFilterChanged:
        list.filter = LowerWide(list.platform, event.text);
        Reorder(list);
        UpdateButtons(list);
        break;
    }
  }
}
