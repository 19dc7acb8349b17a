// The operations through which the companion's window (VantorelShell.exe
// started without arguments) reaches Windows: one top-level window with a
// report-view list in virtual mode, its label, buttons and lines, the
// clipboard, Explorer, a thread of its own and the processes it waits for.
//
// As in the other tables, each entry keeps the name of the Windows function
// it stands for and promises only what the window needs of it. How the
// window looks and is laid out, its keys and its scale on each monitor
// (per-monitor DPI) are the Windows side's own.
#ifndef VANTOREL_PLATFORM_WINDOW_PLATFORM_H_
#define VANTOREL_PLATFORM_WINDOW_PLATFORM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One translation of a file's version resource: its language (a LANGID),
// its code page, and its FileDescription.
struct VersionTranslation {
  std::uint16_t language = 0;
  std::uint16_t code_page = 0;
  std::u16string description;
};

// The commands the window's buttons and keys give.
enum class WindowCommand : std::uint8_t {
  kRestore,        // its button
  kOpenLocation,   // its button; Enter in the list
  kSelectMissing,  // its button
  kRefresh,        // its button; F5
  kBlockProgram,   // its button: programs chosen in the file dialog
  kCopy,           // Ctrl+C
  kSelectAll,      // Ctrl+A
  kAskRestore,     // Delete in the list: Restore, once the user says yes
  kProperties,     // Alt+Enter: the selected row's rules, in a box
};
// The first five commands have a button each, in that order.
constexpr std::size_t kWindowButtons = 5;
constexpr std::size_t kWindowColumns = 4;

// The window's texts beside its rows; an & marks an access key.
struct WindowTexts {
  std::u16string title;
  std::u16string filter_cue;  // what the empty filter box says it is for
  std::u16string list_label;  // what the list is called, also by a screen reader
  std::array<std::u16string, kWindowColumns> columns;
  std::array<std::u16string, kWindowButtons> buttons;
  std::u16string retry;  // the button under a notice that the rules could not be read
};

// What the list asks while it is shown: the text of a cell by its row's
// position and its column; and, as the user types, the position of the
// first row from start on (then from the top) whose first column begins
// with prefix.
struct ListSource {
  std::function<std::u16string_view(std::size_t row, std::size_t column)> cell;
  // The row's icon: its place in the system's small image list, or -1.
  std::function<std::int32_t(std::size_t row)> icon;
  std::function<std::optional<std::size_t>(std::u16string_view prefix, std::size_t start)> find;
};

enum class WindowEventKind : std::uint8_t {
  kClosed,            // the user closed the window; it is gone
  kCommand,           // command was given
  kColumnClick,       // the header of column was clicked
  kSelectionChanged,  // the list's selection changed (once for changes in a row)
  kTask,              // task, given to PostTask, is to run on the window's thread
  kProcessEnded,      // process, given to WatchProcess, has ended
  kRulesChanged,      // the firewall's rules changed since RegNotifyChangeKeyValue
  kContextMenu,       // the list's menu was asked for (right click, Shift+F10, the menu key)
  kDropped,           // files were dropped onto the window: paths
  kFilterChanged,     // the filter box's text changed: text
};

// The buttons of a box the window owns.
enum class BoxButtons : std::uint8_t {
  kYesNo,  // a question (its icon), No the default
  kOk,     // words to read (the information icon)
};

// An entry of a menu; an & marks its access key.
struct MenuItem {
  std::u16string text;
  bool enabled = true;
};

struct WindowEvent {
  WindowEventKind kind = WindowEventKind::kClosed;
  WindowCommand command = WindowCommand::kRefresh;
  std::size_t column = 0;
  std::function<void()> task;
  void* process = nullptr;
  std::vector<std::u16string> paths;
  std::u16string text;
};

struct WindowPlatform {
  // Makes and shows the window: titled texts.title, the list's label with
  // a filter box beside it (first in the Tab order), a warning line (hidden
  // while it has no text), the list (report view, virtual, several rows
  // selectable, sortable headers), a notice that takes the list's place
  // when shown (with Retry, next in the Tab order), a status line and the
  // buttons. Cells and finds are asked of source while GetMessageW runs.
  // False when the window cannot be made.
  bool (*CreateWindowExW)(const WindowTexts& texts, const ListSource& source);
  // Waits for the window's next event, dispatching its messages meanwhile.
  WindowEvent (*GetMessageW)();

