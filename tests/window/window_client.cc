// Acts as a user at the keyboard and as a screen reader at the companion's
// window (VantorelShell.exe started without arguments):
// starts it in a job, finds its window, presses keys and clicks through
// SendInput as a keyboard and a mouse would, and reads the window from
// outside its process: the list's rows with LVM_GETITEMTEXTW and the
// header's items with HDM_GETITEMW in memory put into the window's process,
// in the layout of that process's bitness (as screen readers read list
// views: a 64-bit client writes a 32-bit program's structures as 32-bit
// code lays them out), the other controls' texts, states
// and places, the focus and the clipboard. Boxes captioned "Vantorel" that
// appear meanwhile (the worker's) are read and closed, progress windows read.
//
//   window_client.exe <request file>
//
// The request file has one command a line; text values are hexadecimal
// UTF-16LE bytes:
//   start <hex>          starts the command line and waits until its window
//                        is shown
//   wait-status <hex>    waits until the status line says exactly that
//   wait-notice          waits until the notice is shown in the list's place
//   wait-icon <n>        waits until row n has an icon
//   wait-rows <n>        waits until the list has n rows
//   wait-rows-over <n>   waits until the list has more than n rows
//   ready                does nothing: its "done ready" tells the test that
//                        the client got here
//   wait-file <hex>      waits until the file exists (the test's go-ahead)
//   read                 prints the window (see below)
//   key <keys>           presses keys: a name, or names joined by "+" held
//                        together (ctrl+a, shift+tab): f5, tab, enter,
//                        delete, space, down, up, home, end, ctrl, shift,
//                        alt, apps, or a letter or digit
//   type <hex>           types the text's characters
//   click-header <n>     clicks the header of column n with the mouse
//   clipboard            prints "clipboard <hex>", or "clipboard none"
//   dpi <n>              sends WM_DPICHANGED for n dots per inch, with the
//                        window's size scaled from the one it has as the
//                        size suggested
//   choose <title hex> <names hex>  in the file dialog of that title, types
//                        the names into its name box and presses Open
//   drop <hex>           drops the paths (joined by "|") onto the window
//   answer yes|no        how boxes with Yes and No are answered from then on
//                        (no to begin with); each prints "question <pid> <hex>"
//   wait-box             waits until a box of the window's own process that
//                        no wait-box has waited for yet was read (a box with
//                        OK: "box <pid> <hex>", then closed)
//   size <w>x<h>         sets the window's outer size, as a user drags it
//   wait-exit            waits until the window's process has ended (closed
//                        by a key), then prints "exit <status>"
//   sleep <ms>           waits, reading boxes
//   busy <ms>            for that long, asks the window every 10 ms to
//                        answer (WM_NULL) and prints "busy <the longest
//                        answer, in ms> <asks>"
//   busy-until-status <hex>  asks the window to answer (WM_NULL) until its
//                        status line says that; prints "busy <the longest
//                        answer, in ms> <asks>"
//   answers-until-looked <n>  asks the list for its count (LVM_GETITEMCOUNT)
//                        again and again until n of its rows have an icon
//                        and a description (a row at a time is looked at
//                        between asks); prints "answers <the longest
//                        answer> <the median answer> <asks> <late>", times
//                        in ms, late the rows first seen without their icon
//                        or description and later with them
//   run <hex>            starts the command line and waits for it to end;
//                        prints "ran <ms from its start to its end> <exit
//                        status>"
//   close                closes the window (WM_CLOSE), waits for
//                        everything started to end (but Explorer windows,
//                        which are ended with the client), and prints
//                        "exit <status>" of the window's process
// Printed by read:
//   title <hex>
//   style <list style hex> <list extended style hex> <window extended style hex>
//         <small image list hex>              (LVM_GETIMAGELIST: 0 for none)
//   label <hex> <visible> ; listname <hex>    the label, the list's own name
//   header <n> <hex> <format hex>             each column
//   width <n> <pixels>                        each column
//   rows <count>
//   row <n> <selected> <focused> <icon> <hex> <hex> <hex> <hex>   its cells (program,
//                        folder, state, description); icon: its image's place, -1 none
//   shown <first> <count>                     the rows scrolled into view
//   list <visible> ; notice <visible> <hex> <extended style hex> ; status <hex> ;
//   warning <visible> <hex> ; retry <visible> <hex> <enabled>
//   button <n> <hex> <enabled>
//   focus list|button<n>|label|notice|status|filter|retry|none|other
//   place <name> <left> <top> <right> <bottom>  each control, in the
//                        window's client area; "place client ..."; and
//                        "place window ...", the window on the screen
//   dpi <n>              the window's dots per inch (GetDpiForWindow)
//   awareness <n>        the window's DPI awareness (2: per monitor)
// Also printed, as they appear: "process <pid> <image hex> <command line
// hex>" for each process started in the job ("?" where it could not be
// read), "box <pid> <hex>" for each box read and closed, followed by
// "boxlook <pid> <owner> <buttons> <default> <icon>" (owner: window, none or
// other; buttons: the box's of OK, Yes and No, joined by "+"; default: the
// one drawn as the default button, or none; icon: 1 where an icon is shown), "progress <pid>
// <hex>" for each new text of a progress window, and "done <command> <ms
// since the window's process was started>" after each command. Exit
// status 0; on a failure of the client itself a line "error <step>
// <code>" and exit status 1.
#include <windows.h>
#include <shlobj.h>
#include <commctrl.h>
#include <winternl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "tests/support/hex_text.h"

