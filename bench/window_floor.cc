// What any window like the companion's costs to show under Wine, reading
// nothing: the common controls (version 6, as the manifest asks), a
// window with a report list of 1,000 rows in four columns (owner data,
// each cell's text given when it is drawn), a status line and five
// buttons, shown and painted once; then the process ends. The window
// benchmark times it from its start to its end beside the bare
// enumeration, as the floor under the window's own figure.
#include <windows.h>
#include <commctrl.h>

#include <cwchar>

namespace {

constexpr int kRows = 1000;
constexpr int kColumns = 4;
constexpr int kButtons = 5;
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
  return ::DefWindowProcW(window, message, wparam, lparam);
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
  kind.lpszClassName = L"WindowFloor";
  if (::RegisterClassExW(&kind) == 0) return 1;
  const HWND window = ::CreateWindowExW(0, kind.lpszClassName, L"Floor", WS_OVERLAPPEDWINDOW,
                                        CW_USEDEFAULT, CW_USEDEFAULT, 800, 500, nullptr,
                                        nullptr, instance, nullptr);
  const HWND list = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA,
      10, 10, 760, 380, window, nullptr, instance, nullptr);
  if (window == nullptr || list == nullptr) return 1;
  ::SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);
  for (int column = 0; column < kColumns; ++column) {
    LVCOLUMNW added{};
    added.mask = LVCF_TEXT | LVCF_WIDTH;
    added.pszText = const_cast<wchar_t*>(L"Column");
    added.cx = 180;
    ::SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&added));
  }
  ::CreateWindowExW(0, WC_STATICW, L"1,000 rows.", WS_CHILD | WS_VISIBLE, 10, 395, 400, 20,
                    window, nullptr, instance, nullptr);
  for (int button = 0; button < kButtons; ++button) {
    ::CreateWindowExW(0, WC_BUTTONW, L"Button", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                      10 + 130 * button, 420, 120, 28, window, nullptr, instance, nullptr);
  }
  ::SendMessageW(list, LVM_SETITEMCOUNT, kRows, LVSICF_NOSCROLL);
  ::ShowWindow(window, SW_SHOWDEFAULT);
  ::UpdateWindow(window);
  return 0;
}
