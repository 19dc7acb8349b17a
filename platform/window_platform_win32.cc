#include "platform/window_platform_win32.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "platform/export_win32.h"
#include "platform/wide_win32.h"
#include "platform/window_scale_win32.h"

namespace {

// The window's class; one window per process.
const wchar_t kClassName[] = L"Vantorel.ProgramsWindow";

// Control IDs (none is IDOK or IDCANCEL, which the dialog keys send: Enter
// and Esc).
constexpr int kLabelId = 100;
constexpr int kListId = 101;
constexpr int kNoticeId = 102;
constexpr int kStatusId = 103;
constexpr int kWarningId = 104;
constexpr int kFilterId = 105;
constexpr int kRetryId = 106;  // under the notice that the rules could not be read
constexpr int kFirstButtonId = 110;  // one for each of the first kWindowButtons commands
// The keys' commands.
constexpr WORD kRefreshKey = 120;
constexpr WORD kSelectAllKey = 121;
constexpr WORD kCopyKey = 122;
constexpr WORD kDeleteKey = 123;
constexpr WORD kPropertiesKey = 124;
constexpr WORD kFromAccelerator = 1;  // WM_COMMAND's notification code for a key

constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED (Windows 8.1)

// The layout, in 1/96 inch (Windows' own spacing for dialogs).
constexpr int kMargin = 11;
constexpr int kGap = 7;
constexpr int kLabelGap = 4;
constexpr int kButtonHeight = 23;
constexpr int kButtonMinWidth = 75;
constexpr int kButtonPadding = 12;  // each side of a button's text
constexpr int kListMinHeight = 80;
constexpr int kClientWidth = 900;
constexpr int kClientHeight = 460;
constexpr int kColumnWidths[kWindowColumns] = {170, 280, 270, 190};
constexpr int kLeastFolderWidth = 100;
constexpr int kFilterPadding = 3;  // around the filter box's text, at 96 DPI
constexpr int kNoticePadding = 11;  // around the notice's text, inside the list's area

constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr std::size_t kMostWatched = MAXIMUM_WAIT_OBJECTS - 1;  // beside the tasks' event
constexpr int kClipboardTries = 10;
constexpr DWORD kClipboardRetryMs = 20;

// What other threads hand to the window's thread. Made once and never
// freed: a thread may still post while the process ends.
struct TaskQueue {
  CRITICAL_SECTION lock;
  HANDLE ready;  // set when a task is queued
  std::deque<std::function<void()>> tasks;
};

TaskQueue& Tasks() {
  static TaskQueue* const queue = []() {
    auto* made = new TaskQueue;  // lives as long as the process
    ::InitializeCriticalSection(&made->lock);
    made->ready = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    return made;
  }();
  return *queue;
}

struct WindowState {
  HWND window = nullptr;
  HWND label = nullptr;
  HWND list = nullptr;
  HWND notice = nullptr;
  HWND status = nullptr;
  HWND warning = nullptr;  // between the label and the list; hidden while it has no text
  HWND filter = nullptr;   // the filter box, on the label's line
  HWND retry = nullptr;    // under the notice's text while the rules cannot be read
  HWND buttons[kWindowButtons] = {};
  HFONT font = nullptr;
  int line_height = 0;  // of the font, in pixels
  UINT dpi = kBaseDpi;
  HACCEL keys = nullptr;
  ListSource source;
  std::deque<WindowEvent> events;  // from the window procedure, for GetMessageW
  bool closed = false;
  std::vector<HANDLE> watched;
  HKEY rules_key = nullptr;         // the firewall's local rules, opened to be watched
  HANDLE rules_changed = nullptr;   // set at their next change once asked for
  bool rules_watched = false;       // a change is asked for and not yet reported
  POINT menu_at{};                  // where the last menu was asked for, on the screen
  HWND focus_before = nullptr;      // what had the focus when the window lost it
  HMODULE controls = nullptr;       // the common controls, loaded when the window is made
  bool shell_images = false;        // the list draws from the system's image list
};

// The one window's state (a function's, so that making it cannot throw
// before the program starts).
WindowState& Current() {
  static WindowState state;
  return state;
}

void Push(WindowEvent event) { Current().events.push_back(std::move(event)); }

void PushCommand(WindowCommand command) {
  WindowEvent event;
  event.kind = WindowEventKind::kCommand;
  event.command = command;
  Push(std::move(event));
}

// Many changes of the selection in a row are one event.
void PushSelectionChanged() {
  if (!Current().events.empty() && Current().events.back().kind == WindowEventKind::kSelectionChanged) {
    return;
  }
  WindowEvent event;
  event.kind = WindowEventKind::kSelectionChanged;
  Push(std::move(event));
}

std::wstring TextOf(HWND control) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(control, text.data(),
                                                        static_cast<int>(text.size()))));
  return text;
}

// A label's text as shown: "&&" is "&", a single "&" marks the access key.
std::wstring WithoutAccessKey(const std::wstring& text) {
  std::wstring shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown.push_back(text[i]);
  }
  return shown;
}

int TextWidth(const std::wstring& text) {
  const HDC dc = ::GetDC(Current().window);
  const HGDIOBJ old = ::SelectObject(dc, Current().font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(Current().window, dc);
  return size.cx;
}

int ButtonWidthOf(HWND button) {
  return std::max(Scaled(kButtonMinWidth, Current().dpi),
                  TextWidth(WithoutAccessKey(TextOf(button))) +
                      2 * Scaled(kButtonPadding, Current().dpi));
}

int ButtonWidth(std::size_t button) { return ButtonWidthOf(Current().buttons[button]); }

int ButtonHeight() {
  return std::max(Scaled(kButtonHeight, Current().dpi), Current().line_height + Scaled(kGap, Current().dpi));
}

// The smallest client area that shows every button and a few rows.
SIZE MinimumClient() {
  const int margin = Scaled(kMargin, Current().dpi);
  const int gap = Scaled(kGap, Current().dpi);
  int width = 2 * margin;
  for (std::size_t button = 0; button < kWindowButtons; ++button) {
    width += ButtonWidth(button) + (button > 0 ? gap : 0);
  }
  const int height = 2 * margin + Current().line_height + Scaled(kLabelGap, Current().dpi) +
                     Scaled(kListMinHeight, Current().dpi) + gap + Current().line_height + gap +
                     ButtonHeight();
  return SIZE{width, height};
}

void ApplyFont() {
  const HFONT old = Current().font;
  Current().font = MessageFontFor(Current().dpi);
  const HDC dc = ::GetDC(Current().window);
  const HGDIOBJ previous = ::SelectObject(dc, Current().font);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  ::SelectObject(dc, previous);
  ::ReleaseDC(Current().window, dc);
  Current().line_height = metrics.tmHeight;
  for (HWND control : {Current().label, Current().list, Current().notice, Current().status,
                       Current().warning, Current().filter, Current().retry}) {
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Current().font), TRUE);
  }
  for (HWND button : Current().buttons) {
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(Current().font), TRUE);
  }
  if (old != nullptr) ::DeleteObject(old);
}