namespace {

constexpr ULONGLONG kWaitMs = 120000;  // a guard against a hung window only
constexpr DWORD kPollMs = 10;
constexpr ULONGLONG kProcessInfoMs = 20000;  // how long a new process's image may take to read
const wchar_t kWindowClass[] = L"Vantorel.ProgramsWindow";
constexpr int kListId = 101;
constexpr int kLabelId = 100;
constexpr int kNoticeId = 102;
constexpr int kStatusId = 103;
constexpr int kWarningId = 104;
constexpr int kFilterId = 105;
constexpr int kRetryId = 106;
constexpr int kFirstButtonId = 110;
constexpr int kButtons = 5;
constexpr int kColumns = 4;
constexpr UINT kDpiChanged = 0x02E0;
constexpr int kTextUnits = 2048;

struct Client {
  HANDLE job = nullptr;
  HANDLE port = nullptr;
  HANDLE process = nullptr;  // the window's
  DWORD pid = 0;
  bool narrow = false;  // the window's process is 32-bit and this client 64-bit
  HWND window = nullptr;
  std::set<HWND> boxes_seen;
  bool answer_yes = false;  // how a box with Yes and No is answered
  int own_boxes_read = 0;    // boxes of the window's process read so far
  int own_boxes_waited = 0;  // of them, those a wait-box has waited for
  std::map<HWND, std::wstring> progress_texts;
  std::set<DWORD> running;
  std::map<DWORD, std::wstring> images;  // of the processes started
  LARGE_INTEGER started{};  // when the window's process was started
};

Client client;

[[noreturn]] void Fail(const char* step, unsigned long code) {
  std::printf("error %s %08lx\n", step, code);
  std::fflush(stdout);
  if (client.job != nullptr) TerminateJobObject(client.job, 1);
  std::exit(1);
}

std::wstring FromHex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(hex.c_str() + i, "%2x", &value) != 1) Fail("hex", 0);
    bytes.push_back(static_cast<char>(value));
  }
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::wstring TextOf(HWND control) {
  wchar_t text[kTextUnits];
  const int length = GetWindowTextW(control, text, kTextUnits);
  return std::wstring(text, length > 0 ? length : 0);
}

// Boxes: read, printed and closed with OK; progress windows printed when
// their texts change.
BOOL CALLBACK AddChildText(HWND child, LPARAM context) {
  std::wstring& texts = *reinterpret_cast<std::wstring*>(context);
  const std::wstring text = TextOf(child);
  if (!text.empty() && IsWindowVisible(child)) texts.append(text).push_back(L'\n');
  return TRUE;
}

BOOL CALLBACK FindShownIcon(HWND child, LPARAM context) {
  wchar_t kind[16];
  if (GetClassNameW(child, kind, 16) != 0 && lstrcmpiW(kind, L"Static") == 0 &&
      (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && IsWindowVisible(child) &&
      SendMessageW(child, STM_GETICON, 0, 0) != 0) {
    *reinterpret_cast<bool*>(context) = true;
    return FALSE;
  }
  return TRUE;
}

// How a box looks to a screen reader: whose it is, its buttons, which of
// them is the default, and whether it shows an icon.
void PrintBoxLook(HWND box, DWORD process) {
  const HWND owner = GetWindow(box, GW_OWNER);
  std::string buttons;
  const char* default_name = "none";  // the button drawn as the default
  for (const auto& [id, name] : {std::pair<int, const char*>{IDOK, "ok"}, {IDYES, "yes"}, {IDNO, "no"}}) {
    const HWND button = GetDlgItem(box, id);
    if (button == nullptr) continue;
    if (!buttons.empty()) buttons += '+';
    buttons += name;
    if ((GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) default_name = name;
  }
  bool icon = false;
  EnumChildWindows(box, FindShownIcon, reinterpret_cast<LPARAM>(&icon));
  std::printf("boxlook %lu %s %s %s %d\n", process,
              owner == nullptr ? "none" : owner == client.window ? "window" : "other",
              buttons.empty() ? "none" : buttons.c_str(), default_name, icon ? 1 : 0);
}

BOOL CALLBACK CloseBox(HWND window, LPARAM) {
  wchar_t caption[16];
  wchar_t kind[16];
  if (GetWindowTextW(window, caption, 16) == 0 || lstrcmpW(caption, L"Vantorel") != 0 ||
      GetClassNameW(window, kind, 16) == 0 || lstrcmpW(kind, L"#32770") != 0 ||
      !IsWindowVisible(window) || client.boxes_seen.count(window) != 0) {
    return TRUE;
  }
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (GetDlgItem(window, 0xFFFF) == nullptr) {
    std::wstring texts;
    EnumChildWindows(window, AddChildText, reinterpret_cast<LPARAM>(&texts));
    std::wstring& last = client.progress_texts[window];
    if (texts != last) {
      last = texts;
      std::printf("progress %lu %s\n", process, Hex(texts).c_str());
    }
    return TRUE;
  }
  wchar_t text[4096];
  const UINT length = GetDlgItemTextW(window, 0xFFFF, text, 4096);
  // A question (Yes and No) is answered as asked; any other box is closed.
  const bool question = GetDlgItem(window, IDYES) != nullptr;
  std::printf("%s %lu %s\n", question ? "question" : "box", process,
              Hex(std::wstring(text, length)).c_str());
  PrintBoxLook(window, process);
  if (!question && process == client.pid) ++client.own_boxes_read;
  client.boxes_seen.insert(window);
  PostMessageW(window, WM_COMMAND, question ? (client.answer_yes ? IDYES : IDNO) : IDOK, 0);
  return TRUE;
}

// A process the job reports started: its image and command line, where
// they can be read before it ends ("?" where not).
void PrintProcess(DWORD pid) {
  std::wstring image = L"?";
  std::wstring command_line = L"?";
  constexpr DWORD kAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE;
  HANDLE process = OpenProcess(kAccess, FALSE, pid);
  using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
  const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  // A process just made may not have its image and parameters in place yet
  // (for seconds where its CPU is emulated).
  // Under load Wine may refuse to open a process it has only begun to make:
  // it is asked again until it opens or ends.
  const ULONGLONG until = GetTickCount64() + kProcessInfoMs;
  while (process == nullptr && GetLastError() != ERROR_INVALID_PARAMETER &&
         GetTickCount64() < until) {
    Sleep(2);
    process = OpenProcess(kAccess, FALSE, pid);
  }
  while (process != nullptr && GetTickCount64() < until) {
    if (image == L"?") {
      wchar_t path[MAX_PATH * 4];
      DWORD length = MAX_PATH * 4;
      if (QueryFullProcessImageNameW(process, 0, path, &length)) image.assign(path, length);
    }
    // The command line from the process's own parameters, as a debugger
    // reads it (a process of this client's bitness).
    PROCESS_BASIC_INFORMATION basic{};
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    if (command_line == L"?" && query != nullptr &&
        query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) >= 0 &&
        ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) &&
        peb.ProcessParameters != nullptr &&
        ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters,
                          nullptr) &&
        parameters.CommandLine.Length > 0) {
      std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
      // Read too early, the text may still be zeros.
      if (ReadProcessMemory(process, parameters.CommandLine.Buffer, text.data(),
                            parameters.CommandLine.Length, nullptr) &&
          text[0] != L'\0') {
        command_line = text;
      }
    }
    if ((image != L"?" && command_line != L"?") || WaitForSingleObject(process, 2) == WAIT_OBJECT_0) {
      break;
    }
  }
  if (process != nullptr) CloseHandle(process);
  client.images[pid] = image;
  std::printf("process %lu %s %s\n", pid, Hex(image).c_str(), Hex(command_line).c_str());
}

