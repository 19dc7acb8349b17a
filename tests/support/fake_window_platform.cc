/*
 * Answers the calls of a window loop from a scripted state and records them, so a whole session
 * runs without a real window. The test fills state before the loop starts; NextEvent drains it,
 * posted tasks first, then the test's events, then the closing one. Rows past item_count and
 * commands without a button throw std::logic_error instead of being ignored. Answers come from
 * queues used front first, with a fixed reply once a queue is empty. ResetWindow belongs between
 * two tests, since the state and the message count outlive any one loop.
 */
#include "tests/support/fake_window_platform.h"

#include <algorithm>
#include <string_view>

#include <stdexcept>
#include <utility>

#include "tests/support/alloc_probe.h"

namespace {

FakeWindow state;

// A window loop that never ends would hang the test run instead of failing.
constexpr std::size_t kMostMessages = 100000;
std::size_t messages_given = 0;

bool Create(const WindowTexts& texts, const ListSource& source) {
  AllocProbePause pause;
  state.calls.emplace_back("CreateWindowExW");
  // A refused creation still shows in calls, but texts and source stay as they were.
  if (!state.create_succeeds) return false;
  state.created = true;
  state.texts = texts;
  state.source = source;
  return true;
}

WindowEvent NextEvent() {
  AllocProbePause pause;
  state.calls.emplace_back("GetMessageW");
  // The 100000th message is still handed out and the next call throws. The count runs from the
  // last ResetWindow, not from the start of a loop.
  if (++messages_given > kMostMessages) throw std::logic_error("the window loop does not end");
  WindowEvent event;
  if (!state.posted.empty()) {
    event.kind = WindowEventKind::kTask;
    // The task is only taken out here; the loop runs it after this call returns, so it can post
    // again without touching a queue in use.
    event.task = std::move(state.posted.front());
    state.posted.pop_front();
  } else if (!state.events.empty()) {
    event = std::move(state.events.front());
    state.events.pop_front();
  } else {
    // Only source is emptied: item_count and the selection keep their last values, so a test can
    // still check them after the loop.
    state.source = ListSource();  // the window is gone
  }
  return event;  // kClosed when nothing is left
}

void SetItemCount(std::size_t rows) {
  AllocProbePause pause;
  state.calls.emplace_back("SetItemCount");
  // With 4 rows the positions are 0 to 3, so a selection of {1, 4, 7} shrinks to {1} and a focus
  // on 4 is dropped. A larger count changes neither.
  state.item_count = rows;
  // As the list does: what is past the end is no longer selected.
  state.selected.erase(state.selected.lower_bound(rows), state.selected.end());
  if (state.focused && *state.focused >= rows) state.focused.reset();
}

void Redraw(const std::vector<std::size_t>& rows) {
  AllocProbePause pause;
  state.calls.emplace_back("RedrawItems");
  // Checked before anything is kept: a call that throws leaves its name in calls but no entry in
  // redrawn.
  for (const std::size_t row : rows) {
    if (row >= state.item_count) throw std::logic_error("a row past the list's end was drawn");
  }
  state.redrawn.push_back(rows);
}

void SetSortMark(std::size_t column, bool ascending) {
  AllocProbePause pause;
  state.calls.emplace_back("SetSortMark");
  state.sort_column = column;
  state.sort_ascending = ascending;
}

std::vector<std::size_t> GetSelected() {
  AllocProbePause pause;
  state.calls.emplace_back("GetSelectedRows");
  // Ascending and without duplicates, because selected is a set, whatever order SetSelected was
  // given.
  return std::vector<std::size_t>(state.selected.begin(), state.selected.end());
}

std::optional<std::size_t> GetFocused() {
  AllocProbePause pause;
  state.calls.emplace_back("GetFocusedRow");
  return state.focused;
}

void SetSelected(const std::vector<std::size_t>& rows, std::optional<std::size_t> focus) {
  AllocProbePause pause;
  state.calls.emplace_back("SetSelectedRows");
  // Replaces the whole selection. Rows are checked against item_count, so SetItemCount has to come
  // before the selection of rows it adds.
  state.selected.clear();
  for (const std::size_t row : rows) {
    if (row >= state.item_count) throw std::logic_error("a row past the list's end was selected");
    state.selected.insert(row);
  }
  // Without a focus the old one stays, even when its row is no longer selected.
  if (focus) {
    if (*focus >= state.item_count) throw std::logic_error("a row past the list's end was focused");
    state.focused = focus;
  }
}

void ShowNotice(const std::u16string& text, bool retry) {
  AllocProbePause pause;
  state.calls.emplace_back("ShowNotice");
  state.notice = text;
  // Retry counts only with a text: clearing the notice clears it too, even if retry is passed as
  // true.
  state.retry = !text.empty() && retry;
}

void SetWarning(const std::u16string& text) {
  AllocProbePause pause;
  state.calls.emplace_back("SetWarningText");
  state.warning = text;
}

void SetStatus(const std::u16string& text) {
  AllocProbePause pause;
  state.calls.emplace_back("SetStatusText");
  state.status = text;
  state.statuses.push_back(text);
}

void Enable(WindowCommand command, bool enabled) {
  AllocProbePause pause;
  state.calls.emplace_back("EnableButton");
  // The command's value is its index in enabled, so it must be checked before the write below.
  const auto button = static_cast<std::size_t>(command);
  if (button >= kWindowButtons) throw std::logic_error("a command without a button");
  state.enabled[button] = enabled;
}

bool Clipboard(const std::u16string& text) {
  AllocProbePause pause;
  state.calls.emplace_back("SetClipboardData");
  // A refused copy leaves the earlier text in clipboard.
  if (state.clipboard_takes) state.clipboard = text;
  return state.clipboard_takes;
}

std::int32_t Open(const std::u16string& folder, const std::vector<std::u16string>& files) {
  AllocProbePause pause;
  state.calls.emplace_back("SHOpenFolderAndSelectItems");
  state.opened.push_back(FakeOpenedFolder{folder, files});
  return state.open_result;
}

bool StartThread(std::function<void()> work) {
  {
    AllocProbePause pause;
    state.calls.emplace_back("CreateThread");
    // A refused thread is logged in calls but not counted in threads_started, and its work is
    // dropped.
    if (!state.threads_start) return false;
    ++state.threads_started;
    if (state.threads_wait) {
      state.waiting_threads.push_back(std::move(work));
      return true;
    }
  }
  // Outside the block, so pause has ended and the work does not run under it. The work finishes
  // before StartThread returns; tasks it posts still wait for the loop.
  work();
  return true;
}

void Post(std::function<void()> task) {
  AllocProbePause pause;
  state.calls.emplace_back("PostTask");
  (state.hold_posted ? state.held : state.posted).push_back(std::move(task));
}

void Watch(void* process) {
  AllocProbePause pause;
  state.calls.emplace_back("WatchProcess");
  state.watched.push_back(process);
}

// A letter as a person sorts it: case and a few accents aside.
char16_t Folded(char16_t unit) {
  static const std::u16string_view kAccented = u"àáâäåçèéêëìíîïñòóôöùúûüłß";
  static const std::u16string_view kPlain = u"aaaaaceeeeiiiinooooouuuuls";
  constexpr char16_t kCaseStep = u'a' - u'A';
  // Capitals are lowered first because kAccented holds only small letters: É becomes é, which the
  // lookup then finds. × lies among Latin-1's capitals without being a letter, and the step would
  // turn it into ÷.
  if ((unit >= u'A' && unit <= u'Z') || (unit >= u'À' && unit <= u'Þ' && unit != u'×')) {
    unit = static_cast<char16_t>(unit + kCaseStep);  // Latin-1's capitals too
  }
  const std::size_t at = kAccented.find(unit);
  return at == std::u16string_view::npos ? unit : kPlain[at];
}

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// The user's locale as a test knows it: folded letters, runs of digits by
// their value.
int CompareForPeople(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    // Runs are compared by value only when both sides stand at a digit; a digit against a letter
    // is compared as a character below.
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      std::size_t end_a = i;
      std::size_t end_b = j;
      while (end_a < a.size() && IsDigit(a[end_a])) ++end_a;
      while (end_b < b.size() && IsDigit(b[end_b])) ++end_b;
      const std::u16string_view run_a = a.substr(i, end_a - i);
      const std::u16string_view run_b = b.substr(j, end_b - j);
      // A run of zeros alone gives npos, which min turns into the run's length. Its value is then
      // empty, so "0" equals "00" and sorts before "1".
      const std::size_t zeros_a = std::min(run_a.find_first_not_of(u'0'), run_a.size());
      const std::size_t zeros_b = std::min(run_b.find_first_not_of(u'0'), run_b.size());
      const std::u16string_view value_a = run_a.substr(zeros_a);
      const std::u16string_view value_b = run_b.substr(zeros_b);
      // Without leading zeros the longer run is the larger number: "9" comes before "10". Equal
      // lengths compare digit by digit. Nothing is converted to an integer, so a long run cannot
      // overflow.
      if (value_a.size() != value_b.size()) return value_a.size() < value_b.size() ? -1 : 1;
      if (value_a != value_b) return value_a < value_b ? -1 : 1;
      i = end_a;
      j = end_b;
      continue;
    }
    const char16_t x = Folded(a[i++]);
    const char16_t y = Folded(b[j++]);
    if (x != y) return x < y ? -1 : 1;
  }
  // All compared so far was equal, so the text with something left goes last: "app" before "apps".
  // "file07" and "file7" both end here and give 0.
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