// The height the control's text takes in the window's font, wrapped to
// width; a line at least.
int TextHeight(HWND control, int width) {
  const std::wstring text = TextOf(control);
  RECT bounds{0, 0, width, 0};
  const HDC dc = ::GetDC(control);
  const HGDIOBJ previous = ::SelectObject(dc, Current().font);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(dc, previous);
  ::ReleaseDC(control, dc);
  return std::max(static_cast<int>(bounds.bottom), Current().line_height);
}

// The height the warning line's text takes, wrapped to width; 0 while it is
// hidden.
int WarningHeight(int width) {
  if (Current().warning == nullptr || ::IsWindowVisible(Current().warning) == FALSE) return 0;
  return TextHeight(Current().warning, width);
}

// Where the notice's text stands within its client area: at the top, a
// margin from each edge.
RECT NoticeTextArea(RECT client) {
  const int padding = Scaled(kNoticePadding, Current().dpi);
  ::InflateRect(&client, -padding, -padding);
  return client;
}

// Retry stands under the notice's text, in the middle of the list's area.
void PlaceRetry() {
  if (Current().notice == nullptr || Current().retry == nullptr) return;
  RECT area{};
  ::GetClientRect(Current().notice, &area);
  const RECT text = NoticeTextArea(area);
  const int text_width = std::max(0, static_cast<int>(text.right - text.left));
  const int below =
      text.top + TextHeight(Current().notice, text_width) + Scaled(kGap, Current().dpi);
  const int width = ButtonWidthOf(Current().retry);
  POINT at{(area.left + area.right - width) / 2, below};
  ::MapWindowPoints(Current().notice, Current().window, &at, 1);
  ::SetWindowPos(Current().retry, nullptr, at.x, at.y, width, ButtonHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// The notice, drawn as the list's area is (the list's own colours), its
// text centred at the top.
void DrawNotice(const DRAWITEMSTRUCT* item) {
  ::FillRect(item->hDC, &item->rcItem, ::GetSysColorBrush(COLOR_WINDOW));
  const std::wstring text = TextOf(Current().notice);
  RECT area = NoticeTextArea(item->rcItem);
  const HGDIOBJ previous = ::SelectObject(item->hDC, Current().font);
  ::SetBkMode(item->hDC, TRANSPARENT);
  ::SetTextColor(item->hDC, ::GetSysColor(COLOR_WINDOWTEXT));
  ::DrawTextW(item->hDC, text.c_str(), static_cast<int>(text.size()), &area,
              DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
  ::SelectObject(item->hDC, previous);
}

// The folder column takes the list's width the others leave (never less
// than kLeastFolderWidth), so that no folder is cut off beside empty space
// and no horizontal scroll bar comes for a few pixels.
void FitColumns() {
  if (Current().list == nullptr) return;
  RECT area{};
  ::GetClientRect(Current().list, &area);
  const auto width = [](int column) {
    return static_cast<int>(::SendMessageW(Current().list, LVM_GETCOLUMNWIDTH, column, 0));
  };
  constexpr int kFolder = 1;
  int rest = static_cast<int>(area.right);
  for (int column = 0; column < static_cast<int>(kWindowColumns); ++column) {
    if (column != kFolder) rest -= width(column);
  }
  const int least = Scaled(kLeastFolderWidth, Current().dpi);
  if (rest != width(kFolder)) {
    ::SendMessageW(Current().list, LVM_SETCOLUMNWIDTH, kFolder, std::max(rest, least));
  }
}

// Label on top, the warning line when it has text, the list (or the notice
// in its place, Retry under its text) below them, the status line, and the
// buttons in a row at the bottom.
void Layout() {
  if (Current().list == nullptr) return;
  RECT client{};
  ::GetClientRect(Current().window, &client);
  const int margin = Scaled(kMargin, Current().dpi);
  const int gap = Scaled(kGap, Current().dpi);
  const int width = std::max(0, static_cast<int>(client.right) - 2 * margin);
  const int button_height = ButtonHeight();
  const int buttons_top = client.bottom - margin - button_height;
  const int status_top = buttons_top - gap - Current().line_height;
  const int warning_top = margin + Current().line_height + Scaled(kLabelGap, Current().dpi);
  const int warning_height = WarningHeight(width);
  const int list_top = warning_height > 0 ? warning_top + warning_height + gap : warning_top;
  const int list_height = std::max(0, status_top - gap - list_top);
  constexpr int kPlacedBesideButtons = 6;  // label, filter, warning, list, notice, status
  HDWP positions = ::BeginDeferWindowPos(kPlacedBesideButtons + kWindowButtons);
  const auto place = [&positions](HWND control, int x, int y, int w, int h) {
    if (positions != nullptr) {
      positions = ::DeferWindowPos(positions, control, nullptr, x, y, w, h,
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  };
  // The filter box at the label line's end, a third of the width.
  constexpr int kFilterShare = 3;
  const int filter_width = width / kFilterShare;
  const int filter_height = Current().line_height + 2 * Scaled(kFilterPadding, Current().dpi);
  place(Current().label, margin, margin, width - filter_width - gap, Current().line_height);
  place(Current().filter, margin + width - filter_width, margin - Scaled(kFilterPadding, Current().dpi),
        filter_width, filter_height);
  place(Current().warning, margin, warning_top, width, warning_height);
  place(Current().list, margin, list_top, width, list_height);
  place(Current().notice, margin, list_top, width, list_height);
  place(Current().status, margin, status_top, width, Current().line_height);
  int x = margin;
  for (std::size_t button = 0; button < kWindowButtons; ++button) {
    const int button_width = ButtonWidth(button);
    place(Current().buttons[button], x, buttons_top, button_width, button_height);
    x += button_width + gap;
  }
  if (positions != nullptr) ::EndDeferWindowPos(positions);
  PlaceRetry();
  FitColumns();
}

// Windows moved the window to a monitor of another scale: new font, columns
// scaled alike, and the size Windows suggests.
void ChangeScale(UINT dpi, const RECT* suggested) {
  const UINT old = Current().dpi;
  Current().dpi = dpi;
  ApplyFont();
  for (std::size_t column = 0; column < kWindowColumns; ++column) {
    const int width = static_cast<int>(::SendMessageW(Current().list, LVM_GETCOLUMNWIDTH, column, 0));
    ::SendMessageW(Current().list, LVM_SETCOLUMNWIDTH, column,
                   ::MulDiv(width, static_cast<int>(dpi), static_cast<int>(old)));
  }
  ::SetWindowPos(Current().window, nullptr, suggested->left, suggested->top,
                 suggested->right - suggested->left, suggested->bottom - suggested->top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

// Enter (which the dialog keys send as IDOK) acts on what has the focus.
void OnEnter() {
  const HWND focus = ::GetFocus();
  if (focus == Current().list) {
    PushCommand(WindowCommand::kOpenLocation);
    return;
  }
  if (focus == Current().retry) {
    PushCommand(WindowCommand::kRefresh);
    return;
  }
  for (std::size_t button = 0; button < kWindowButtons; ++button) {
    if (focus == Current().buttons[button] && ::IsWindowEnabled(focus) != FALSE) {
      PushCommand(static_cast<WindowCommand>(button));
    }
  }
}

void OnCommand(WORD id, WORD code) {
  if (code == kFromAccelerator) {
    switch (id) {
      case kRefreshKey:
        PushCommand(WindowCommand::kRefresh);
        break;
      case kSelectAllKey:
        PushCommand(WindowCommand::kSelectAll);
        break;
      case kCopyKey:
        PushCommand(WindowCommand::kCopy);
        break;
      case kDeleteKey:  // in the list only
        if (::GetFocus() == Current().list) PushCommand(WindowCommand::kAskRestore);
        break;
      case kPropertiesKey:
        PushCommand(WindowCommand::kProperties);
        break;
      default:
        break;
    }
    return;
  }
  if (id == kFilterId && code == EN_CHANGE) {
    WindowEvent event;
    event.kind = WindowEventKind::kFilterChanged;
    const int length = ::GetWindowTextLengthW(Current().filter);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    ::GetWindowTextW(Current().filter, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    event.text.assign(reinterpret_cast<const char16_t*>(text.c_str()), text.size());
    Push(std::move(event));
    return;
  }
  if (id == IDOK) {
    OnEnter();
    return;
  }
  if (id == IDCANCEL) {  // Esc, which the dialog keys send as IDCANCEL
    ::PostMessageW(Current().window, WM_CLOSE, 0, 0);
    return;
  }
  if (code == BN_CLICKED && id == kRetryId) {
    PushCommand(WindowCommand::kRefresh);  // reads again, as F5 does
    return;
  }
  if (code == BN_CLICKED && id >= kFirstButtonId && id < kFirstButtonId + kWindowButtons) {
    PushCommand(static_cast<WindowCommand>(id - kFirstButtonId));
  }
}

void CopyCell(NMLVDISPINFOW* info) {
  LVITEMW& item = info->item;
  if ((item.mask & LVIF_IMAGE) != 0) {
    item.iImage = item.iItem >= 0 && item.iSubItem == 0 && Current().source.icon
                      ? Current().source.icon(static_cast<std::size_t>(item.iItem))
                      : -1;
  }
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
  std::u16string_view text;
  if (item.iItem >= 0 && item.iSubItem >= 0 && Current().source.cell) {
    text = Current().source.cell(static_cast<std::size_t>(item.iItem),
                             static_cast<std::size_t>(item.iSubItem));
  }
  const std::size_t length =
      std::min(text.size(), static_cast<std::size_t>(item.cchTextMax) - 1);
  std::copy_n(text.data(), length, reinterpret_cast<char16_t*>(item.pszText));
  item.pszText[length] = L'\0';
}

LRESULT FindItem(const NMLVFINDITEMW* find) {
  if ((find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 || find->lvfi.psz == nullptr ||
      !Current().source.find) {
    return -1;
  }
  const std::u16string_view prefix(reinterpret_cast<const char16_t*>(find->lvfi.psz));
  const std::optional<std::size_t> found =
      Current().source.find(prefix, find->iStart > 0 ? static_cast<std::size_t>(find->iStart) : 0);
  return found ? static_cast<LRESULT>(*found) : -1;
}

// A row's tip: each of its cells on a line of its own, the folder and the
// state whole however narrow their columns are.
void RowTip(NMLVGETINFOTIPW* tip) {
  if (tip->pszText == nullptr || tip->cchTextMax <= 0 || tip->iItem < 0 || !Current().source.cell) {
    return;
  }
  std::u16string text;
  for (std::size_t column = 0; column < kWindowColumns; ++column) {
    const std::u16string_view cell =
        Current().source.cell(static_cast<std::size_t>(tip->iItem), column);
    if (cell.empty()) continue;
    if (!text.empty()) text += u"\r\n";
    text += cell;
  }
  const std::size_t room = static_cast<std::size_t>(tip->cchTextMax) - 1;
  const std::size_t copied = std::min(text.size(), room);
  std::copy_n(text.data(), copied, reinterpret_cast<char16_t*>(tip->pszText));
  tip->pszText[copied] = L'\0';
}

LRESULT OnNotify(const NMHDR* header) {
  if (header->hwndFrom != Current().list) return 0;
  switch (header->code) {
    case LVN_GETDISPINFOW:
      CopyCell(reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(header)));
      return 0;
    case LVN_ODFINDITEMW:
      return FindItem(reinterpret_cast<const NMLVFINDITEMW*>(header));
    case LVN_GETINFOTIPW:
      RowTip(reinterpret_cast<NMLVGETINFOTIPW*>(const_cast<NMHDR*>(header)));
      return 0;
    case LVN_COLUMNCLICK: {
      WindowEvent event;
      event.kind = WindowEventKind::kColumnClick;
      event.column = static_cast<std::size_t>(reinterpret_cast<const NMLISTVIEW*>(header)->iSubItem);
      Push(std::move(event));
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
      if ((change->uChanged & LVIF_STATE) != 0 &&
          ((change->uOldState ^ change->uNewState) & LVIS_SELECTED) != 0) {
        PushSelectionChanged();
      }
      return 0;
    }
    case LVN_ODSTATECHANGED: {
      const auto* change = reinterpret_cast<const NMLVODSTATECHANGE*>(header);
      if (((change->uOldState ^ change->uNewState) & LVIS_SELECTED) != 0) PushSelectionChanged();
      return 0;
    }
    case LVN_ITEMACTIVATE:
      PushCommand(WindowCommand::kOpenLocation);
      return 0;
    default:
      return 0;
  }
}

// WM_NEXTDLGCTL: to the control w when l is not 0, else to the next (w 0)
// or previous control that Tab stops at.
void MoveFocus(WPARAM w, LPARAM l) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the message carries a window in w
  const HWND target = LOWORD(l) != 0 ? reinterpret_cast<HWND>(w)
                                     : ::GetNextDlgTabItem(Current().window, ::GetFocus(),
                                                           w != 0 ? TRUE : FALSE);
  if (target != nullptr) ::SetFocus(target);
}

// Files dropped onto the window (Explorer's drag and drop): their paths, in
// the drop's order, for a kDropped event.
void TakeDrop(HDROP drop) {
  WindowEvent event;
  event.kind = WindowEventKind::kDropped;
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT n = 0; n < count; ++n) {
    const UINT length = ::DragQueryFileW(drop, n, nullptr, 0);
    std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
    if (::DragQueryFileW(drop, n, path.data(), length + 1) == length && length > 0) {
      path.resize(length);
      event.paths.emplace_back(reinterpret_cast<const char16_t*>(path.c_str()), path.size());
    }
  }
  ::DragFinish(drop);
  if (!event.paths.empty()) Push(std::move(event));
}

// The list's menu asked for at l's point on the screen, or from the
// keyboard (-1, -1): then by the focused row, else the list's corner.
void AskForMenu(LPARAM l) {
  POINT at{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
  if (at.x == -1 && at.y == -1) {
    const LRESULT focused = ::SendMessageW(Current().list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                           LVNI_FOCUSED);
    RECT row{};
    row.left = LVIR_LABEL;
    if (focused >= 0 && ::SendMessageW(Current().list, LVM_GETITEMRECT, static_cast<WPARAM>(focused),
                                       reinterpret_cast<LPARAM>(&row)) != FALSE) {
      at = POINT{row.left, row.bottom};
    } else {
      at = POINT{0, 0};
    }
    ::ClientToScreen(Current().list, &at);
  }
  Current().menu_at = at;
  WindowEvent event;
  event.kind = WindowEventKind::kContextMenu;
  Push(std::move(event));
}

// The messages carry their structures' addresses in l.
// NOLINTBEGIN(performance-no-int-to-ptr)
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO:
      if (Current().list != nullptr) {
        const SIZE client = MinimumClient();
        const SIZE outer = OuterSizeFor(window, client, Current().dpi);
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = POINT{outer.cx, outer.cy};
        return 0;
      }
      break;
    case kDpiChanged:
      if (Current().list != nullptr) {
        ChangeScale(HIWORD(w), reinterpret_cast<const RECT*>(l));
        return 0;
      }
      break;
    case WM_COMMAND:
      OnCommand(LOWORD(w), HIWORD(w));
      return 0;
    case WM_NEXTDLGCTL:
      // What a dialog does for the dialog keys, which send it: the label's
      // access key hands the focus to the control after the label.
      MoveFocus(w, l);
      return 0;
    case WM_ACTIVATE:
      // As a dialog does: the control that had the focus gets it back when
      // the window is active again (after a box or a menu it owned).
      if (LOWORD(w) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window, focus) != FALSE) Current().focus_before = focus;
      } else if (Current().focus_before != nullptr &&
                 ::IsWindowVisible(Current().focus_before) != FALSE &&
                 ::IsWindowEnabled(Current().focus_before) != FALSE) {
        ::SetFocus(Current().focus_before);
        return 0;
      } else if (Current().list != nullptr) {
        ::SetFocus(Current().list);
        return 0;
      }
      break;
    case WM_DROPFILES:
      TakeDrop(reinterpret_cast<HDROP>(w));
      return 0;
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(w) == Current().list) {
        AskForMenu(l);
        return 0;
      }
      break;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<const NMHDR*>(l));
    case WM_DRAWITEM:
      if (w == static_cast<WPARAM>(kNoticeId)) {
        DrawNotice(reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      ::DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      Current().closed = true;
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window, message, w, l);
}
// NOLINTEND(performance-no-int-to-ptr)

HWND Child(const wchar_t* kind, const wchar_t* text, DWORD style, int id, DWORD ex_style = 0) {
  return ::CreateWindowExW(ex_style, kind, text, WS_CHILD | style, 0, 0, 0, 0,
                           // NOLINTNEXTLINE(performance-no-int-to-ptr): a child's ID goes as its menu
                           Current().window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

HICON ProgramIcon(int metric_x, int metric_y) {
  return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                         ::GetSystemMetrics(metric_x),
                                         ::GetSystemMetrics(metric_y), LR_DEFAULTCOLOR));
}

bool MakeList(const WindowTexts& texts) {
  // The list's own name is its label's, for whoever reads it out.
  const std::wstring name = WithoutAccessKey(Wide(texts.list_label.c_str()));
  Current().list = Child(WC_LISTVIEWW, name.c_str(),
                     WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS |
                         LVS_SHAREIMAGELISTS,
                     kListId, WS_EX_CLIENTEDGE);
  if (Current().list == nullptr) return false;
  // A name cut off shows whole under the pointer; a row's tip holds all of
  // its cells.
  constexpr DWORD kListStyle =
      LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP | LVS_EX_INFOTIP;
  ::SendMessageW(Current().list, LVM_SETEXTENDEDLISTVIEWSTYLE, kListStyle, kListStyle);
  // The programs' icons come from the system's image list, which the list
  // shares and never destroys (LVS_SHAREIMAGELISTS), from the first icon
  // looked up (FileIcon): making that list costs its first user much (under
  // Wine more than making the list view), and no row has an icon before
  // the rules are read. Until then an empty list of the small icons' size
  // keeps their place, so that the names do not move when the icons come.
  using Create = HIMAGELIST(WINAPI*)(int, int, UINT, int, int);
  const auto create = ExportOf<Create>(Current().controls, "ImageList_Create");
  HIMAGELIST const placeholder =
      create == nullptr ? nullptr
                        : create(::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                 ILC_COLOR32 | ILC_MASK, 0, 1);
  if (placeholder != nullptr) {
    ::SendMessageW(Current().list, LVM_SETIMAGELIST, LVSIL_SMALL,
                   reinterpret_cast<LPARAM>(placeholder));
  }
  for (std::size_t column = 0; column < kWindowColumns; ++column) {
    std::u16string title = texts.columns[column];
    LVCOLUMNW added{};
    added.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    added.pszText = Wide(title.data());
    added.cx = Scaled(kColumnWidths[column], Current().dpi);
    added.iSubItem = static_cast<int>(column);
    if (::SendMessageW(Current().list, LVM_INSERTCOLUMNW, column,
                       reinterpret_cast<LPARAM>(&added)) < 0) {
      return false;
    }
  }
  return true;
}

// The common controls are loaded when the window is made, not with the
// process: their start, visual styles and all, then goes on while the
// reading thread, begun first, walks the rules. The name resolves as an
// import's would: to the version 6 the manifest asks for, else from
// system32 alone (the search the process set at its start). The module,
// or none where its classes could not be registered.
HMODULE LoadCommonControls() {
  const HMODULE controls = ::LoadLibraryW(L"comctl32.dll");
  using Init = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  const auto init = ExportOf<Init>(controls, "InitCommonControlsEx");
  const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  return init != nullptr && init(&classes) != FALSE ? controls : nullptr;
}

bool Create(const WindowTexts& texts, const ListSource& source) {
  Tasks();  // before any thread can post
  // The shell's calls (Explorer, the worker's start) want a single-threaded apartment.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const HMODULE controls = LoadCommonControls();
  if (controls == nullptr) return false;
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  kind.lpfnWndProc = Procedure;
  kind.hInstance = instance;
  kind.hIcon = ProgramIcon(SM_CXICON, SM_CYICON);
  kind.hIconSm = ProgramIcon(SM_CXSMICON, SM_CYSMICON);
  kind.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // NOLINTNEXTLINE(performance-no-int-to-ptr): a system colour goes as a brush, plus one
  kind.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  kind.lpszClassName = kClassName;
  if (::RegisterClassExW(&kind) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }
  Current() = WindowState();
  Current().controls = controls;
  Current().source = source;
  Current().window = ::CreateWindowExW(0, kClassName, Wide(texts.title.c_str()), kWindowStyle,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                   nullptr, nullptr, instance, nullptr);
  if (Current().window == nullptr) return false;
  Current().dpi = DpiOfWindow(Current().window);
  // In the order Tab visits them; the label just before the list names it.
  Current().filter = Child(WC_EDITW, L"", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, kFilterId,
                           WS_EX_CLIENTEDGE);
  if (Current().filter != nullptr) {
    ::SendMessageW(Current().filter, EM_SETCUEBANNER, TRUE,
                   reinterpret_cast<LPARAM>(Wide(texts.filter_cue.c_str())));
  }
  Current().label = Child(WC_STATICW, Wide(texts.list_label.c_str()), WS_VISIBLE | SS_LEFT, kLabelId);
  const bool listed = MakeList(texts);
  // Retry next, so that Tab reaches it where the list would be; above the
  // notice it stands on, which does not draw over it.
  Current().retry = Child(WC_BUTTONW, Wide(texts.retry.c_str()),
                          WS_TABSTOP | WS_CLIPSIBLINGS | BS_DEFPUSHBUTTON, kRetryId);
  // The notice stands in the list's area, with the list's edge; its text
  // is drawn as the list draws (DrawNotice).
  Current().notice = Child(WC_STATICW, L"", SS_OWNERDRAW | WS_CLIPSIBLINGS, kNoticeId,
                           WS_EX_CLIENTEDGE);
  if (Current().notice != nullptr && Current().retry != nullptr) {
    ::SetWindowPos(Current().notice, Current().retry, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  Current().status = Child(WC_STATICW, L"", WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, kStatusId);
  // Made after the list, so that the label's access key still leads to it.
  Current().warning = Child(WC_STATICW, L"", SS_LEFT | SS_NOPREFIX, kWarningId);
  bool made = listed && Current().label != nullptr && Current().notice != nullptr &&
              Current().retry != nullptr &&
              Current().status != nullptr && Current().warning != nullptr &&
              Current().filter != nullptr;
  for (std::size_t button = 0; button < kWindowButtons; ++button) {
    Current().buttons[button] = Child(WC_BUTTONW, Wide(texts.buttons[button].c_str()),
                                  WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                  kFirstButtonId + static_cast<int>(button));
    made = made && Current().buttons[button] != nullptr;
  }
  ACCEL keys[] = {{FVIRTKEY, VK_F5, kRefreshKey},
                  {FVIRTKEY | FCONTROL, 'A', kSelectAllKey},
                  {FVIRTKEY | FCONTROL, 'C', kCopyKey},
                  {FVIRTKEY, VK_DELETE, kDeleteKey},
                  {FVIRTKEY | FALT, VK_RETURN, kPropertiesKey}};
  Current().keys = ::CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
  if (!made || Current().keys == nullptr) {
    ::DestroyWindow(Current().window);
    return false;
  }
  ::DragAcceptFiles(Current().window, TRUE);
  ApplyFont();
  const SIZE outer = OuterSizeFor(Current().window,
                                  SIZE{Scaled(kClientWidth, Current().dpi),
                                       Scaled(kClientHeight, Current().dpi)},
                                  Current().dpi);
  ::SetWindowPos(Current().window, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
  // Painted by the loop, with whatever rows have come by then.
  ::ShowWindow(Current().window, SW_SHOWDEFAULT);
  ::SetFocus(Current().list);
  return true;
}

// The window's messages waiting now, through its keys and the dialog keys
// (Tab, Enter, access keys).
void DispatchWaiting() {
  MSG message;
  while (Current().events.empty() && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    // In the filter box, Delete, Ctrl+A and Ctrl+C are the box's own.
    const bool in_filter = message.hwnd == Current().filter && Current().filter != nullptr;
    if (Current().window != nullptr && !Current().closed &&
        ((!in_filter && ::TranslateAcceleratorW(Current().window, Current().keys, &message) != 0) ||
         ::IsDialogMessageW(Current().window, &message) != FALSE)) {
      continue;
    }
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

WindowEvent NextEvent() {
  TaskQueue& queue = Tasks();
  for (;;) {
    if (!Current().events.empty()) {
      WindowEvent event = std::move(Current().events.front());
      Current().events.pop_front();
      return event;
    }
    // Once closed, no task runs: the lookups' tasks would keep the process
    // on.
    if (Current().closed) {
      Current().source = ListSource();
      return WindowEvent{};
    }
    // What waits for the window is taken before each task, so that tasks
    // that post further tasks (the files' lookups) never starve it: it
    // answers, paints and takes keys between them.
    DispatchWaiting();
    if (!Current().events.empty() || Current().closed) continue;
    ::EnterCriticalSection(&queue.lock);
    if (!queue.tasks.empty()) {
      WindowEvent event;
      event.kind = WindowEventKind::kTask;
      event.task = std::move(queue.tasks.front());
      queue.tasks.pop_front();
      ::LeaveCriticalSection(&queue.lock);
      return event;
    }
    ::LeaveCriticalSection(&queue.lock);
    std::vector<HANDLE> handles{queue.ready};
    const bool rules = Current().rules_watched;
    if (rules) handles.push_back(Current().rules_changed);
    const DWORD first_process = static_cast<DWORD>(handles.size());
    const std::size_t watched = std::min(Current().watched.size(), kMostWatched);
    handles.insert(handles.end(), Current().watched.begin(),
                   Current().watched.begin() + static_cast<std::ptrdiff_t>(watched));
    const DWORD count = static_cast<DWORD>(handles.size());
    const DWORD woken = ::MsgWaitForMultipleObjectsEx(count, handles.data(), INFINITE, QS_ALLINPUT,
                                                      MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + count) {
      DispatchWaiting();
    } else if (rules && woken == WAIT_OBJECT_0 + 1) {
      Current().rules_watched = false;
      WindowEvent event;
      event.kind = WindowEventKind::kRulesChanged;
      return event;
    } else if (woken >= WAIT_OBJECT_0 + first_process && woken < WAIT_OBJECT_0 + count) {
      WindowEvent event;
      event.kind = WindowEventKind::kProcessEnded;
      event.process = handles[woken - WAIT_OBJECT_0];
      Current().watched.erase(std::find(Current().watched.begin(), Current().watched.end(), event.process));
      return event;
    } else if (woken != WAIT_OBJECT_0) {
      // Waiting failed: the handles are no longer there to wait for.
      for (HANDLE process : Current().watched) {
        WindowEvent event;
        event.kind = WindowEventKind::kProcessEnded;
        event.process = process;
        Push(std::move(event));
      }
      Current().watched.clear();
    }
  }
}

// Setting the count costs the list a good deal (as much again as painting
// it under Wine): not when the count stays.
void SetItemCount(std::size_t rows) {
  const LRESULT shown = ::SendMessageW(Current().list, LVM_GETITEMCOUNT, 0, 0);
  if (shown < 0 || static_cast<std::size_t>(shown) != rows) {
    ::SendMessageW(Current().list, LVM_SETITEMCOUNT, rows, LVSICF_NOSCROLL);
  }
  ::InvalidateRect(Current().list, nullptr, FALSE);
  FitColumns();  // a vertical scroll bar may have come or gone
}

void RedrawRows(const std::vector<std::size_t>& rows) {
  for (const std::size_t row : rows) {
    ::SendMessageW(Current().list, LVM_REDRAWITEMS, row, static_cast<LPARAM>(row));
  }
}

void SetSortMark(std::size_t column, bool ascending) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr): the list answers with its header's window
  const HWND header = reinterpret_cast<HWND>(::SendMessageW(Current().list, LVM_GETHEADER, 0, 0));
  for (std::size_t i = 0; i < kWindowColumns; ++i) {
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    if (::SendMessageW(header, HDM_GETITEMW, i, reinterpret_cast<LPARAM>(&item)) == FALSE) continue;
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (i == column) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
    ::SendMessageW(header, HDM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
  }
}

std::vector<std::size_t> SelectedRows() {
  std::vector<std::size_t> rows;
  LRESULT row = -1;
  while ((row = ::SendMessageW(Current().list, LVM_GETNEXTITEM, static_cast<WPARAM>(row),
                               LVNI_SELECTED)) >= 0) {
    rows.push_back(static_cast<std::size_t>(row));
  }
  return rows;
}

std::optional<std::size_t> FocusedRow() {
  const LRESULT row = ::SendMessageW(Current().list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                     LVNI_FOCUSED);
  if (row < 0) return std::nullopt;
  return static_cast<std::size_t>(row);
}

// A row's state bits: those of mask, set as in value.
struct RowState {
  UINT value;
  UINT mask;
};

void SetRowState(WPARAM row, RowState change) {
  LVITEMW item{};
  item.state = change.value;
  item.stateMask = change.mask;
  ::SendMessageW(Current().list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

void SelectRows(const std::vector<std::size_t>& rows, std::optional<std::size_t> focus) {
  SetRowState(static_cast<WPARAM>(-1), RowState{0, LVIS_SELECTED});
  for (const std::size_t row : rows) SetRowState(row, RowState{LVIS_SELECTED, LVIS_SELECTED});
  if (focus) {
    SetRowState(*focus, RowState{LVIS_FOCUSED, LVIS_FOCUSED});
    ::SendMessageW(Current().list, LVM_SETSELECTIONMARK, 0, static_cast<LPARAM>(*focus));
    ::SendMessageW(Current().list, LVM_ENSUREVISIBLE, *focus, FALSE);
  }
}

// The focus goes where the keyboard can still reach: the list when it is
// shown, else Retry when it is, else the first button that takes it.
void KeepFocus() {
  const HWND focus = ::GetFocus();
  const bool usable = focus != nullptr && ::IsWindowVisible(focus) != FALSE &&
                      ::IsWindowEnabled(focus) != FALSE;
  bool ours = focus == Current().list || focus == Current().filter || focus == Current().retry;
  for (HWND button : Current().buttons) ours = ours || focus == button;
  // A control that was hidden or disabled may have left the focus with the
  // window itself, where no key reaches a control.
  if (usable && ours) return;
  for (HWND shown : {Current().list, Current().retry}) {
    if (::IsWindowVisible(shown) != FALSE) {
      ::SetFocus(shown);
      return;
    }
  }
  for (HWND button : Current().buttons) {
    if (::IsWindowEnabled(button) != FALSE) {
      ::SetFocus(button);
      return;
    }
  }
}

void ShowNotice(const std::u16string& text, bool retry) {
  const bool shown = !text.empty();
  ::SetWindowTextW(Current().notice, Wide(text.c_str()));
  ::InvalidateRect(Current().notice, nullptr, TRUE);
  PlaceRetry();  // under the text as it now wraps
  ::ShowWindow(Current().list, shown ? SW_HIDE : SW_SHOW);
  ::ShowWindow(Current().retry, shown && retry ? SW_SHOW : SW_HIDE);
  if (shown && retry) ::SetFocus(Current().retry);
  // The focus leaves a hidden list (or Retry) before the notice shows, so
  // that nobody (a screen reader, a test) sees the notice while no control
  // has it.
  KeepFocus();
  ::ShowWindow(Current().notice, shown ? SW_SHOW : SW_HIDE);
}

void SetStatus(const std::u16string& text) { ::SetWindowTextW(Current().status, Wide(text.c_str())); }

void SetWarning(const std::u16string& text) {
  ::SetWindowTextW(Current().warning, Wide(text.c_str()));
  ::ShowWindow(Current().warning, text.empty() ? SW_HIDE : SW_SHOW);
  Layout();
}

void EnableButton(WindowCommand command, bool enabled) {
  const auto button = static_cast<std::size_t>(command);
  if (button >= kWindowButtons) return;
  ::EnableWindow(Current().buttons[button], enabled ? TRUE : FALSE);
  if (!enabled) KeepFocus();
}

bool Clipboard(const std::u16string& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(char16_t);
  const HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  void* const locked = ::GlobalLock(memory);
  if (locked == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  std::copy_n(text.c_str(), text.size() + 1, static_cast<char16_t*>(locked));
  ::GlobalUnlock(memory);
  // Another program may hold the clipboard for a moment.
  bool opened = false;
  for (int attempt = 0; attempt < kClipboardTries && !opened; ++attempt) {
    opened = ::OpenClipboard(Current().window) != FALSE;
    if (!opened) ::Sleep(kClipboardRetryMs);
  }
  if (!opened) {
    ::GlobalFree(memory);
    return false;
  }
  const bool set = ::EmptyClipboard() != FALSE && ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  ::CloseClipboard();
  if (!set) ::GlobalFree(memory);  // the clipboard owns it once set
  return set;
}

std::int32_t OpenFolder(const std::u16string& folder, const std::vector<std::u16string>& files) {
  PIDLIST_ABSOLUTE folder_id = nullptr;
  HRESULT result = ::SHParseDisplayName(Wide(folder.c_str()), nullptr, &folder_id, 0, nullptr);
  if (FAILED(result)) return result;
  std::vector<PIDLIST_ABSOLUTE> items;
  for (const std::u16string& file : files) {
    PIDLIST_ABSOLUTE item = nullptr;
    result = ::SHParseDisplayName(Wide(file.c_str()), nullptr, &item, 0, nullptr);
    if (FAILED(result)) break;
    items.push_back(item);
  }
  if (SUCCEEDED(result)) {
    std::vector<PCUITEMID_CHILD> children(items.size());
    std::transform(items.begin(), items.end(), children.begin(),
                   [](PIDLIST_ABSOLUTE item) { return ::ILFindLastID(item); });
    result = ::SHOpenFolderAndSelectItems(folder_id, static_cast<UINT>(children.size()),
                                          children.empty() ? nullptr : children.data(), 0);
  }
  for (PIDLIST_ABSOLUTE item : items) ::CoTaskMemFree(item);
  ::CoTaskMemFree(folder_id);
  return result;
}

DWORD WINAPI ThreadMain(void* parameter) {
  // Handed over by StartThread.
  auto* work = static_cast<std::function<void()>*>(parameter);
  const HRESULT initialized = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  (*work)();
  delete work;
  if (SUCCEEDED(initialized)) ::CoUninitialize();
  return 0;
}

bool StartThread(std::function<void()> work) {
  auto* handed = new std::function<void()>(std::move(work));
  const HANDLE thread = ::CreateThread(nullptr, 0, ThreadMain, handed, 0, nullptr);
  if (thread == nullptr) {
    delete handed;
    return false;
  }
  ::CloseHandle(thread);
  return true;
}

void PostTask(std::function<void()> task) {
  TaskQueue& queue = Tasks();
  ::EnterCriticalSection(&queue.lock);
  queue.tasks.push_back(std::move(task));
  ::LeaveCriticalSection(&queue.lock);
  ::SetEvent(queue.ready);
}

// SORT_DIGITSASNUMBERS, from Windows 7 on; before it, CompareStringEx
// refuses the flag.
constexpr DWORD kDigitsAsNumbers = 0x00000008;

int CompareForPeople(std::u16string_view a, std::u16string_view b) {
  const auto length = [](std::u16string_view text) { return static_cast<int>(text.size()); };
  const auto units = [](std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
  };
  const int result =
      ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, NORM_IGNORECASE | kDigitsAsNumbers, units(a),
                        length(a), units(b), length(b), nullptr, nullptr, 0);
  if (result != 0) return result - CSTR_EQUAL;
  // A system without the flag: the letters alone, case aside.
  return ::CompareStringOrdinal(units(a), length(a), units(b), length(b), TRUE) - CSTR_EQUAL;
}

std::vector<std::u16string> ChooseFiles(const std::u16string& title,
                                        const std::u16string& filter_name) {
  std::vector<std::u16string> chosen;
  IFileOpenDialog* dialog = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog)))) {
    return chosen;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions(options | FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST |
                     FOS_FORCEFILESYSTEM);
  const COMDLG_FILTERSPEC types[] = {{Wide(filter_name.c_str()), L"*.exe;*.lnk"}};
  dialog->SetFileTypes(1, types);
  dialog->SetTitle(Wide(title.c_str()));
  IShellItemArray* results = nullptr;
  if (SUCCEEDED(dialog->Show(Current().window)) && SUCCEEDED(dialog->GetResults(&results))) {
    DWORD count = 0;
    results->GetCount(&count);
    for (DWORD n = 0; n < count; ++n) {
      IShellItem* item = nullptr;
      if (FAILED(results->GetItemAt(n, &item))) continue;
      wchar_t* path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) && path != nullptr) {
        chosen.emplace_back(reinterpret_cast<const char16_t*>(path));
        ::CoTaskMemFree(path);
      }
      item->Release();
    }
    results->Release();
  }
  dialog->Release();
  return chosen;
}

std::int32_t FileIcon(const std::u16string& path) {
  // The shell's icon handlers want an apartment on the calling thread.
  const HRESULT initialized = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  SHFILEINFOW info{};
  const DWORD_PTR found = ::SHGetFileInfoW(Wide(path.c_str()), 0, &info, sizeof info,
                                           SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
  if (SUCCEEDED(initialized)) ::CoUninitialize();
  if (found == 0) return -1;
  // What SHGetFileInfoW gives is the system's image list, which the list
  // takes from now on.
  if (!Current().shell_images && Current().list != nullptr) {
    ::SendMessageW(Current().list, LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(found));
    Current().shell_images = true;
  }
  return info.iIcon;
}

// version.dll's functions, loaded with the first description asked for:
// not imported, so that the window's start does not wait for the DLL. The
// name resolves from system32 alone, the search the process set at its
// start.
struct VersionFunctions {
  using Size = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using Info = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using Query = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);
  Size size = nullptr;
  Info info = nullptr;
  Query query = nullptr;
};

const VersionFunctions& Version() {
  static const VersionFunctions functions = []() {
    const HMODULE module = ::LoadLibraryW(L"version.dll");
    return VersionFunctions{ExportOf<VersionFunctions::Size>(module, "GetFileVersionInfoSizeW"),
                            ExportOf<VersionFunctions::Info>(module, "GetFileVersionInfoW"),
                            ExportOf<VersionFunctions::Query>(module, "VerQueryValueW")};
  }();
  return functions;
}

// The path of a translation's FileDescription in the version resource:
// its language and code page as eight hexadecimal digits.
std::wstring DescriptionKey(WORD language, WORD code_page) {
  constexpr int kDigits = 8;
  constexpr unsigned kDigitBits = 4;
  constexpr unsigned kDigitMask = 0xF;
  constexpr unsigned kWordBits = 16;
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring block(kDigits, L'0');
  unsigned value = (static_cast<unsigned>(language) << kWordBits) | code_page;
  for (int digit = kDigits - 1; digit >= 0; --digit, value >>= kDigitBits) {
    block[static_cast<std::size_t>(digit)] = kHex[value & kDigitMask];
  }
  return L"\\StringFileInfo\\" + block + L"\\FileDescription";
}

// A string value as VerQueryValueW gives it: at most units long, ending at
// its first null.
std::u16string ValueText(const void* value, UINT units) {
  if (value == nullptr) return std::u16string();
  const std::u16string_view text(static_cast<const char16_t*>(value), units);
  return std::u16string(text.substr(0, std::min(text.find(u'\0'), text.size())));
}

std::vector<VersionTranslation> VersionTexts(const std::u16string& path) {
  // More than any program lists; a file's own count is not trusted.
  constexpr std::size_t kMostTranslations = 32;
  std::vector<VersionTranslation> translations;
  const VersionFunctions& version = Version();
  if (version.size == nullptr || version.info == nullptr || version.query == nullptr) {
    return translations;
  }
  DWORD unused = 0;
  const DWORD size = version.size(Wide(path.c_str()), &unused);
  if (size == 0) return translations;
  std::vector<unsigned char> data(size);
  if (version.info(Wide(path.c_str()), 0, size, data.data()) == FALSE) return translations;
  void* listed = nullptr;
  UINT bytes = 0;
  if (version.query(data.data(), L"\\VarFileInfo\\Translation", &listed, &bytes) == FALSE ||
      listed == nullptr) {
    return translations;
  }
  const auto* pairs = static_cast<const WORD*>(listed);
  const std::size_t count = std::min<std::size_t>(bytes / (2 * sizeof(WORD)), kMostTranslations);
  for (std::size_t n = 0; n < count; ++n) {
    VersionTranslation translation;
    translation.language = pairs[2 * n];
    translation.code_page = pairs[2 * n + 1];
    void* text = nullptr;
    UINT units = 0;
    if (version.query(data.data(),
                      DescriptionKey(translation.language, translation.code_page).c_str(), &text,
                      &units) != FALSE) {
      translation.description = ValueText(text, units);
    }
    translations.push_back(std::move(translation));
  }
  return translations;
}

std::uint32_t BuildNumber() {
  // ntdll's own answer, which no compatibility shim changes.
  using Version = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto get = ntdll == nullptr ? nullptr
                                    : reinterpret_cast<Version>(reinterpret_cast<void*>(
                                          ::GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return get != nullptr && get(&version) == 0 ? version.dwBuildNumber : 0;
}

bool Ask(const std::u16string& text, BoxButtons buttons) {
  const int length = ::GetWindowTextLengthW(Current().window);
  std::wstring title(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(Current().window, title.data(), length + 1);
  const UINT kind = buttons == BoxButtons::kYesNo ? MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2
                                                  : MB_OK | MB_ICONINFORMATION;
  return ::MessageBoxW(Current().window, Wide(text.c_str()), title.c_str(), kind) == IDYES;
}

std::optional<std::size_t> PopupMenu(const std::vector<MenuItem>& items) {
  const HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return std::nullopt;
  for (std::size_t n = 0; n < items.size(); ++n) {
    ::AppendMenuW(menu, MF_STRING | (items[n].enabled ? MF_ENABLED : MF_GRAYED),
                  static_cast<UINT_PTR>(n + 1), Wide(items[n].text.c_str()));
  }
  // The menu's own loop runs until it is closed; its choice comes back
  // as the value, not as a message.
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, Current().menu_at.x,
                       Current().menu_at.y, 0, Current().window, nullptr));
  ::DestroyMenu(menu);
  if (chosen == 0 || chosen > items.size()) return std::nullopt;
  return chosen - 1;
}

void Watch(void* process) { Current().watched.push_back(static_cast<HANDLE>(process)); }

// The key needs only the right to be watched, which users have where they
// may read it; the 64-bit view, where Windows keeps it, for the 32-bit
// build too.
bool WatchRules() {
  constexpr wchar_t kRulesKey[] =
      L"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\FirewallPolicy\\"
      L"FirewallRules";
  if (Current().rules_key == nullptr &&
      ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRulesKey, 0, KEY_NOTIFY | KEY_WOW64_64KEY,
                      &Current().rules_key) != ERROR_SUCCESS) {
    Current().rules_key = nullptr;
    return false;
  }
  if (Current().rules_changed == nullptr) {
    Current().rules_changed = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (Current().rules_changed == nullptr) return false;
  }
  if (Current().rules_watched) return true;
  const LONG asked = ::RegNotifyChangeKeyValue(
      Current().rules_key, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
      Current().rules_changed, TRUE);
  Current().rules_watched = asked == ERROR_SUCCESS;
  return Current().rules_watched;
}

}  // namespace

const WindowPlatform& WindowWin32Platform() {
  static const WindowPlatform platform{
      Create,      NextEvent,    SetItemCount,  RedrawRows,  SetSortMark, SelectedRows,
      FocusedRow,  SelectRows,   ShowNotice,    SetStatus,   SetWarning,  EnableButton,
      ChooseFiles, FileIcon,    VersionTexts, BuildNumber, Ask,         PopupMenu,
      Clipboard,   OpenFolder,   CompareForPeople, StartThread, PostTask, Watch,
      WatchRules};
  return platform;
}