// The job's reports of starts and ends, and the boxes.
void Tend(DWORD wait_ms) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  EnumWindows(CloseBox, 0);
  DWORD event = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED detail = nullptr;
  while (GetQueuedCompletionStatus(client.port, &event, &key, &detail, wait_ms)) {
    wait_ms = 0;
    const auto pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
    if (pid == GetCurrentProcessId()) continue;
    if (event == JOB_OBJECT_MSG_NEW_PROCESS) {
      client.running.insert(pid);
      PrintProcess(pid);
    }
    if (event == JOB_OBJECT_MSG_EXIT_PROCESS || event == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) {
      client.running.erase(pid);
    }
  }
}

template <typename Ready>
void WaitFor(const char* what, Ready ready) {
  const ULONGLONG deadline = GetTickCount64() + kWaitMs;
  while (!ready()) {
    if (GetTickCount64() > deadline) Fail(what, 0);
    Tend(kPollMs);
  }
}

HWND Control(int id) { return GetDlgItem(client.window, id); }

BOOL CALLBACK FindOwnWindow(HWND window, LPARAM context) {
  wchar_t kind[64];
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == client.pid && GetClassNameW(window, kind, 64) != 0 &&
      lstrcmpW(kind, kWindowClass) == 0 && IsWindowVisible(window)) {
    *reinterpret_cast<HWND*>(context) = window;
    return FALSE;
  }
  return TRUE;
}

// Milliseconds since the window's process was started.
double ElapsedMs() {
  if (client.started.QuadPart == 0) return 0;
  LARGE_INTEGER now{};
  LARGE_INTEGER frequency{};
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - client.started.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

void Start(const std::wstring& command_line) {
  std::wstring line = command_line;
  QueryPerformanceCounter(&client.started);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    Fail("start", GetLastError());
  }
  CloseHandle(started.hThread);
  client.process = started.hProcess;
  client.pid = started.dwProcessId;
  BOOL wow64 = FALSE;
  if (!IsWow64Process(client.process, &wow64)) Fail("wow64", GetLastError());
  client.narrow = sizeof(void*) == 8 && wow64 != FALSE;
  WaitFor("window", []() {
    HWND found = nullptr;
    EnumWindows(FindOwnWindow, reinterpret_cast<LPARAM>(&found));
    client.window = found;
    return found != nullptr;
  });
}

// Memory in the window's process, for the list's and header's messages.
struct Remote {
  HANDLE process = nullptr;
  char* base = nullptr;
  explicit Remote(SIZE_T size) {
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                          client.pid);
    if (process == nullptr) Fail("open-process", GetLastError());
    base = static_cast<char*>(
        VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (base == nullptr) Fail("remote-memory", GetLastError());
    if (client.narrow && reinterpret_cast<ULONG_PTR>(base) + size > 0xFFFFFFFFu) Fail("remote-memory", 0);
  }
  ~Remote() {
    VirtualFreeEx(process, base, 0, MEM_RELEASE);
    CloseHandle(process);
  }
  Remote(const Remote&) = delete;
  Remote& operator=(const Remote&) = delete;
  void Write(SIZE_T offset, const void* data, SIZE_T size) const {
    if (!WriteProcessMemory(process, base + offset, data, size, nullptr)) Fail("write", GetLastError());
  }
  void Read(SIZE_T offset, void* data, SIZE_T size) const {
    if (!ReadProcessMemory(process, base + offset, data, size, nullptr)) Fail("read", GetLastError());
  }
};

