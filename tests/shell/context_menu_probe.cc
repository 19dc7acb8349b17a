// Shows the context menu the shell builds for one file, as Explorer does on
// a right click: the file's IContextMenu from its folder's
// IShellFolder::GetUIObjectOf, filled with QueryContextMenu and shown with
// TrackPopupMenu. Used for the README's picture of the menu.
//
//   context_menu_probe.exe <file> <go file> [<verb to point at>]
//
// Prints, one a line (texts in hexadecimal UTF-16LE bytes):
//   item <position> <command id> <verb hex> <label hex>   each entry, in
//                         order ("-" for a separator, verb empty where the
//                         handler names none)
//   place menu <left> <top> <right> <bottom>   the shown menu on the screen,
//                         once it is drawn, with the mouse on the entry of
//                         the verb named (when there is one)
// then waits until the go file exists, closes the menu and prints "chosen 0".
// Exit status 0; on a failure "error <step> <code>" and exit status 1.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

#include "tests/support/hex_text.h"

namespace {

constexpr UINT kFirstCommand = 1;
constexpr UINT kLastCommand = 0x7FFF;
constexpr UINT kEndMenu = WM_APP + 1;
constexpr ULONGLONG kWaitMs = 120000;  // a guard against a run left alone only
constexpr DWORD kPollMs = 20;
constexpr DWORD kDrawnMs = 500;  // for the menu to draw the pointed entry
constexpr int kMenuLeft = 40;
constexpr int kMenuTop = 40;

struct Shown {
  HWND owner = nullptr;
  HMENU menu = nullptr;
  int pointed = -1;  // the position of the entry the mouse goes to, or -1
  std::wstring go_file;
};

IContextMenu2* handler2 = nullptr;  // owner-drawn entries and submenus

int Fail(const char* step, unsigned long code) {
  std::printf("error %s %08lx\n", step, code);
  std::fflush(stdout);
  return 1;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kEndMenu) {
    EndMenu();
    return 0;
  }
  if (handler2 != nullptr && (message == WM_INITMENUPOPUP || message == WM_DRAWITEM ||
                              message == WM_MEASUREITEM)) {
    if (SUCCEEDED(handler2->HandleMenuMsg(message, wparam, lparam))) return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Each entry's command ID, verb and label; the position of the entry whose
// verb is wanted (case aside), or -1.
int PrintItems(IContextMenu* handler, HMENU menu, const std::wstring& wanted) {
  int found = -1;
  const int count = GetMenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    wchar_t label[512] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = label;
    info.cch = ARRAYSIZE(label);
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) continue;
    if ((info.fType & MFT_SEPARATOR) != 0) {
      std::printf("item %d - - -\n", position);
      continue;
    }
    wchar_t verb[256] = {};
    if (info.wID < kFirstCommand || info.wID > kLastCommand ||
        FAILED(handler->GetCommandString(info.wID - kFirstCommand, GCS_VERBW, nullptr,
                                         reinterpret_cast<char*>(verb), ARRAYSIZE(verb)))) {
      verb[0] = L'\0';
    }
    if (!wanted.empty() && lstrcmpiW(verb, wanted.c_str()) == 0) found = position;
    std::printf("item %d %u %s %s\n", position, info.wID, Hex(verb).c_str(), Hex(label).c_str());
  }
  std::fflush(stdout);
  return found;
}

// Waits for the menu's window, points at the wanted entry, says where the
// menu is, and ends the menu once the go file exists.
DWORD WINAPI Watch(void* context) {
  const Shown& shown = *static_cast<const Shown*>(context);
  const ULONGLONG deadline = GetTickCount64() + kWaitMs;
  HWND window = nullptr;
  while (GetTickCount64() < deadline) {
    window = FindWindowW(L"#32768", nullptr);
    if (window != nullptr && IsWindowVisible(window)) break;
    window = nullptr;
    Sleep(kPollMs);
  }
  RECT place{};
  if (shown.pointed >= 0 && GetMenuItemRect(shown.owner, shown.menu,
                                            static_cast<UINT>(shown.pointed), &place)) {
    SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
  }
  Sleep(kDrawnMs);
  if (window != nullptr && GetWindowRect(window, &place)) {
    std::printf("place menu %ld %ld %ld %ld\n", place.left, place.top, place.right, place.bottom);
    std::fflush(stdout);
  }
  while (GetTickCount64() < deadline &&
         GetFileAttributesW(shown.go_file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    Sleep(kPollMs);
  }
  PostMessageW(shown.owner, kEndMenu, 0, 0);
  return 0;
}

// The file's context menu from the shell, as Explorer asks for it.
HRESULT MenuOf(const wchar_t* path, HWND owner, IContextMenu** handler) {
  PIDLIST_ABSOLUTE item = nullptr;
  HRESULT result = SHParseDisplayName(path, nullptr, &item, 0, nullptr);
  if (FAILED(result)) return result;
  IShellFolder* folder = nullptr;
  PCUITEMID_CHILD child = nullptr;
  result = SHBindToParent(item, IID_IShellFolder, reinterpret_cast<void**>(&folder), &child);
  if (SUCCEEDED(result)) {
    result = folder->GetUIObjectOf(owner, 1, &child, IID_IContextMenu, nullptr,
                                   reinterpret_cast<void**>(handler));
    folder->Release();
  }
  CoTaskMemFree(item);
  return result;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 3) return Fail("usage", 0);
  const HRESULT initialized = OleInitialize(nullptr);
  if (FAILED(initialized)) return Fail("ole", static_cast<unsigned long>(initialized));
  WNDCLASSW kind{};
  kind.lpfnWndProc = OwnerProc;
  kind.hInstance = GetModuleHandleW(nullptr);
  kind.lpszClassName = L"Vantorel.MenuProbe";
  if (RegisterClassW(&kind) == 0) return Fail("class", GetLastError());
  Shown shown;
  shown.go_file = arguments[2];
  shown.owner = CreateWindowExW(WS_EX_TOOLWINDOW, kind.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0,
                                nullptr, nullptr, kind.hInstance, nullptr);
  if (shown.owner == nullptr) return Fail("window", GetLastError());
  IContextMenu* handler = nullptr;
  HRESULT result = MenuOf(arguments[1], shown.owner, &handler);
  if (FAILED(result)) return Fail("menu", static_cast<unsigned long>(result));
  handler->QueryInterface(IID_IContextMenu2, reinterpret_cast<void**>(&handler2));
  shown.menu = CreatePopupMenu();
  result = handler->QueryContextMenu(shown.menu, 0, kFirstCommand, kLastCommand, CMF_NORMAL);
  if (FAILED(result)) return Fail("query", static_cast<unsigned long>(result));
  shown.pointed = PrintItems(handler, shown.menu, count > 3 ? arguments[3] : L"");
  const HANDLE watcher = CreateThread(nullptr, 0, Watch, &shown, 0, nullptr);
  if (watcher == nullptr) return Fail("thread", GetLastError());
  SetForegroundWindow(shown.owner);
  const BOOL chosen = TrackPopupMenu(shown.menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, kMenuLeft,
                                     kMenuTop, 0, shown.owner, nullptr);
  std::printf("chosen %d\n", chosen);
  std::fflush(stdout);
  WaitForSingleObject(watcher, INFINITE);
  CloseHandle(watcher);
  if (handler2 != nullptr) handler2->Release();
  handler->Release();
  DestroyMenu(shown.menu);
  DestroyWindow(shown.owner);
  OleUninitialize();
  return 0;
}
