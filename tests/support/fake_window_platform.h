// A stand-in for the companion's window (platform/window_platform.h): it
// keeps what the window would show and hands the test's events to the
// window's loop.
//
// FakeWindowPlatform() is a table whose entries act on the one FakeWindow
// state returned by Window(); ResetWindow() puts it back to a window that
// can be made, with nothing selected and no events: its GetMessageW then
// answers kClosed. A thread runs its work at once, inside CreateThread,
// unless threads_wait is set: then it runs when a test's kTask event calls
// RunWaitingThreads(). Posted tasks come before the test's events.
#ifndef VANTOREL_TESTS_SUPPORT_FAKE_WINDOW_PLATFORM_H_
#define VANTOREL_TESTS_SUPPORT_FAKE_WINDOW_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/window_platform.h"

struct FakeOpenedFolder {
  std::u16string folder;
  std::vector<std::u16string> files;
};

struct FakeWindow {
  // What the machine answers.
  bool create_succeeds = true;
  bool threads_start = true;
  bool threads_wait = false;
  bool clipboard_takes = true;
  std::int32_t open_result = 0;  // SHOpenFolderAndSelectItems's HRESULT
  std::deque<WindowEvent> events;  // GetMessageW's answers after the posted tasks

  // What the window shows.
  bool created = false;
  WindowTexts texts;
  ListSource source;
  std::size_t item_count = 0;
  std::vector<std::vector<std::size_t>> redrawn;  // each RedrawItems's positions
  std::set<std::size_t> selected;
  std::optional<std::size_t> focused;
  std::u16string notice;  // empty: the list is shown
  bool retry = false;     // Retry is shown under the notice (and has the focus)
  std::u16string status;
  std::u16string warning;  // the line above the list; empty: hidden
  bool enabled[kWindowButtons] = {true, true, true, true, true};
  std::size_t sort_column = 0;
  bool sort_ascending = true;
  std::u16string clipboard;

  // What the window was asked to do, in order.
  std::vector<std::string> calls;
  std::vector<std::u16string> statuses;  // every status text set
  std::vector<FakeOpenedFolder> opened;
  std::vector<void*> watched;
  std::size_t threads_started = 0;
  std::vector<std::function<void()>> waiting_threads;
  std::deque<std::function<void()>> posted;
  // While set, posted tasks wait in held (as a reading thread's do while it
  // goes on) until ReleaseHeld.
  bool hold_posted = false;
  bool rules_watchable = true;  // what RegNotifyChangeKeyValue answers
  std::deque<std::optional<std::size_t>> menu_choices;  // each menu's choice in turn; none after
  std::vector<std::vector<MenuItem>> menus;             // each menu shown
  std::uint32_t build_number = 19045;  // Windows 10 22H2
  std::map<std::u16string, std::int32_t> icons;  // each file's icon; -1 for any other
  std::vector<std::u16string> icons_asked;       // each SHGetFileInfoW's path
  // Each file's version translations; none for any other.
  std::map<std::u16string, std::vector<VersionTranslation>> versions;
  std::vector<std::u16string> versions_asked;  // each GetFileVersionInfoW's path
  std::deque<bool> answers;              // each question's answer in turn; No after
  std::deque<std::vector<std::u16string>> files_chosen;  // each file dialog's in turn; cancelled after
  std::vector<std::u16string> dialog_titles;  // "<title>|<filter name>" of each dialog
  std::vector<std::u16string> questions;  // each question asked
  std::vector<std::u16string> boxes;      // each box with OK shown
  std::deque<std::function<void()>> held;
  // ShownRows() at each SnapshotEvent, with the selection then.
  std::vector<std::vector<std::vector<std::u16string>>> snapshots;
  std::vector<std::set<std::size_t>> selections;
};

FakeWindow& Window();
void ResetWindow();
const WindowPlatform& FakeWindowPlatform();

// The waiting threads' work, run now (for threads_wait).
void RunWaitingThreads();

// The first count of the held tasks (all: count past their number), to be
// run as posted ones; posting goes on as usual from then on.
void ReleaseHeld(std::size_t count);

// The posted tasks, run now and until none is left, as the window's loop
// would run them while a thread goes on (from a thread's work run by
// RunWaitingThreads).
void RunPostedTasks();

// The list as a reader of the screen sees it: each row's program, folder
// and state cells, asked of the window's ListSource, rows in the list's
// order; and each row's description cell. Only while the window is open
// (from a task): once closed, it has no source.
std::vector<std::vector<std::u16string>> ShownRows();
std::vector<std::u16string> ShownDescriptions();

// Events for the test's queue.
WindowEvent CommandEvent(WindowCommand command);
WindowEvent ColumnClickEvent(std::size_t column);
WindowEvent ProcessEndedEvent(void* process);
WindowEvent TaskEvent(std::function<void()> task);
// A task that keeps ShownRows() and the selection in snapshots.
WindowEvent SnapshotEvent();
// The list's menu asked for.
WindowEvent ContextMenuEvent();
// The firewall's rules changed, as the watched key tells.
WindowEvent RulesChangedEvent();

#endif  // VANTOREL_TESTS_SUPPORT_FAKE_WINDOW_PLATFORM_H_