// LVITEMW and HDITEMW as 32-bit code lays them out (pointers and LPARAMs of
// 4 bytes), for a 32-bit window read by this client built for x86-64.
struct ListItem32 {
  UINT mask;
  int iItem;
  int iSubItem;
  UINT state;
  UINT stateMask;
  ULONG pszText;
  int cchTextMax;
  int iImage;
  ULONG lParam;
  int iIndent;
  int iGroupId;
  UINT cColumns;
  ULONG puColumns;
  ULONG piColFmt;
  int iGroup;
};
static_assert(sizeof(ListItem32) == 60, "LVITEMW of 32-bit code");
struct HeaderItem32 {
  UINT mask;
  int cxy;
  ULONG pszText;
  ULONG hbm;
  int cchTextMax;
  int fmt;
  ULONG lParam;
  int iImage;
  int iOrder;
  UINT type;
  ULONG pvFilter;
  UINT state;
};
static_assert(sizeof(HeaderItem32) == 48, "HDITEMW of 32-bit code");

// The remote memory of a read: the item's structure, then its text.
constexpr SIZE_T kItemBytes = 128;
static_assert(sizeof(LVITEMW) <= kItemBytes && sizeof(HDITEMW) <= kItemBytes, "room for an item");
constexpr SIZE_T kReadBytes = kItemBytes + kTextUnits * sizeof(wchar_t);

// The address of the item's text, as the item's field holds it.
template <typename Field>
Field TextAddress(const Remote& remote) {
  char* const text = remote.base + kItemBytes;
  if constexpr (std::is_pointer_v<Field>) {
    return reinterpret_cast<Field>(text);
  } else {
    return static_cast<Field>(reinterpret_cast<ULONG_PTR>(text));
  }
}

std::wstring ReadText(const Remote& remote) {
  wchar_t text[kTextUnits] = {};
  remote.Read(kItemBytes, text, sizeof text - sizeof(wchar_t));
  return text;
}

// Item: LVITEMW or ListItem32. The length of the cell's text.
template <typename Item>
LRESULT AskCellText(const Remote& remote, HWND list, int row, int column) {
  Item item{};
  item.iSubItem = column;
  item.cchTextMax = kTextUnits;
  item.pszText = TextAddress<decltype(item.pszText)>(remote);
  remote.Write(0, &item, sizeof item);
  return SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(remote.base));
}

// Item: LVITEMW or ListItem32. The row's icon, its place in the list's image list.
template <typename Item>
int AskIcon(const Remote& remote, HWND list, int row) {
  Item item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = -2;  // unset: the list gave nothing
  remote.Write(0, &item, sizeof item);
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.base));
  remote.Read(0, &item, sizeof item);
  return item.iImage;
}

std::wstring CellText(const Remote& remote, HWND list, int row, int column) {
  const LRESULT length = client.narrow ? AskCellText<ListItem32>(remote, list, row, column)
                                       : AskCellText<LVITEMW>(remote, list, row, column);
  const std::wstring text = ReadText(remote);
  return text.substr(0, length > 0 ? static_cast<size_t>(length) : 0);
}

// Item: HDITEMW or HeaderItem32. The column's format; its text is left in
// the remote memory.
template <typename Item>
int AskHeaderItem(const Remote& remote, HWND header, int column) {
  Item item{};
  item.mask = HDI_TEXT | HDI_FORMAT;
  item.cchTextMax = kTextUnits;
  item.pszText = TextAddress<decltype(item.pszText)>(remote);
  remote.Write(0, &item, sizeof item);
  SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(remote.base));
  remote.Read(0, &item, sizeof item);
  return item.fmt;
}

void PrintHeader(const Remote& remote, HWND list) {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int column = 0; column < count; ++column) {
    const int format = client.narrow ? AskHeaderItem<HeaderItem32>(remote, header, column)
                                     : AskHeaderItem<HDITEMW>(remote, header, column);
    std::printf("header %d %s %x\n", column, Hex(ReadText(remote)).c_str(),
                static_cast<unsigned>(format));
    std::printf("width %d %ld\n", column,
                static_cast<long>(SendMessageW(list, LVM_GETCOLUMNWIDTH, column, 0)));
  }
}

void PrintPlace(const char* name, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, client.window, reinterpret_cast<POINT*>(&rect), 2);
  std::printf("place %s %ld %ld %ld %ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
}

const char* FocusName(HWND focus) {
  if (focus == nullptr) return "none";
  if (focus == Control(kListId)) return "list";
  if (focus == Control(kLabelId)) return "label";
  if (focus == Control(kNoticeId)) return "notice";
  if (focus == Control(kStatusId)) return "status";
  if (focus == Control(kFilterId)) return "filter";
  if (focus == Control(kRetryId)) return "retry";
  static char name[16];
  for (int button = 0; button < kButtons; ++button) {
    if (focus == Control(kFirstButtonId + button)) {
      std::snprintf(name, sizeof name, "button%d", button);
      return name;
    }
  }
  return "other";
}