std::vector<std::u16string> ChooseFiles(const std::u16string& title,
                                        const std::u16string& filter_name) {
  AllocProbePause pause;
  state.calls.emplace_back("GetOpenFileNameW");
  state.dialog_titles.push_back(title + u"|" + filter_name);
  // No entry left means cancelled; an empty entry in the queue reads the same to the caller, which
  // lets a test cancel one dialog and fill the next.
  if (state.files_chosen.empty()) return {};
  std::vector<std::u16string> chosen = std::move(state.files_chosen.front());
  state.files_chosen.pop_front();
  return chosen;
}

std::int32_t FileIcon(const std::u16string& path) {
  AllocProbePause pause;
  // Recorded here only: icon lookups add nothing to calls, so they don't disturb a test that
  // compares the order of calls.
  state.icons_asked.push_back(path);
  const auto icon = state.icons.find(path);
  return icon == state.icons.end() ? -1 : icon->second;
}

std::vector<VersionTranslation> VersionTexts(const std::u16string& path) {
  AllocProbePause pause;
  state.calls.emplace_back("GetFileVersionInfoW");
  state.versions_asked.push_back(path);
  const auto version = state.versions.find(path);
  return version == state.versions.end() ? std::vector<VersionTranslation>() : version->second;
}

std::uint32_t BuildNumber() { return state.build_number; }

