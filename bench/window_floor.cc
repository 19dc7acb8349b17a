// What any window like the companion's costs to show under Wine, reading
// nothing: the common controls (version 6, as the manifest asks), a
// window with a report list of 1,000 rows in four columns (owner data,
// each cell's text given when it is drawn), a status line and five
// buttons. Once the list is painted the status line says what the
// companion's says when its list is full, and the window stays until it
// is closed. It takes the companion's window class and control numbers,
// so that the window benchmark's client times it from its start to that
// status line exactly as it times the companion: the floor under the
// window's own figure.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>

namespace {

constexpr int kRows = 1000;
constexpr int kColumns = 4;
constexpr int kButtons = 5;
constexpr int kListId = 101;    // the companion's list
constexpr int kStatusId = 103;  // and status line
wchar_t cell[64];

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    auto* const asked = reinterpret_cast<NMLVDISPINFOW*>(lparam);
    if (asked->hdr.code == LVN_GETDISPINFOW && (asked->item.mask & LVIF_TEXT) != 0) {
      std::swprintf(cell, sizeof cell / sizeof cell[0], L"tool%04d.exe, column %d",
                    asked->item.iItem, asked->item.iSubItem);
      asked->item.pszText = cell;
    }
    return 0;
  }
  if (message == WM_DESTROY) {
    ::PostQuitMessage(0);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

HWND Child(const wchar_t* kind, const wchar_t* text, DWORD style, DWORD ex_style, int x, int y,
           int width, int height, HWND parent, int id) {
  return ::CreateWindowExW(ex_style, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int /*show*/) {
  const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  if (::InitCommonControlsEx(&classes) == FALSE) return 1;
  WNDCLASSEXW kind{};
  kind.cbSize = sizeof kind;
  kind.lpfnWndProc = Procedure;
  kind.hInstance = instance;
  kind.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  kind.lpszClassName = L"Vantorel.ProgramsWindow";
  if (::RegisterClassExW(&kind) == 0) return 1;
  const HWND window = ::CreateWindowExW(0, kind.lpszClassName, L"Floor", WS_OVERLAPPEDWINDOW,
                                        CW_USEDEFAULT, CW_USEDEFAULT, 800, 500, nullptr,
                                        nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  const HWND list = Child(WC_LISTVIEWW, L"", LVS_REPORT | LVS_OWNERDATA, WS_EX_CLIENTEDGE, 10, 10,
                          760, 380, window, kListId);
  const HWND status = Child(WC_STATICW, L"", 0, 0, 10, 395, 400, 20, window, kStatusId);
  if (list == nullptr || status == nullptr) return 1;
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < kColumns; ++column) {
    LVCOLUMNW added{};
    added.mask = LVCF_TEXT | LVCF_WIDTH;
    added.pszText = const_cast<wchar_t*>(L"Column");
    added.cx = 180;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&added));
  }
  for (int button = 0; button < kButtons; ++button) {
    Child(WC_BUTTONW, L"Button", BS_PUSHBUTTON, 0, 10 + 130 * button, 420, 120, 28, window,
          200 + button);
  }
  ::SendMessageW(list, LVM_SETITEMCOUNT, kRows, LVSICF_NOSCROLL);
  ::ShowWindow(window, SW_SHOWDEFAULT);
  ::UpdateWindow(window);
  ::SetWindowTextW(status, L"Vantorel has rules for 1,000 programs.");
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}