void Read() {
  const HWND list = Control(kListId);
  std::printf("title %s\n", Hex(TextOf(client.window)).c_str());
  std::printf("style %lx %lx %lx %llx\n", static_cast<unsigned long>(GetWindowLongW(list, GWL_STYLE)),
              static_cast<unsigned long>(SendMessageW(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)),
              static_cast<unsigned long>(GetWindowLongW(client.window, GWL_EXSTYLE)),
              static_cast<unsigned long long>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0)));
  std::printf("label %s %d\n", Hex(TextOf(Control(kLabelId))).c_str(),
              IsWindowVisible(Control(kLabelId)) ? 1 : 0);
  std::printf("listname %s\n", Hex(TextOf(list)).c_str());
  const Remote remote(kReadBytes);
  PrintHeader(remote, list);
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::printf("rows %d\n", rows);
  for (int row = 0; row < rows; ++row) {
    const UINT state = static_cast<UINT>(
        SendMessageW(list, LVM_GETITEMSTATE, row, LVIS_SELECTED | LVIS_FOCUSED));
    std::printf("row %d %d %d", row, (state & LVIS_SELECTED) ? 1 : 0, (state & LVIS_FOCUSED) ? 1 : 0);
    const int icon = client.narrow ? AskIcon<ListItem32>(remote, list, row)
                                   : AskIcon<LVITEMW>(remote, list, row);
    std::printf(" %d", icon);
    for (int column = 0; column < kColumns; ++column) {
      std::printf(" %s", Hex(CellText(remote, list, row, column)).c_str());
    }
    std::printf("\n");
  }
  std::printf("shown %d %d\n", static_cast<int>(SendMessageW(list, LVM_GETTOPINDEX, 0, 0)),
              static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0)));
  std::printf("list %d\n", IsWindowVisible(list) ? 1 : 0);
  std::printf("notice %d %s %lx\n", IsWindowVisible(Control(kNoticeId)) ? 1 : 0,
              Hex(TextOf(Control(kNoticeId))).c_str(),
              static_cast<unsigned long>(GetWindowLongW(Control(kNoticeId), GWL_EXSTYLE)));
  std::printf("status %s\n", Hex(TextOf(Control(kStatusId))).c_str());
  std::printf("warning %d %s\n", IsWindowVisible(Control(kWarningId)) ? 1 : 0,
              Hex(TextOf(Control(kWarningId))).c_str());
  for (int button = 0; button < kButtons; ++button) {
    const HWND control = Control(kFirstButtonId + button);
    std::printf("button %d %s %d\n", button, Hex(TextOf(control)).c_str(),
                IsWindowEnabled(control) ? 1 : 0);
  }
  std::printf("retry %d %s %d\n", IsWindowVisible(Control(kRetryId)) ? 1 : 0,
              Hex(TextOf(Control(kRetryId))).c_str(), IsWindowEnabled(Control(kRetryId)) ? 1 : 0);
  GUITHREADINFO thread{};
  thread.cbSize = sizeof thread;
  GetGUIThreadInfo(GetWindowThreadProcessId(client.window, nullptr), &thread);
  std::printf("focus %s\n", FocusName(thread.hwndFocus));
  RECT area{};
  GetClientRect(client.window, &area);
  std::printf("place client %ld %ld %ld %ld\n", area.left, area.top, area.right, area.bottom);
  RECT frame{};
  GetWindowRect(client.window, &frame);
  std::printf("place window %ld %ld %ld %ld\n", frame.left, frame.top, frame.right, frame.bottom);
  PrintPlace("label", Control(kLabelId));
  PrintPlace("list", list);
  PrintPlace("notice", Control(kNoticeId));
  PrintPlace("retry", Control(kRetryId));
  PrintPlace("status", Control(kStatusId));
  PrintPlace("warning", Control(kWarningId));
  for (int button = 0; button < kButtons; ++button) {
    char name[16];
    std::snprintf(name, sizeof name, "button%d", button);
    PrintPlace(name, Control(kFirstButtonId + button));
  }
  using ContextFunction = void*(WINAPI*)(HWND);
  using AwarenessFunction = int(WINAPI*)(void*);
  const HMODULE user32 = GetModuleHandleW(L"user32.dll");
  const auto context = reinterpret_cast<ContextFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
  const auto awareness = reinterpret_cast<AwarenessFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  using DpiFunction = UINT(WINAPI*)(HWND);
  const auto dpi = reinterpret_cast<DpiFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  std::printf("dpi %u\n", dpi != nullptr ? dpi(client.window) : 0);
  std::printf("awareness %d\n",
              context != nullptr && awareness != nullptr ? awareness(context(client.window)) : -1);
}

WORD KeyCode(const std::string& name) {
  static const std::map<std::string, WORD> kKeys = {
      {"f5", VK_F5},       {"tab", VK_TAB},     {"enter", VK_RETURN}, {"delete", VK_DELETE},
      {"space", VK_SPACE}, {"down", VK_DOWN},   {"up", VK_UP},        {"home", VK_HOME},
      {"end", VK_END},     {"ctrl", VK_CONTROL}, {"shift", VK_SHIFT}, {"alt", VK_MENU},
      {"apps", VK_APPS},   {"escape", VK_ESCAPE}};
  const auto known = kKeys.find(name);
  if (known != kKeys.end()) return known->second;
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
  }
  Fail("key-name", 0);
}

void Send(std::vector<INPUT>& inputs) {
  if (SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) {
    Fail("send-input", GetLastError());
  }
}