bool Ask(const std::u16string& text, BoxButtons buttons) {
  AllocProbePause pause;
  state.calls.emplace_back("MessageBoxW");
  // A box with only OK takes no entry from answers, so the queue lines up with questions alone.
  if (buttons == BoxButtons::kOk) {
    state.boxes.push_back(text);
    return false;
  }
  state.questions.push_back(text);
  if (state.answers.empty()) return false;
  const bool yes = state.answers.front();
  state.answers.pop_front();
  return yes;
}

std::optional<std::size_t> PopupMenu(const std::vector<MenuItem>& items) {
  AllocProbePause pause;
  state.calls.emplace_back("TrackPopupMenu");
  state.menus.push_back(items);
  if (state.menu_choices.empty()) return std::nullopt;
  // A queued nullopt closes this menu without a choice while leaving later entries for later
  // menus.
  const std::optional<std::size_t> chosen = state.menu_choices.front();
  state.menu_choices.pop_front();
  return chosen;
}

bool WatchRules() {
  AllocProbePause pause;
  state.calls.emplace_back("RegNotifyChangeKeyValue");
  return state.rules_watchable;
}

}  // namespace

// The reference stays good across ResetWindow, which assigns into the same object.
FakeWindow& Window() { return state; }

WindowEvent ContextMenuEvent() {
  WindowEvent event;
  event.kind = WindowEventKind::kContextMenu;
  return event;
}

