// Shows what a context menu command handler (IExplorerCommand) answers as a
// Windows menu holds it: the handler, activated in process over a selection
// of files as shell items, is asked for its title, icon, state and flags and
// for its sub-commands' (EnumSubCommands); a popup menu is built from exactly
// those answers (an entry with sub-commands as an entry with a sub-menu, a
// hidden one left out, a disabled one greyed), shown with TrackPopupMenu and
// its first entry's sub-menu opened with the keys Down and Right. Used for
// the README's picture of Windows 11's entries: Wine's shell puts no such
// handler into a menu of its own.
//
//   command_menu_probe.exe <class id> <go file> <file> [<file> ...]
//
// Prints, one a line (texts in hexadecimal UTF-16LE bytes, numbers in
// hexadecimal; <at> is "top" for the handler, "0", "1", ... for its
// sub-commands, "0.1" for a sub-command's own, and so on):
//   answer <at> state|title|icon|flags|subcommands <HRESULT> [value]
//                         each call's answer
//   item <position> <MFS state> <icon 0|1> <label hex>   each entry but
//                         separators as the built menu holds it, read back
//                         from the menu: "0" the popup's first, "0.1" the
//                         second of its sub-menu, in the menu's order
//   place menu <left> <top> <right> <bottom>   each shown menu on the screen
//                         (the popup, its opened sub-menu), once drawn
//   placed                after them
// then waits until the go file exists, closes the menu and prints "chosen 0".
// Exit status 0; on a failure "error <step> <code>" and exit status 1.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "menu_calls.h"
#include "tests/support/hex_text.h"

namespace {

constexpr UINT kEndMenu = WM_APP + 1;
constexpr ULONGLONG kWaitMs = 120000;  // a guard against a run left alone only
constexpr DWORD kPollMs = 20;
constexpr DWORD kKeyMs = 300;    // between the keys, for the menu to take each
constexpr DWORD kDrawnMs = 500;  // for the opened sub-menu to be drawn
constexpr int kMenuLeft = 40;
constexpr int kMenuTop = 40;
constexpr int kDeepest = 4;  // sub-menus within sub-menus, at most
constexpr int kIconMargin = 3;  // beside an entry's icon, each side
const wchar_t kMenuClass[] = L"#32768";
constexpr int kLongestClassName = 16;  // longer than the menu class's name
constexpr int kLongestLabel = 512;     // an entry's label read back

struct Shown {
  HWND owner = nullptr;
  bool open_sub_menu = false;  // the first entry holds a sub-menu
  std::wstring go_file;
};

struct Built {
  UINT next_id = 1;
  std::vector<HICON> icons;  // the entries' icons, freed at the end
};

int Fail(const char* step, unsigned long code) {
  std::printf("error %s %08lx\n", step, code);
  std::fflush(stdout);
  return 1;
}

unsigned long Code(HRESULT result) { return static_cast<unsigned long>(result); }

// The entries' icons are drawn by the owner (HBMMENU_CALLBACK, the icon as
// the entry's data), as Explorer draws its own: a menu inverts the colours
// of a bitmap it draws itself on a highlighted entry.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kEndMenu) {
    EndMenu();
    return 0;
  }
  if (message == WM_MEASUREITEM) {
    auto* measured = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
    if (measured->CtlType == ODT_MENU && measured->itemData != 0) {
      measured->itemWidth = static_cast<UINT>(GetSystemMetrics(SM_CXSMICON) + 2 * kIconMargin);
      measured->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYSMICON));
      return TRUE;
    }
  }
  if (message == WM_DRAWITEM) {
    const auto* drawn = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    if (drawn->CtlType == ODT_MENU && drawn->itemData != 0) {
      const int width = GetSystemMetrics(SM_CXSMICON);
      const int height = GetSystemMetrics(SM_CYSMICON);
      const RECT& place = drawn->rcItem;
      DrawIconEx(drawn->hDC, place.left + (place.right - place.left - width) / 2,
                 place.top + (place.bottom - place.top - height) / 2,
                 reinterpret_cast<HICON>(drawn->itemData), width, height, 0, nullptr, DI_NORMAL);
      return TRUE;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The small icon of an icon location "<path>,<index>", or nullptr when
// there is none.
HICON LocationIcon(const std::wstring& location) {
  const size_t comma = location.rfind(L',');
  const std::wstring path = location.substr(0, comma);
  const int index = comma == std::wstring::npos ? 0 : std::wcstol(location.c_str() + comma + 1, nullptr, 10);
  HICON small_icon = nullptr;
  if (ExtractIconExW(path.c_str(), index, nullptr, &small_icon, 1) == 0) return nullptr;
  return small_icon;
}

// Prints "answer <at> <name> <HRESULT> <text hex>" and returns the text
// (empty when the call failed); frees the handler's copy.
std::wstring TakeText(const std::string& at, const char* name, HRESULT result, LPWSTR text) {
  std::printf("answer %s %s %08lx %s\n", at.c_str(), name, Code(result),
              SUCCEEDED(result) ? Hex(text).c_str() : "");
  std::wstring taken = SUCCEEDED(result) && text != nullptr ? text : L"";
  if (text != nullptr) CoTaskMemFree(text);
  return taken;
}

void AddSeparator(HMENU menu) { AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); }

HMENU SubMenuOf(IExplorerCommand* command, IShellItemArray* selection, const std::string& at,
                int depth, Built& built);

// Asks command what a menu asks and appends its entry to menu as answered:
// nothing when hidden, its title, icon, state and (with sub-commands) its
// sub-menu.
void AddCommand(HMENU menu, IExplorerCommand* command, IShellItemArray* selection,
                const std::string& at, int depth, Built& built) {
  EXPCMDSTATE state = ECS_ENABLED;
  const HRESULT stated = command->GetState(selection, FALSE, &state);
  std::printf("answer %s state %08lx %lx\n", at.c_str(), Code(stated), static_cast<unsigned long>(state));
  LPWSTR text = nullptr;
  HRESULT result = command->GetTitle(selection, &text);
  const std::wstring title = TakeText(at, "title", result, text);
  text = nullptr;
  result = command->GetIcon(selection, &text);
  const std::wstring icon = TakeText(at, "icon", result, text);
  EXPCMDFLAGS flags = ECF_DEFAULT;
  result = command->GetFlags(&flags);
  std::printf("answer %s flags %08lx %lx\n", at.c_str(), Code(result), static_cast<unsigned long>(flags));
  if (FAILED(result)) flags = ECF_DEFAULT;
  if (FAILED(stated) || (state & ECS_HIDDEN) != 0) return;
  if ((flags & ECF_ISSEPARATOR) != 0) {
    AddSeparator(menu);
    return;
  }
  if ((flags & ECF_SEPARATORBEFORE) != 0) AddSeparator(menu);
  MENUITEMINFOW entry{};
  entry.cbSize = sizeof entry;
  entry.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE;
  entry.wID = built.next_id++;
  entry.dwTypeData = const_cast<wchar_t*>(title.c_str());
  entry.fState = ((state & ECS_DISABLED) != 0 ? MFS_DISABLED : 0U) |
                 ((state & ECS_CHECKED) != 0 ? MFS_CHECKED : 0U);
  const HICON shown_icon = icon.empty() ? nullptr : LocationIcon(icon);
  if (shown_icon != nullptr) {
    built.icons.push_back(shown_icon);
    entry.fMask |= MIIM_BITMAP | MIIM_DATA;
    entry.hbmpItem = HBMMENU_CALLBACK;
    entry.dwItemData = reinterpret_cast<ULONG_PTR>(shown_icon);
  }
  if ((flags & ECF_HASSUBCOMMANDS) != 0 && depth < kDeepest) {
    entry.fMask |= MIIM_SUBMENU;
    entry.hSubMenu = SubMenuOf(command, selection, at, depth, built);
  }
  InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &entry);
  if ((flags & ECF_SEPARATORAFTER) != 0) AddSeparator(menu);
}