void Foreground() {
  SetForegroundWindow(client.window);
  WaitFor("foreground", []() { return GetForegroundWindow() == client.window; });
}

// Waits until the window has taken everything sent so far.
void Settle() {
  DWORD_PTR answer = 0;
  for (int i = 0; i < 3; ++i) {
    Tend(20);
    SendMessageTimeoutW(client.window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
  }
}

void Keys(const std::string& keys) {
  std::vector<WORD> codes;
  size_t begin = 0;
  for (;;) {
    const size_t plus = keys.find('+', begin);
    codes.push_back(KeyCode(keys.substr(begin, plus - begin)));
    if (plus == std::string::npos) break;
    begin = plus + 1;
  }
  Foreground();
  std::vector<INPUT> inputs;
  for (const WORD code : codes) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    inputs.push_back(input);
  }
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *code;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  Send(inputs);
  Settle();
}

void Type(const std::wstring& text) {
  Foreground();
  std::vector<INPUT> inputs;
  for (const wchar_t unit : text) {
    for (const DWORD flags : {DWORD{KEYEVENTF_UNICODE}, DWORD{KEYEVENTF_UNICODE | KEYEVENTF_KEYUP}}) {
      INPUT input{};
      input.type = INPUT_KEYBOARD;
      input.ki.wScan = unit;
      input.ki.dwFlags = flags;
      inputs.push_back(input);
    }
  }
  Send(inputs);
  Settle();
}

void ClickHeader(int column) {
  const HWND header =
      reinterpret_cast<HWND>(SendMessageW(Control(kListId), LVM_GETHEADER, 0, 0));
  const Remote remote(sizeof(RECT));
  SendMessageW(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(remote.base));
  RECT rect{};
  remote.Read(0, &rect, sizeof rect);
  POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ClientToScreen(header, &point);
  Foreground();
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN) > 0 ? GetSystemMetrics(SM_CXSCREEN) : 1;
  const int height = GetSystemMetrics(SM_CYSCREEN) > 0 ? GetSystemMetrics(SM_CYSCREEN) : 1;
  std::vector<INPUT> inputs;
  for (const DWORD flags : {DWORD{MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE},
                            DWORD{MOUSEEVENTF_LEFTDOWN}, DWORD{MOUSEEVENTF_LEFTUP}}) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = MulDiv(point.x, 65535, width - 1);
    input.mi.dy = MulDiv(point.y, 65535, height - 1);
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    inputs.push_back(input);
  }
  Send(inputs);
  Settle();
}

void PrintClipboard() {
  if (!OpenClipboard(nullptr)) Fail("clipboard", GetLastError());
  const HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) {
    std::printf("clipboard none\n");
  } else {
    const auto* text = static_cast<const wchar_t*>(GlobalLock(data));
    std::printf("clipboard %s\n", Hex(text != nullptr ? text : L"").c_str());
    GlobalUnlock(data);
  }
  CloseClipboard();
}

void ChangeDpi(UINT dpi) {
  RECT rect{};
  GetWindowRect(client.window, &rect);
  const UINT old = 96;  // the window's scale under Wine's default
  RECT suggested{rect.left, rect.top,
                 rect.left + MulDiv(rect.right - rect.left, static_cast<int>(dpi), old),
                 rect.top + MulDiv(rect.bottom - rect.top, static_cast<int>(dpi), old)};
  const Remote remote(sizeof suggested);
  remote.Write(0, &suggested, sizeof suggested);
  SendMessageW(client.window, kDpiChanged, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote.base));
  Settle();
}

struct DialogSearch {
  const std::wstring* title;
  HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM context) {
  auto* looking = reinterpret_cast<DialogSearch*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == client.pid && IsWindowVisible(window) && TextOf(window) == *looking->title) {
    looking->found = window;
    return FALSE;
  }
  return TRUE;
}

// A top-level window of the companion titled title, once it is shown.
HWND WaitForDialog(const std::wstring& title) {
  DialogSearch search{&title, nullptr};
  WaitFor("dialog", [&search]() {
    EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  });
  return search.found;
}

BOOL CALLBACK FindNameBox(HWND child, LPARAM context) {
  wchar_t kind[16];
  if (GetClassNameW(child, kind, 16) != 0 && lstrcmpiW(kind, L"Edit") == 0 &&
      IsWindowVisible(child) && IsWindowEnabled(child)) {
    *reinterpret_cast<HWND*>(context) = child;
    return FALSE;
  }
  return TRUE;
}