  // The list has rows rows, all shown anew (LVM_SETITEMCOUNT).
  void (*SetItemCount)(std::size_t rows);
  // LVM_REDRAWITEMS: the rows at these positions are drawn anew, where they
  // are in view (the others cost nothing).
  void (*RedrawItems)(const std::vector<std::size_t>& rows);
  // The header marks column as sorted, ascending or descending.
  void (*SetSortMark)(std::size_t column, bool ascending);
  // The positions of the selected rows, ascending.
  std::vector<std::size_t> (*GetSelectedRows)();
  // The row that has the focus, if any.
  std::optional<std::size_t> (*GetFocusedRow)();
  // Selects exactly rows; focus, when given, gets the focus and is scrolled
  // into view.
  void (*SetSelectedRows)(const std::vector<std::size_t>& rows, std::optional<std::size_t> focus);
  // Shows text in the list's place, the list hidden: in the list's area,
  // drawn as the list's (its edge and colours), the text centred at its
  // top. With retry, a Retry button under the text (texts.retry), which
  // gets the focus; pressing it, or Enter on it, gives kRefresh. An empty
  // text shows the list again, Retry hidden.
  void (*ShowNotice)(const std::u16string& text, bool retry);
  void (*SetStatusText)(const std::u16string& text);
  // The line between the list's label and the list that says why the
  // rules may have no effect; an empty text hides it.
  void (*SetWarningText)(const std::u16string& text);
  // Enables or disables the button of command (one of the first
  // kWindowButtons); a button that had the focus hands it to the list.
  void (*EnableButton)(WindowCommand command, bool enabled);

  // IFileOpenDialog, owned by the window, titled title, for existing files
  // of the type filter_name (programs and shortcuts), several at once: the
  // files chosen (a shortcut's target, as the dialog gives it), none when
  // it was cancelled or could not be shown.
  std::vector<std::u16string> (*GetOpenFileNameW)(const std::u16string& title,
                                                  const std::u16string& filter_name);

  // SHGetFileInfoW (SHGFI_SYSICONINDEX, small): the place of the file's
  // icon in the system's small image list, which the list shows from the
  // first icon found; -1 when it has none. On the window's thread.
  std::int32_t (*SHGetFileInfoW)(const std::u16string& path);

  // GetFileVersionInfoSizeW, GetFileVersionInfoW and VerQueryValueW: each
  // translation the file's version resource lists in
  // \VarFileInfo\Translation, in its order, with the FileDescription of
  // that translation's StringFileInfo block (empty where it has none); none
  // when the file has no version resource or cannot be read.
  std::vector<VersionTranslation> (*GetFileVersionInfoW)(const std::u16string& path);

  // RtlGetVersion: the build number of the Windows running (22000 and
  // later: Windows 11, whose first Explorer menu hides the classic entries
  // under "Show more options").
  std::uint32_t (*RtlGetVersion)();

  // A box owned by the window, titled as it is: a question with Yes and No
  // (No the default), true for Yes; or words to read, with OK, false.
  bool (*MessageBoxW)(const std::u16string& text, BoxButtons buttons);

  // TrackPopupMenu: shows items as a menu where the last kContextMenu was
  // asked for (at the pointer, or by the focused row from the keyboard) and
  // returns the position of the one chosen; nothing when none was.
  std::optional<std::size_t> (*TrackPopupMenu)(const std::vector<MenuItem>& items);

  // The clipboard holds text (CF_UNICODETEXT) and nothing else; false when
  // it could not be set.
  bool (*SetClipboardData)(const std::u16string& text);
  // An Explorer window of folder with files (full paths in it) selected;
  // with no files, folder's parent with folder selected. An HRESULT.
  std::int32_t (*SHOpenFolderAndSelectItems)(const std::u16string& folder,
                                            const std::vector<std::u16string>& files);

  // CompareStringEx in the user's locale, for people: letter case aside,
  // digits as numbers ("app2" before "app10"); below 0, 0 or above 0 as a
  // sorts before, with or after b.
  int (*CompareStringEx)(std::u16string_view a, std::u16string_view b);

  // Runs work on a thread of its own; false when no thread can be started.
  bool (*CreateThread)(std::function<void()> work);
  // From any thread: GetMessageW hands task back in a kTask event, in the
  // order they were posted.
  void (*PostTask)(std::function<void()> task);
  // GetMessageW reports a kProcessEnded event once process has ended; the
  // handle stays the caller's to close.
  void (*WatchProcess)(void* process);
  // GetMessageW reports one kRulesChanged event at the next change to the
  // firewall's local rules, whoever made it: to the key Windows keeps them
  // in (FirewallRules under HKLM's
  // SYSTEM\CurrentControlSet\Services\SharedAccess\Parameters\FirewallPolicy)
  // or anything under it. Asked again for each further one. False when the
  // key cannot be watched.
  bool (*RegNotifyChangeKeyValue)();
};

#endif  // VANTOREL_PLATFORM_WINDOW_PLATFORM_H_