// The sub-menu of command's sub-commands (EnumSubCommands), each added as
// answered; the sub-commands are numbered from 0 under at.
HMENU SubMenuOf(IExplorerCommand* command, IShellItemArray* selection, const std::string& at,
                int depth, Built& built) {
  const HMENU menu = CreatePopupMenu();
  IEnumExplorerCommand* listed = nullptr;
  const HRESULT result = command->EnumSubCommands(&listed);
  std::printf("answer %s subcommands %08lx\n", at.c_str(), Code(result));
  if (FAILED(result) || listed == nullptr) return menu;
  IExplorerCommand* sub = nullptr;
  ULONG fetched = 0;
  for (int index = 0; listed->Next(1, &sub, &fetched) == S_OK && fetched == 1; ++index) {
    const std::string sub_at = at == "top" ? std::to_string(index) : at + "." + std::to_string(index);
    AddCommand(menu, sub, selection, sub_at, depth + 1, built);
    sub->Release();
  }
  listed->Release();
  return menu;
}

// Each entry of menu as it holds it, its sub-menu's after it; at is the
// menu's own position ("" for the popup).
void PrintItems(HMENU menu, const std::string& at) {
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    wchar_t label[kLongestLabel] = {};
    MENUITEMINFOW entry{};
    entry.cbSize = sizeof entry;
    entry.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU | MIIM_BITMAP | MIIM_DATA;
    entry.dwTypeData = label;
    entry.cch = ARRAYSIZE(label);
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &entry) ||
        (entry.fType & MFT_SEPARATOR) != 0) {
      continue;
    }
    const std::string item_at = (at.empty() ? "" : at + ".") + std::to_string(position);
    std::printf("item %s %x %d %s\n", item_at.c_str(), entry.fState,
                entry.hbmpItem == HBMMENU_CALLBACK && entry.dwItemData != 0 ? 1 : 0,
                Hex(label).c_str());
    if (entry.hSubMenu != nullptr) PrintItems(entry.hSubMenu, item_at);
  }
  std::fflush(stdout);
}