// In the file dialog titled title: the file name typed into its name box,
// then Open (IDOK), as a user does.
void Choose(const std::wstring& title, const std::wstring& names) {
  const HWND dialog = WaitForDialog(title);
  HWND edit = nullptr;
  EnumChildWindows(dialog, FindNameBox, reinterpret_cast<LPARAM>(&edit));
  if (edit == nullptr) Fail("choose-edit", 0);
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(names.c_str()));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  WaitFor("choose", [dialog]() { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
  Settle();
}

// Paths (joined by "|") dropped onto the window, as Explorer's drag and
// drop hands them: a DROPFILES block of wide paths in the window's memory.
void Drop(const std::wstring& joined) {
  std::wstring paths;
  for (const wchar_t unit : joined) paths.push_back(unit == L'|' ? L'\0' : unit);
  paths.append(2, L'\0');
  DROPFILES header{};
  header.pFiles = sizeof header;
  header.fWide = TRUE;
  const SIZE_T size = sizeof header + paths.size() * sizeof(wchar_t);
  const Remote remote(size);
  remote.Write(0, &header, sizeof header);
  remote.Write(sizeof header, paths.data(), paths.size() * sizeof(wchar_t));
  SendMessageW(client.window, WM_DROPFILES, reinterpret_cast<WPARAM>(remote.base), 0);
  Settle();
}

void Busy(DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  ULONGLONG longest = 0;
  int asks = 0;
  while (GetTickCount64() < end) {
    const ULONGLONG asked = GetTickCount64();
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(client.window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer);
    const ULONGLONG took = GetTickCount64() - asked;
    if (took > longest) longest = took;
    ++asks;
    Tend(kPollMs);
  }
  std::printf("busy %llu %d\n", longest, asks);
}

// Asks the window to answer (WM_NULL) again and again until its status
// line says text; prints the longest answer and how many were asked.
void BusyUntilStatus(const std::wstring& text) {
  ULONGLONG longest = 0;
  int asks = 0;
  const ULONGLONG deadline = GetTickCount64() + kWaitMs;
  while (TextOf(Control(kStatusId)) != text) {
    if (GetTickCount64() > deadline) Fail("busy-until-status", 0);
    const ULONGLONG asked = GetTickCount64();
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(client.window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer);
    longest = std::max(longest, GetTickCount64() - asked);
    ++asks;
    Tend(0);
  }
  std::printf("busy %llu %d\n", longest, asks);
}

// The list asked for its count without a pause, and between two asks one
// of the rows not yet complete looked at (from the last row up, the window
// looking its files up roughly from the top), until n rows have an icon
// and a description: how long the list took to answer.
void AnswersUntilLooked(int n) {
  const HWND list = Control(kListId);
  const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  std::vector<int> pending;
  for (int row = 0; row < rows; ++row) pending.push_back(row);
  const Remote remote(kReadBytes);
  const auto complete = [&remote, list](int row) {
    const int icon = client.narrow ? AskIcon<ListItem32>(remote, list, row)
                                   : AskIcon<LVITEMW>(remote, list, row);
    return icon >= 0 && !CellText(remote, list, row, kColumns - 1).empty();
  };
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);
  std::vector<double> answers;
  std::set<int> seen_incomplete;
  int late = 0;
  int looked = 0;
  constexpr std::size_t kFromTheEnd = ~std::size_t{0};
  std::size_t next = kFromTheEnd;
  const ULONGLONG deadline = GetTickCount64() + kWaitMs;
  while (looked < n) {
    if (GetTickCount64() > deadline || pending.empty()) Fail("answers-until-looked", looked);
    LARGE_INTEGER asked{};
    LARGE_INTEGER answered{};
    DWORD_PTR count = 0;
    QueryPerformanceCounter(&asked);
    SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 30000, &count);
    QueryPerformanceCounter(&answered);
    answers.push_back(static_cast<double>(answered.QuadPart - asked.QuadPart) * 1000.0 /
                      static_cast<double>(frequency.QuadPart));
    if (next >= pending.size()) next = pending.size() - 1;
    if (complete(pending[next])) {
      late += static_cast<int>(seen_incomplete.count(pending[next]));
      pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(next));
      ++looked;
    } else {
      seen_incomplete.insert(pending[next]);
    }
    next = next == 0 ? kFromTheEnd : next - 1;
    Tend(0);
  }
  std::vector<double> sorted = answers;
  std::sort(sorted.begin(), sorted.end());
  std::printf("answers %.1f %.1f %lu %d\n", sorted.empty() ? 0.0 : sorted.back(),
              sorted.empty() ? 0.0 : sorted[sorted.size() / 2],
              static_cast<unsigned long>(answers.size()), late);
}

// Runs a program in the job until it ends; prints how long it took, from
// its start, and its exit status.
void RunToEnd(const std::wstring& command_line) {
  std::wstring line = command_line;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  LARGE_INTEGER begin{};
  LARGE_INTEGER end{};
  LARGE_INTEGER frequency{};
  QueryPerformanceCounter(&begin);
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    Fail("run", GetLastError());
  }
  WaitForSingleObject(started.hProcess, INFINITE);
  QueryPerformanceCounter(&end);
  QueryPerformanceFrequency(&frequency);
  DWORD status = 0;
  GetExitCodeProcess(started.hProcess, &status);
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  std::printf("ran %.1f %lu\n",
              static_cast<double>(end.QuadPart - begin.QuadPart) * 1000.0 /
                  static_cast<double>(frequency.QuadPart),
              status);
}

void Close() {
  PostMessageW(client.window, WM_CLOSE, 0, 0);
  WaitFor("close", []() { return WaitForSingleObject(client.process, 0) == WAIT_OBJECT_0; });
  // Everything else the window started ends on its own (the workers, once
  // their boxes are closed), except Explorer windows it opened: those the
  // job ends when the client does.
  WaitFor("all-ended", []() {
    for (const DWORD pid : client.running) {
      std::wstring& image = client.images[pid];
      // One whose image could not be read when it started (Wine, under
      // load): asked again now, and one that has ended since counts so,
      // whether or not the job's report of its end came.
      if (image == L"?") {
        const HANDLE process =
            OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
        if (process == nullptr) continue;
        const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        wchar_t path[MAX_PATH * 4];
        DWORD length = MAX_PATH * 4;
        if (!ended && QueryFullProcessImageNameW(process, 0, path, &length)) {
          image.assign(path, length);
        }
        CloseHandle(process);
        if (ended) continue;
      }
      const size_t name = image.find_last_of(L'\\');
      if (lstrcmpiW(image.c_str() + (name == std::wstring::npos ? 0 : name + 1), L"explorer.exe") != 0) {
        return false;
      }
    }
    return true;
  });
  DWORD status = 0;
  GetExitCodeProcess(client.process, &status);
  std::printf("exit %lu\n", status);
}