WindowEvent RulesChangedEvent() {
  WindowEvent event;
  event.kind = WindowEventKind::kRulesChanged;
  return event;
}

void ResetWindow() {
  state = FakeWindow();
  // Kept outside FakeWindow, so it needs its own reset; otherwise the messages of many tests would
  // add up to the limit.
  messages_given = 0;
}

const WindowPlatform& FakeWindowPlatform() {
  // Filled by position, in the order of WindowPlatform's members. SetStatus and SetWarning have
  // the same signature, so swapping them would still compile.
  static const WindowPlatform platform{
      Create,  NextEvent, SetItemCount, Redraw, SetSortMark, GetSelected, GetFocused, SetSelected,
      ShowNotice, SetStatus, SetWarning, Enable, ChooseFiles, FileIcon, VersionTexts, BuildNumber, Ask, PopupMenu, Clipboard, Open, CompareForPeople, StartThread,
      Post, Watch, WatchRules};
  return platform;
}

void RunWaitingThreads() {
  // Moved out first, because work may start another thread and add to waiting_threads during the
  // loop. Such a thread waits for the next call.
  std::vector<std::function<void()>> waiting = std::move(state.waiting_threads);
  state.waiting_threads.clear();
  for (const std::function<void()>& work : waiting) work();
}

void ReleaseHeld(std::size_t count) {
  // Holding ends even with a count of 0. With A, B and C held, ReleaseHeld(2) posts A and B; C
  // stays in held until another call, and tasks posted meanwhile go ahead of it.
  state.hold_posted = false;
  for (; count > 0 && !state.held.empty(); --count) {
    state.posted.push_back(std::move(state.held.front()));
    state.held.pop_front();
  }
}

void RunPostedTasks() {
  while (!state.posted.empty()) {
    // Taken out before it runs, since the task may post more; those run in this same loop. These
    // tasks don't count towards the message limit.
    std::function<void()> task = std::move(state.posted.front());
    state.posted.pop_front();
    task();
  }
}

// The columns ShownRows reads: all but the description, the last.
constexpr std::size_t kRowColumns = kWindowColumns - 1;

std::vector<std::vector<std::u16string>> ShownRows() {
  std::vector<std::vector<std::u16string>> rows;
  for (std::size_t row = 0; row < state.item_count; ++row) {
    std::vector<std::u16string> cells;
    for (std::size_t column = 0; column < kRowColumns; ++column) {
      cells.emplace_back(state.source.cell(row, column));
    }
    rows.push_back(cells);
  }
  return rows;
}

std::vector<std::u16string> ShownDescriptions() {
  std::vector<std::u16string> descriptions;
  for (std::size_t row = 0; row < state.item_count; ++row) {
    // kRowColumns, the number of cells ShownRows reads, is also the index of the last column.
    descriptions.emplace_back(state.source.cell(row, kRowColumns));
  }
  return descriptions;
}

WindowEvent CommandEvent(WindowCommand command) {
  WindowEvent event;
  event.kind = WindowEventKind::kCommand;
  event.command = command;
  return event;
}

WindowEvent ColumnClickEvent(std::size_t column) {
  WindowEvent event;
  event.kind = WindowEventKind::kColumnClick;
  event.column = column;
  return event;
}

WindowEvent ProcessEndedEvent(void* process) {
  WindowEvent event;
  event.kind = WindowEventKind::kProcessEnded;
  event.process = process;
  return event;
}

WindowEvent TaskEvent(std::function<void()> task) {
  WindowEvent event;
  event.kind = WindowEventKind::kTask;
  event.task = std::move(task);
  return event;
}

WindowEvent SnapshotEvent() {
  // The lambda reads state when the loop runs it, not when the event is made, so its place in
  // events decides which moment is kept.
  return TaskEvent([]() {
    state.snapshots.push_back(ShownRows());
    state.selections.push_back(state.selected);
  });
}