// The menus shown (visible windows of the menu class), in the order found.
struct MenuWindows {
  std::vector<HWND> found;
};

BOOL CALLBACK CollectMenu(HWND window, LPARAM context) {
  wchar_t name[kLongestClassName] = {};
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      GetClassNameW(window, name, ARRAYSIZE(name)) > 0 && std::wcscmp(name, kMenuClass) == 0) {
    reinterpret_cast<MenuWindows*>(context)->found.push_back(window);
  }
  return TRUE;
}

std::vector<HWND> ShownMenus() {
  MenuWindows windows;
  EnumWindows(CollectMenu, reinterpret_cast<LPARAM>(&windows));
  return windows.found;
}

// Waits until at least count menus are shown (or the guard's time is up).
std::vector<HWND> AwaitMenus(size_t count, ULONGLONG deadline) {
  std::vector<HWND> shown = ShownMenus();
  while (shown.size() < count && GetTickCount64() < deadline) {
    Sleep(kPollMs);
    shown = ShownMenus();
  }
  return shown;
}

// Waits for the menu, opens the first entry's sub-menu with the keys a user
// presses (Down selects it, Right opens it), says where the menus are, and
// ends the menu once the go file exists.
DWORD WINAPI Watch(void* context) {
  const Shown& shown = *static_cast<const Shown*>(context);
  const ULONGLONG deadline = GetTickCount64() + kWaitMs;
  std::vector<HWND> menus = AwaitMenus(1, deadline);
  if (!menus.empty() && shown.open_sub_menu) {
    for (const WPARAM key : {VK_DOWN, VK_RIGHT}) {
      Sleep(kKeyMs);
      PostMessageW(menus.front(), WM_KEYDOWN, key, 1);
      PostMessageW(menus.front(), WM_KEYUP, key, 1);
    }
    menus = AwaitMenus(2, deadline);
  }
  Sleep(kDrawnMs);
  for (const HWND menu : menus) {
    RECT place{};
    if (GetWindowRect(menu, &place)) {
      std::printf("place menu %ld %ld %ld %ld\n", place.left, place.top, place.right, place.bottom);
    }
  }
  std::printf("placed\n");
  std::fflush(stdout);
  while (GetTickCount64() < deadline &&
         GetFileAttributesW(shown.go_file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Sleep(kPollMs);
  }
  PostMessageW(shown.owner, kEndMenu, 0, 0);
  return 0;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 4) return Fail("usage", 0);
  const HRESULT initialized = OleInitialize(nullptr);
  if (FAILED(initialized)) return Fail("ole", Code(initialized));
  IShellItemArray* selection = nullptr;
  HRESULT result =
      SelectionOf(std::vector<std::wstring>(arguments + 3, arguments + count), &selection);
  if (FAILED(result)) return Fail("selection", Code(result));
  CLSID class_id;
  result = CLSIDFromString(arguments[1], &class_id);
  IExplorerCommand* top = nullptr;
  if (SUCCEEDED(result)) {
    result = CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, IID_IExplorerCommand,
                              reinterpret_cast<void**>(&top));
  }
  if (FAILED(result)) return Fail("activation", Code(result));

  WNDCLASSW kind{};
  kind.lpfnWndProc = OwnerProc;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = L"Vantorel.CommandMenuProbe";
  if (RegisterClassW(&kind) == 0) return Fail("class", GetLastError());
  Shown shown;
  shown.go_file = arguments[2];
  shown.owner = CreateWindowExW(WS_EX_TOOLWINDOW, kind.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, kind.hInstance, nullptr);
  if (shown.owner == nullptr) return Fail("window", GetLastError());

  Built built;
  const HMENU menu = CreatePopupMenu();
  AddCommand(menu, top, selection, "top", 0, built);
  PrintItems(menu, "");
  if (GetMenuItemCount(menu) <= 0) return Fail("hidden", 0);
  MENUITEMINFOW first{};
  first.cbSize = sizeof first;
  first.fMask = MIIM_SUBMENU;
  shown.open_sub_menu = GetMenuItemInfoW(menu, 0, TRUE, &first) && first.hSubMenu != nullptr;

  const HANDLE watcher = CreateThread(nullptr, 0, Watch, &shown, 0, nullptr);
  if (watcher == nullptr) return Fail("thread", GetLastError());
  SetForegroundWindow(shown.owner);
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, kMenuLeft, kMenuTop, 0,
                                     shown.owner, nullptr);
  std::printf("chosen %d\n", chosen);
  std::fflush(stdout);
  WaitForSingleObject(watcher, INFINITE);
  CloseHandle(watcher);
  DestroyMenu(menu);
  for (const HICON icon : built.icons) DestroyIcon(icon);
  top->Release();
  selection->Release();
  DestroyWindow(shown.owner);
  OleUninitialize();
  return 0;
}