void Run(const std::string& name, const std::string& value) {
  if (name == "start") {
    Start(FromHex(value));
  } else if (name == "wait-status") {
    const std::wstring wanted = FromHex(value);
    WaitFor("wait-status", [&wanted]() { return TextOf(Control(kStatusId)) == wanted; });
  } else if (name == "wait-notice") {
    WaitFor("wait-notice", []() { return IsWindowVisible(Control(kNoticeId)) != FALSE; });
  } else if (name == "wait-icon") {
    // Until the row has an icon: they come after the reading.
    const int row = std::atoi(value.c_str());
    WaitFor("wait-icon", [row]() {
      const Remote remote(kReadBytes);
      const int icon = client.narrow ? AskIcon<ListItem32>(remote, Control(kListId), row)
                                     : AskIcon<LVITEMW>(remote, Control(kListId), row);
      return icon >= 0;
    });
  } else if (name == "wait-rows") {
    const LRESULT rows = std::strtol(value.c_str(), nullptr, 10);
    WaitFor("wait-rows", [rows]() {
      return SendMessageW(Control(kListId), LVM_GETITEMCOUNT, 0, 0) == rows;
    });
  } else if (name == "wait-rows-over") {
    const LRESULT rows = std::strtol(value.c_str(), nullptr, 10);
    WaitFor("wait-rows-over", [rows]() {
      return SendMessageW(Control(kListId), LVM_GETITEMCOUNT, 0, 0) > rows;
    });
  } else if (name == "wait-file") {
    const std::wstring path = FromHex(value);
    WaitFor("wait-file", [&path]() { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; });
  } else if (name == "ready") {
    // Only says the client got here (before a wait-file).
  } else if (name == "read") {
    Read();
  } else if (name == "key") {
    Keys(value);
  } else if (name == "type") {
    Type(FromHex(value));
  } else if (name == "click-header") {
    ClickHeader(std::atoi(value.c_str()));
  } else if (name == "clipboard") {
    PrintClipboard();
  } else if (name == "dpi") {
    ChangeDpi(static_cast<UINT>(std::atoi(value.c_str())));
  } else if (name == "sleep") {
    const ULONGLONG end = GetTickCount64() + std::strtoul(value.c_str(), nullptr, 10);
    while (GetTickCount64() < end) Tend(kPollMs);
  } else if (name == "busy") {
    Busy(std::strtoul(value.c_str(), nullptr, 10));
  } else if (name == "busy-until-status") {
    BusyUntilStatus(FromHex(value));
  } else if (name == "answers-until-looked") {
    AnswersUntilLooked(std::atoi(value.c_str()));
  } else if (name == "run") {
    RunToEnd(FromHex(value));
  } else if (name == "choose") {
    // "<title hex> <names hex>"
    const std::size_t blank = value.find(' ');
    Choose(FromHex(value.substr(0, blank)), FromHex(value.substr(blank + 1)));
  } else if (name == "drop") {
    Drop(FromHex(value));
  } else if (name == "wait-box") {
    WaitFor("wait-box", []() { return client.own_boxes_read > client.own_boxes_waited; });
    ++client.own_boxes_waited;
  } else if (name == "answer") {
    client.answer_yes = value == "yes";
  } else if (name == "size") {
    // "<width>x<height>": the window's outer size, as a user drags it.
    const std::size_t cross = value.find('x');
    SetWindowPos(client.window, nullptr, 0, 0, std::atoi(value.c_str()),
                 std::atoi(value.c_str() + cross + 1), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Settle();
  } else if (name == "wait-exit") {
    WaitFor("wait-exit", []() { return WaitForSingleObject(client.process, 0) == WAIT_OBJECT_0; });
    DWORD status = 0;
    GetExitCodeProcess(client.process, &status);
    std::printf("exit %lu\n", status);
  } else if (name == "close") {
    Close();
  } else {
    Fail("command", 0);
  }
  std::printf("done %s %.1f\n", name.c_str(), ElapsedMs());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) Fail("usage", 0);
  FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) Fail("request", 0);
  std::vector<std::string> lines;
  char line[1 << 16];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (!text.empty()) lines.push_back(text);
  }
  std::fclose(file);

  client.job = CreateJobObjectW(nullptr, nullptr);
  client.port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
  association.CompletionKey = client.job;
  association.CompletionPort = client.port;
  if (client.job == nullptr || client.port == nullptr ||
      !SetInformationJobObject(client.job, JobObjectAssociateCompletionPortInformation,
                               &association, sizeof association) ||
      !AssignProcessToJobObject(client.job, GetCurrentProcess())) {
    Fail("job", GetLastError());
  }
  for (const std::string& request : lines) {
    const size_t blank = request.find(' ');
    Run(request.substr(0, blank), blank == std::string::npos ? "" : request.substr(blank + 1));
  }
  if (client.process != nullptr && WaitForSingleObject(client.process, 0) != WAIT_OBJECT_0) {
    TerminateJobObject(client.job, 1);
  }
  return 0;
}
