// Acts as Explorer does for a DropTarget verb: makes empty files in one
// folder, builds the shell's data object over them, activates a class as a
// local server, calls DragEnter and Drop, lets the object go, then watches
// everything that starts until it has all ended. (The files are made here,
// through Windows, so that any name is what Windows sees.)
//
//   drop_client.exe <request file>
//
// The request file has one "name value" line each, values in hexadecimal
// UTF-16LE bytes except where said:
//   class <hex>    the class ID, {...}
//   folder <hex>   the folder of the files; made, with its parents, if missing
//   file <hex>     a file name in it, made if missing; one line per file, in
//                  selection order
//   formats all|shell-items   (plain text) the data object as the shell
//                  makes it, or without its CF_HDROP list
//   drop yes|no    (plain text) whether Drop follows DragEnter; default yes
//   text <hex>     a file name, made (or overwritten) as a small text file
//   dir <hex>      a folder name, made if missing
//   held <hex>     a file name, made as a minimal program image and held
//                  open for writing (shared for reading and deleting, as a
//                  download is) until the client ends
//   shortcut <hex> <hex>  a shortcut file name and the path it leads to,
//                  made with IShellLinkW and IPersistFile::Save
//   then <hex>     a second class ID: the same selection is dropped on it too,
//                  before the first drop target is let go (two activations)
//                  (text, dir and shortcut are selected, in order, among the
//                  file lines; a file line's file is made as a minimal
//                  program image, "MZ" and "PE\0\0")
//   run <ms> <hex> instead of a drop (no class, folder or files then): starts
//                  the command line of the hex ms milliseconds after the
//                  client started; one line per process, in order
//   boxes <ms>     (plain decimal) each box is closed only ms milliseconds
//                  after it was seen (read at once); default 0
//   select <ms> <hold ms> <class hex> <folder hex>
//                  instead of the class and folder lines: a selection of its
//                  own, dropped by a thread of its own (as Explorer's windows
//                  do) ms milliseconds after the first of them, its drop
//                  target let go hold ms after its Drop; the item lines that
//                  follow, up to the next select, are its items. Every file
//                  and data object is made before the first is dropped.
//   select <ms> <hold ms> <class hex> <folder hex> <process>
//                  the same, dropped by a thread of client process <process>
//                  (1, 2, ...): a drop_client.exe this one starts in its job
//                  for the selections of that number, as another Explorer
//                  process would; it makes its data objects before the first
//                  selection's time 0, and its drops' HRESULTs come back
//                  through the file <request file>.<process>.
//   menu <hex>     instead of a drop: the class ID of a context menu command
//                  handler (IExplorerCommand), activated in process and asked
//                  as Windows 11's first menu asks it (menu_calls.h), for the
//                  selection of the folder's items as shell items
//   invoke <n>     (plain decimal) with menu: the sub-command at index n is
//                  invoked (default: none is)
//   virtual <hex>  with menu: an item of no folder, parsed from the desktop
//                  (a namespace item such as "::{...}"), selected in order
//                  among the file lines
//   disconnected yes  (plain text) with menu: the handler is given a selection
//                  whose every call fails (an Explorer shutting down)
//   quiet <ms>     (plain decimal) with menu: when nothing has started this
//                  long after the calls, the client ends; default 2000
//   await <hex>    (after a select line) that selection's class is activated
//                  only once the named event is set (after its time too):
//                  the companion's VANTOREL_TEST_HOLD_END event; its HRESULT
//                  is WAIT_TIMEOUT's when the event is not set in 120 s
//
// The client runs in a job object that whatever it starts joins (the local
// server, the workers and their netsh), so the job's completion port reports
// each start and end. Every message box captioned "Vantorel" that appears is
// read and closed with OK. Printed, one per line:
//   activation <HRESULT of CoCreateInstance, 8 hex digits>   for each class
//   drop <HRESULT of activation, DragEnter and Drop, 8 hex digits>
//                                     (for menu: of the handler's Invoke,
//                                     after its lines, see menu_calls.h)
//   dropped <n> <HRESULT, 8 hex digits>  the same for the n-th select (from 0)
//   start <pid>                       in the order of the job's reports
//   image <pid> <path hex>            once it can be read (not for a process
//                                     that ended too soon)
//   end <pid>
//   ended <pid> <ms>                  how long after the drop targets were
//                                     let go a process ended
//   box <pid> <text hex>              the process that showed it
//   boxicon <pid> <icon> <foreground> right after: error, warning,
//                                     information, question, none, other or
//                                     unreadable (under Wine), and 1 when the
//                                     box was the foreground window
//   progress <pid> <text hex>         each new text of a progress window
//                                     (a "Vantorel" dialog that is not a
//                                     message box): its controls' texts, one
//                                     a line
//   place box|progress <pid> <left> <top> <right> <bottom>
//                                     right after each box and each new
//                                     progress text: that window on the
//                                     screen (for pictures of it)
//   status <pid> <exit status>        of every process that ran in the job
//                                     and had not ended when it was reported
//                                     (not Wine's desktop, explorer.exe, which
//                                     the run never waits for)
//   running <pid>                     before "error timeout": each process
//                                     still running when the client gave up
// and exit status 0; on a failure of the client itself a line
// "error <step> <code>" and exit status 1.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "menu_calls.h"
#include "tests/support/hex_text.h"

namespace {

// How long everything may take: a guard against a hung run only.
constexpr ULONGLONG kRunTimeoutMs = 240000;

int Fail(const char* step, unsigned long code) {
  std::printf("error %s %08lx\n", step, code);
  return 1;
}

bool FromHex(const std::string& hex, std::wstring& text) {
  if (hex.size() % 4 != 0) return false;
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(hex.c_str() + i, "%2x", &value) != 1) return false;
    bytes.push_back(static_cast<char>(value));
  }
  text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
  return true;
}

// How a selected item is made.
enum class Kind { kProgram, kText, kFolder, kShortcut, kHeldProgram, kVirtual };

// The files held open for writing, until the client ends.
std::vector<HANDLE> held_files;

struct Start {
  DWORD after_ms;
  std::wstring command_line;
};

struct Request {
  std::wstring class_id;
  std::wstring folder;
  std::vector<std::wstring> files;
  bool hide_drop_list = false;
  bool drop = true;
  std::vector<Kind> kinds;             // of each of files
  std::vector<std::wstring> targets;   // of each of files: a shortcut's target
  std::wstring second_class_id;        // empty: one activation only
  std::vector<Start> starts;  // processes to start instead of a drop
  // Selections dropped by threads of their own instead ("select" lines),
  // each with its time after the first and how long its target is held.
  std::vector<Request> selections;
  DWORD after_ms = 0;
  DWORD hold_ms = 0;
  std::wstring await_event;  // of a selection: activated once this event is set
  unsigned long process = 0;  // of a selection: 0 for this client, else the child's number
  DWORD box_hold_ms = 0;  // each box is closed this long after it was seen
  std::wstring menu_class;  // a context menu handler asked instead of a drop
  long invoke = -1;         // the sub-command it invokes, if any
  bool disconnected = false;  // the handler gets a selection whose calls fail
  DWORD quiet_ms = 2000;    // the client ends when nothing started this long after
};

// The lines for items other than plain program files: "shortcut" carries two
// values.
bool ReadItem(const std::string& name, const std::string& value, Request& request) {
  std::wstring wide;
  std::wstring target;
  if (name == "shortcut") {
    const size_t blank = value.find(' ');
    if (blank == std::string::npos || !FromHex(value.substr(0, blank), wide) ||
        !FromHex(value.substr(blank + 1), target)) {
      return false;
    }
    request.kinds.push_back(Kind::kShortcut);
  } else if (!FromHex(value, wide)) {
    return false;
  } else if (name == "text") {
    request.kinds.push_back(Kind::kText);
  } else if (name == "dir") {
    request.kinds.push_back(Kind::kFolder);
  } else if (name == "held") {
    request.kinds.push_back(Kind::kHeldProgram);
  } else if (name == "virtual") {
    request.kinds.push_back(Kind::kVirtual);
  } else if (name == "then") {
    request.second_class_id = wide;
    return true;
  } else {
    return false;
  }
  request.files.push_back(wide);
  request.targets.push_back(target);
  return true;
}

// "run <ms> <hex>": a process to start.
bool ReadStart(const std::string& value, Request& request) {
  const size_t blank = value.find(' ');
  std::wstring command_line;
  if (blank == std::string::npos || !FromHex(value.substr(blank + 1), command_line)) return false;
  request.starts.push_back(
      Start{static_cast<DWORD>(std::strtoul(value.substr(0, blank).c_str(), nullptr, 10)),
            command_line});
  return true;
}

// "select <ms> <hold ms> <class hex> <folder hex>": a timed selection.
bool ReadSelection(const std::string& value, Request& request) {
  Request selection;
  char class_hex[512];
  char folder_hex[4096];
  unsigned long after_ms = 0;
  unsigned long hold_ms = 0;
  const int fields = std::sscanf(value.c_str(), "%lu %lu %511s %4095s %lu", &after_ms, &hold_ms,
                                 class_hex, folder_hex, &selection.process);
  if (fields < 4 ||
      !FromHex(class_hex, selection.class_id) || !FromHex(folder_hex, selection.folder)) {
    return false;
  }
  selection.after_ms = after_ms;
  selection.hold_ms = hold_ms;
  request.selections.push_back(selection);
  return true;
}

bool ReadRequest(const char* path, Request& request) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  char line[1 << 16];
  bool ok = true;
  while (ok && std::fgets(line, sizeof line, file) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    const size_t blank = text.find(' ');
    const std::string name = text.substr(0, blank);
    const std::string value = blank == std::string::npos ? "" : text.substr(blank + 1);
    // Item lines after a "select" line are that selection's.
    Request& items = request.selections.empty() ? request : request.selections.back();
    std::wstring wide;
    if (name == "formats") {
      items.hide_drop_list = value == "shell-items";
    } else if (name == "drop") {
      items.drop = value != "no";
    } else if (name == "text" || name == "dir" || name == "shortcut" || name == "then" ||
               name == "held" || name == "virtual") {
      ok = ReadItem(name, value, items);
    } else if (name == "run") {
      ok = ReadStart(value, request);
    } else if (name == "select") {
      ok = ReadSelection(value, request);
    } else if (name == "await") {
      ok = FromHex(value, items.await_event);
    } else if (name == "invoke") {
      request.invoke = std::strtol(value.c_str(), nullptr, 10);
    } else if (name == "disconnected") {
      request.disconnected = value == "yes";
    } else if (name == "quiet") {
      request.quiet_ms = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (name == "boxes") {
      request.box_hold_ms = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
    } else if (!FromHex(value, wide)) {
      ok = false;
    } else if (name == "class") {
      request.class_id = wide;
    } else if (name == "menu") {
      request.menu_class = wide;
    } else if (name == "folder") {
      request.folder = wide;
    } else if (name == "file") {
      items.files.push_back(wide);
      items.kinds.push_back(Kind::kProgram);
      items.targets.emplace_back();
    } else {
      ok = false;
    }
  }
  std::fclose(file);
  for (const Request& selection : request.selections) ok = ok && !selection.files.empty();
  return ok && (!request.starts.empty() || !request.selections.empty() ||
                ((!request.class_id.empty() || !request.menu_class.empty()) && !request.folder.empty() && !request.files.empty()));
}

// A data object that passes everything on to the shell's but offers no
// CF_HDROP list, so the server has to read the shell items.
class WithoutDropList final : public IDataObject {
 public:
  explicit WithoutDropList(IDataObject* inner) : inner_(inner) { inner_->AddRef(); }
  WithoutDropList(const WithoutDropList&) = delete;
  WithoutDropList& operator=(const WithoutDropList&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *object = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      inner_->Release();
      delete this;
    }
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat == CF_HDROP) return DV_E_FORMATETC;
    return inner_->GetData(format, medium);
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override {
    if (format->cfFormat == CF_HDROP) return DV_E_FORMATETC;
    return inner_->GetDataHere(format, medium);
  }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (format->cfFormat == CF_HDROP) return DV_E_FORMATETC;
    return inner_->QueryGetData(format);
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
    return inner_->GetCanonicalFormatEtc(in, out);
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    return inner_->SetData(format, medium, release);
  }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) override {
    return inner_->EnumFormatEtc(direction, formats);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink,
                                    DWORD* connection) override {
    return inner_->DAdvise(format, flags, sink, connection);
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override {
    return inner_->DUnadvise(connection);
  }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** advises) override {
    return inner_->EnumDAdvise(advises);
  }

 private:
  ~WithoutDropList() = default;
  ULONG references_ = 1;
  IDataObject* inner_;
};

// The smallest file the companion takes for a program image: "MZ", e_lfanew
// 0x40, and "PE\0\0" there.
std::string MinimalImage() {
  std::string bytes(0x80, '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  bytes[0x3C] = 0x40;
  bytes.replace(0x40, 4, std::string("PE\0\0", 4));
  return bytes;
}

bool WriteFile(const std::wstring& path, const std::string& bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr);
  CloseHandle(file);
  return ok != FALSE && written == bytes.size();
}

// A shortcut as the shell makes one: IShellLinkW saved through IPersistFile.
bool MakeShortcut(const std::wstring& path, const std::wstring& target) {
  IShellLinkW* link = nullptr;
  HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IShellLinkW, reinterpret_cast<void**>(&link));
  if (FAILED(result)) {
    SetLastError(static_cast<DWORD>(result));
    return false;
  }
  IPersistFile* file = nullptr;
  result = link->SetPath(target.c_str());
  if (SUCCEEDED(result)) {
    result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  }
  if (SUCCEEDED(result)) result = file->Save(path.c_str(), TRUE);
  if (file != nullptr) file->Release();
  link->Release();
  if (FAILED(result)) SetLastError(static_cast<DWORD>(result));
  return SUCCEEDED(result);
}

bool MakeItem(const std::wstring& path, Kind kind, const std::wstring& target) {
  switch (kind) {
    case Kind::kProgram:
      return WriteFile(path, MinimalImage());
    case Kind::kText:
      return WriteFile(path, "A text file that is no program.\r\n");
    case Kind::kFolder:
      return CreateDirectoryW(path.c_str(), nullptr) != FALSE ||
             GetLastError() == ERROR_ALREADY_EXISTS;
    case Kind::kShortcut:
      return MakeShortcut(path, target);
    case Kind::kHeldProgram: {
      if (!WriteFile(path, MinimalImage())) return false;
      const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (file == INVALID_HANDLE_VALUE) return false;
      held_files.push_back(file);
      return true;
    }
    case Kind::kVirtual:
      return true;  // the shell's own
  }
  return false;
}

bool MakeFiles(const Request& request) {
  const int made = SHCreateDirectoryExW(nullptr, request.folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
    SetLastError(made);
    return false;
  }
  for (size_t i = 0; i < request.files.size(); ++i) {
    if (!MakeItem(request.folder + L"\\" + request.files[i], request.kinds[i],
                  request.targets[i])) {
      return false;
    }
  }
  return true;
}

// The data object Explorer would make for the selection: the folder's
// IShellFolder::GetUIObjectOf over the files' item IDs.
HRESULT SelectionDataObject(const Request& request, IDataObject** data) {
  IShellFolder* desktop = nullptr;
  HRESULT result = SHGetDesktopFolder(&desktop);
  if (FAILED(result)) return result;
  LPITEMIDLIST folder_id = nullptr;
  result = desktop->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(request.folder.c_str()),
                                     nullptr, &folder_id, nullptr);
  IShellFolder* folder = nullptr;
  if (SUCCEEDED(result)) {
    result = desktop->BindToObject(folder_id, nullptr, IID_IShellFolder,
                                   reinterpret_cast<void**>(&folder));
  }
  std::vector<LPITEMIDLIST> items;
  for (size_t i = 0; SUCCEEDED(result) && i < request.files.size(); ++i) {
    LPITEMIDLIST item = nullptr;
    result = folder->ParseDisplayName(nullptr, nullptr, const_cast<wchar_t*>(request.files[i].c_str()),
                                      nullptr, &item, nullptr);
    if (SUCCEEDED(result)) items.push_back(item);
  }
  if (SUCCEEDED(result)) {
    result = folder->GetUIObjectOf(nullptr, static_cast<UINT>(items.size()),
                                   const_cast<LPCITEMIDLIST*>(items.data()), IID_IDataObject,
                                   nullptr, reinterpret_cast<void**>(data));
  }
  for (LPITEMIDLIST item : items) CoTaskMemFree(item);
  if (folder != nullptr) folder->Release();
  CoTaskMemFree(folder_id);
  desktop->Release();
  if (SUCCEEDED(result) && request.hide_drop_list) {
    IDataObject* whole = *data;
    *data = new WithoutDropList(whole);
    whole->Release();
  }
  return result;
}

// The selection as Explorer hands it to a command handler: the shell items
// of the folder's files, and of the virtual items parsed from the desktop.
HRESULT SelectionItems(const Request& request, IShellItemArray** selection) {
  std::vector<std::wstring> names;
  for (size_t i = 0; i < request.files.size(); ++i) {
    names.push_back(request.kinds[i] == Kind::kVirtual ? request.files[i]
                                                       : request.folder + L"\\" + request.files[i]);
  }
  return SelectionOf(names, selection);
}

// What Explorer does with a DropTarget verb: activate, enter, drop. The
// target is left to the caller to let go.
HRESULT DropOn(const Request& request, const std::wstring& class_name, IDataObject* data,
               IDropTarget** dropped_on) {
  CLSID class_id;
  HRESULT result = CLSIDFromString(class_name.c_str(), &class_id);
  if (FAILED(result)) return result;
  IDropTarget* target = nullptr;
  result = CoCreateInstance(class_id, nullptr, CLSCTX_LOCAL_SERVER, IID_IDropTarget,
                            reinterpret_cast<void**>(&target));
  std::printf("activation %08lx\n", static_cast<unsigned long>(result));
  if (FAILED(result)) return result;
  *dropped_on = target;
  const POINTL point{0, 0};
  DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
  result = target->DragEnter(data, MK_LBUTTON, point, &effect);
  if (SUCCEEDED(result) && !request.drop) {
    result = target->DragLeave();
  } else if (SUCCEEDED(result)) {
    effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    result = target->Drop(data, MK_LBUTTON, point, &effect);
  }
  return result;
}

struct Watch {
  HANDLE job;
  HANDLE port;
  std::set<HWND> boxes_seen;
  std::map<HWND, std::wstring> progress_texts;  // the last text printed of each
  std::map<DWORD, HANDLE> processes;  // every process of the job but this one
  std::set<DWORD> running;
  std::set<DWORD> named;  // processes whose image path was printed
  std::set<DWORD> desktop;  // Wine's own explorer.exe, started by a process of the job
  ULONGLONG let_go = 0;   // when the drop targets were let go
  DWORD box_hold_ms = 0;  // how long a box stays open after it was seen
  std::map<HWND, ULONGLONG> boxes_due;  // boxes seen, not yet closed: when to close them
};

// Wine starts its desktop process (explorer.exe) again from the first
// process that needs it after it ended; it then stays until every process
// of the desktop has ended, this one too, so the run does not wait for it.
bool IsWinesDesktop(const std::wstring& image) {
  const std::wstring name = L"\\windows\\system32\\explorer.exe";
  return image.size() >= name.size() &&
         lstrcmpiW(image.c_str() + image.size() - name.size(), name.c_str()) == 0;
}

// Keeps a handle to a process of the job, for its image path and status. A
// short-lived process may be gone already: then it has neither here.
void Follow(Watch& watch, DWORD pid) {
  watch.running.insert(pid);
  if (watch.processes.count(pid) != 0) return;
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
  if (process != nullptr) watch.processes[pid] = process;
}

// A new process has no image path yet: it is asked again until it has one.
void PrintImagePaths(Watch& watch) {
  for (const DWORD pid : watch.desktop) watch.running.erase(pid);
  for (const DWORD pid : watch.running) {
    const auto process = watch.processes.find(pid);
    if (process == watch.processes.end() || watch.named.count(pid) != 0) continue;
    std::wstring path(32768, L'\0');
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process->second, 0, path.data(), &length) || length == 0) {
      continue;
    }
    path.resize(length);
    std::printf("image %lu %s\n", pid, Hex(path).c_str());
    watch.named.insert(pid);
    if (IsWinesDesktop(path)) watch.desktop.insert(pid);
  }
  for (const DWORD pid : watch.desktop) watch.running.erase(pid);
}

BOOL CALLBACK FindIcon(HWND child, LPARAM context) {
  wchar_t kind[16];
  if (GetClassNameW(child, kind, 16) == 0 || lstrcmpiW(kind, L"Static") != 0 ||
      (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
    return TRUE;
  }
  *reinterpret_cast<HICON*>(context) = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  return FALSE;
}

// An icon's pixels and mask, to tell icons apart across processes (each
// may hold its own handle to the same system icon).
std::string IconBits(HICON icon) {
  std::string bits;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return bits;
  for (HBITMAP bitmap : {info.hbmColor, info.hbmMask}) {
    BITMAP header{};
    if (bitmap == nullptr || GetObjectW(bitmap, sizeof header, &header) == 0) continue;
    std::string part(static_cast<size_t>(header.bmWidthBytes) * header.bmHeight, '\0');
    part.resize(GetBitmapBits(bitmap, static_cast<LONG>(part.size()), part.data()));
    bits += part;
    DeleteObject(bitmap);
  }
  return bits;
}

// The standard icon a message box shows, by the icon its icon control (a
// static control with SS_ICON) holds: the box loads one of the system
// icons IDI_ERROR, IDI_WARNING, IDI_INFORMATION or IDI_QUESTION.
const char* BoxIcon(HWND box) {
  HICON icon = nullptr;
  EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&icon));
  if (icon == nullptr) return "none";
  const std::string shown = IconBits(icon);
  const struct {
    WORD id;
    const char* name;
  } kIcons[] = {{32513, "error"}, {32515, "warning"}, {32516, "information"}, {32514, "question"}};
  for (const auto& known : kIcons) {
    const HICON system = LoadIconW(nullptr, MAKEINTRESOURCEW(known.id));
    if (system == icon || (!shown.empty() && IconBits(system) == shown)) return known.name;
  }
  // Wine keeps an icon's pixels in the process that loaded it: another
  // process cannot read them.
  return shown.empty() ? "unreadable" : "other";
}

// Where a box or progress window is on the screen; printed at once, so that
// a reader of the output can take a picture of it while it is there.
void PrintPlace(const char* kind, DWORD process, HWND window) {
  RECT place{};
  if (GetWindowRect(window, &place)) {
    std::printf("place %s %lu %ld %ld %ld %ld\n", kind, process, place.left, place.top,
                place.right, place.bottom);
  }
  std::fflush(stdout);
}

BOOL CALLBACK AddChildText(HWND child, LPARAM context) {
  std::wstring& texts = *reinterpret_cast<std::wstring*>(context);
  wchar_t text[1024];
  const int length = GetWindowTextW(child, text, 1024);
  if (length > 0 && IsWindowVisible(child)) texts.append(text, length).push_back(L'\n');
  return TRUE;
}

// A progress window is read, not closed: its texts are printed when they
// change.
void ReadProgress(Watch& watch, HWND window, DWORD process) {
  std::wstring texts;
  EnumChildWindows(window, AddChildText, reinterpret_cast<LPARAM>(&texts));
  std::wstring& last = watch.progress_texts[window];
  if (texts == last) return;
  last = texts;
  std::printf("progress %lu %s\n", process, Hex(texts).c_str());
  PrintPlace("progress", process, window);
}

BOOL CALLBACK CloseBox(HWND window, LPARAM context) {
  Watch& watch = *reinterpret_cast<Watch*>(context);
  wchar_t caption[16];
  wchar_t kind[16];
  if (GetWindowTextW(window, caption, 16) == 0 || lstrcmpW(caption, L"Vantorel") != 0 ||
      GetClassNameW(window, kind, 16) == 0 || lstrcmpW(kind, L"#32770") != 0 ||
      !IsWindowVisible(window)) {
    return TRUE;
  }
  if (watch.boxes_seen.count(window) != 0) {  // seen: closed once its time is up
    const auto due = watch.boxes_due.find(window);
    if (due != watch.boxes_due.end() && GetTickCount64() >= due->second) {
      PostMessageW(window, WM_COMMAND, IDOK, 0);
      watch.boxes_due.erase(due);
    }
    return TRUE;
  }
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  // The message text is the box's static control 0xFFFF; a dialog without
  // one is the progress window.
  if (GetDlgItem(window, 0xFFFF) == nullptr) {
    ReadProgress(watch, window, process);
    return TRUE;
  }
  std::wstring text(4096, L'\0');
  text.resize(GetDlgItemTextW(window, 0xFFFF, text.data(), static_cast<int>(text.size())));
  Follow(watch, process);
  PrintImagePaths(watch);
  std::printf("box %lu %s\n", process, Hex(text).c_str());
  std::printf("boxicon %lu %s %d\n", process, BoxIcon(window),
              GetForegroundWindow() == window ? 1 : 0);
  PrintPlace("box", process, window);
  watch.boxes_seen.insert(window);
  if (watch.box_hold_ms == 0) {
    PostMessageW(window, WM_COMMAND, IDOK, 0);
  } else {
    watch.boxes_due[window] = GetTickCount64() + watch.box_hold_ms;
  }
  return TRUE;
}

// The boxes still open are read and closed, then the exit status of every
// process of the job, once it has ended.
void PrintStatuses(Watch& watch) {
  EnumWindows(CloseBox, reinterpret_cast<LPARAM>(&watch));
  for (const auto& [pid, process] : watch.processes) {
    DWORD status = 0;
    if (watch.desktop.count(pid) != 0) continue;
    WaitForSingleObject(process, INFINITE);
    GetExitCodeProcess(process, &status);
    std::printf("status %lu %lu\n", pid, status);
    CloseHandle(process);
  }
}

// Prints the job's reports of starts and ends, waiting up to wait_ms for
// the first; true when any process other than this one started.
bool TakeReports(Watch& watch, DWORD wait_ms) {
  bool started = false;
  DWORD event = 0;
  ULONG_PTR key = 0;
  LPOVERLAPPED detail = nullptr;
  while (GetQueuedCompletionStatus(watch.port, &event, &key, &detail, wait_ms)) {
    const auto pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
    if (key != reinterpret_cast<ULONG_PTR>(watch.job) || pid == GetCurrentProcessId()) continue;
    if (event == JOB_OBJECT_MSG_NEW_PROCESS) {
      started = true;
      std::printf("start %lu\n", pid);
      Follow(watch, pid);
    } else if (event == JOB_OBJECT_MSG_EXIT_PROCESS ||
               event == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) {
      watch.running.erase(pid);
      std::printf("end %lu\n", pid);
      if (watch.let_go != 0) std::printf("ended %lu %llu\n", pid, GetTickCount64() - watch.let_go);
    }
  }
  return started;
}

// A run that outlasts kRunTimeoutMs: which processes are still there
// ("running <pid>", after their "image" lines), then the error.
int TimedOut(Watch& watch) {
  PrintImagePaths(watch);
  for (const DWORD pid : watch.running) std::printf("running %lu\n", pid);
  return Fail("timeout", 0);
}

constexpr ULONGLONG kNoQuietEnd = ~0ULL;

// Closes the runs' boxes and takes the job's reports until every process
// started has ended; while none has started, until the drop has failed or
// quiet_until has passed (kNoQuietEnd: never). Then prints their statuses
// and gives 0; past kRunTimeoutMs, what still runs (TimedOut).
int ServeRuns(Watch& watch, bool any_started, HRESULT result, ULONGLONG quiet_until) {
  const ULONGLONG deadline = GetTickCount64() + kRunTimeoutMs;
  while (!any_started || !watch.running.empty()) {
    if (GetTickCount64() > deadline) return TimedOut(watch);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EnumWindows(CloseBox, reinterpret_cast<LPARAM>(&watch));
    any_started = TakeReports(watch, 20) || any_started;
    PrintImagePaths(watch);
    if (!any_started && (FAILED(result) || GetTickCount64() > quiet_until)) break;
  }
  // A box shown just before its process ended was read above at the latest.
  PrintStatuses(watch);
  return 0;
}

// Reads and closes boxes and prints the job's reports until everything
// that started has ended; then the statuses.
int WatchUntilAllEnded(Watch& watch, bool any_started, ULONGLONG deadline,
                       const std::vector<Start>& starts, ULONGLONG started_ms) {
  size_t next = 0;
  while (next < starts.size() || !any_started || !watch.running.empty()) {
    if (GetTickCount64() > deadline) return TimedOut(watch);
    while (next < starts.size() && GetTickCount64() >= started_ms + starts[next].after_ms) {
      std::wstring command_line = starts[next++].command_line;
      STARTUPINFOW startup{};
      startup.cb = sizeof startup;
      PROCESS_INFORMATION process{};
      if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        return Fail("run", GetLastError());
      }
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EnumWindows(CloseBox, reinterpret_cast<LPARAM>(&watch));
    any_started = TakeReports(watch, 20) || any_started;
    PrintImagePaths(watch);
  }
  PrintStatuses(watch);
  return 0;
}

// The processes of a request started in its job, each at its time.
int RunStarts(const Request& request, HANDLE job, HANDLE port) {
  Watch watch;
  watch.job = job;
  watch.port = port;
  watch.box_hold_ms = request.box_hold_ms;
  std::printf("drop 00000000\n");
  const ULONGLONG now = GetTickCount64();
  return WatchUntilAllEnded(watch, false, now + kRunTimeoutMs, request.starts, now);
}

// One timed selection's thread: its own apartment, data object and drop
// target, as each Explorer window has.
struct Dropper {
  const Request* selection = nullptr;
  HANDLE ready = nullptr;  // set once its data object is made
  HANDLE go = nullptr;     // set at time 0, which start_ms then holds
  const ULONGLONG* start_ms = nullptr;
  HRESULT result = E_FAIL;
};

// Waits up to ms, dispatching the thread's messages meanwhile.
void PumpFor(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  for (ULONGLONG now = GetTickCount64(); now < until; now = GetTickCount64()) {
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(until - now), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

// S_OK once the named event is set (at once without a name); the time-out's
// HRESULT when it is not set within half the run's time.
HRESULT Awaited(const std::wstring& name) {
  if (name.empty()) return S_OK;
  const HANDLE awaited = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  if (awaited == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  const DWORD waited = WaitForSingleObject(awaited, kRunTimeoutMs / 2);
  CloseHandle(awaited);
  return waited == WAIT_OBJECT_0 ? S_OK : HRESULT_FROM_WIN32(WAIT_TIMEOUT);
}

DWORD WINAPI DropAtItsTime(void* context) {
  Dropper& dropper = *static_cast<Dropper*>(context);
  const Request& selection = *dropper.selection;
  const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IDataObject* data = nullptr;
  HRESULT result = initialized;
  if (SUCCEEDED(result)) result = SelectionDataObject(selection, &data);
  SetEvent(dropper.ready);
  WaitForSingleObject(dropper.go, INFINITE);
  if (SUCCEEDED(result)) {
    const ULONGLONG at = *dropper.start_ms + selection.after_ms;
    const ULONGLONG now = GetTickCount64();
    if (at > now) Sleep(static_cast<DWORD>(at - now));
    IDropTarget* target = nullptr;
    result = Awaited(selection.await_event);
    if (SUCCEEDED(result)) result = DropOn(selection, selection.class_id, data, &target);
    data->Release();
    PumpFor(selection.hold_ms);
    if (target != nullptr) target->Release();
  }
  dropper.result = result;
  if (SUCCEEDED(initialized)) CoUninitialize();
  return 0;
}

// The threads of one process's timed selections (those of that number),
// started; each waits for go, then for its time after *start_ms.
struct Droppers {
  std::vector<size_t> index;  // of each, among the request's selections
  std::vector<Dropper> droppers;
  std::vector<HANDLE> ready;
  std::vector<HANDLE> threads;
};

bool StartDroppers(const Request& request, unsigned long process, HANDLE go,
                   const ULONGLONG* start_ms, Droppers& own) {
  for (size_t i = 0; i < request.selections.size(); ++i) {
    if (request.selections[i].process == process) own.index.push_back(i);
  }
  if (own.index.size() > MAXIMUM_WAIT_OBJECTS) return false;
  own.droppers.resize(own.index.size());  // not moved once the threads hold them
  for (size_t i = 0; i < own.index.size(); ++i) {
    own.ready.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    own.droppers[i] = Dropper{&request.selections[own.index[i]], own.ready[i], go, start_ms, E_FAIL};
    own.threads.push_back(CreateThread(nullptr, 0, DropAtItsTime, &own.droppers[i], 0, nullptr));
    if (own.ready[i] == nullptr || own.threads[i] == nullptr) return false;
  }
  if (!own.ready.empty()) {
    WaitForMultipleObjects(static_cast<DWORD>(own.ready.size()), own.ready.data(), TRUE, INFINITE);
  }
  return true;
}

bool DroppersDone(const Droppers& own) {
  return own.threads.empty() ||
         WaitForMultipleObjects(static_cast<DWORD>(own.threads.size()), own.threads.data(), TRUE,
                                0) == WAIT_OBJECT_0;
}

// The events through which a child client is told time 0, and tells that
// its data objects are made.
std::wstring GoEventName(DWORD parent) { return L"drop_client-go-" + std::to_wstring(parent); }
std::wstring ReadyEventName(DWORD parent, unsigned long process) {
  return GoEventName(parent) + L"-ready-" + std::to_wstring(process);
}
std::string ResultsPath(const char* request_path, unsigned long process) {
  return std::string(request_path) + "." + std::to_string(process);
}

// A child client: drops its selections at the parent's time 0 and writes
// "<index> <HRESULT>" lines to its results file.
int RunChild(const Request& request, const char* request_path, unsigned long process,
             DWORD parent) {
  const HANDLE parent_go = OpenEventW(SYNCHRONIZE, FALSE, GoEventName(parent).c_str());
  const HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, ReadyEventName(parent, process).c_str());
  const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (parent_go == nullptr || ready == nullptr || go == nullptr) return Fail("child", GetLastError());
  ULONGLONG start_ms = 0;
  Droppers own;
  if (!StartDroppers(request, process, go, &start_ms, own)) return Fail("thread", GetLastError());
  SetEvent(ready);
  WaitForSingleObject(parent_go, INFINITE);
  start_ms = GetTickCount64();
  SetEvent(go);
  WaitForMultipleObjects(static_cast<DWORD>(own.threads.size()), own.threads.data(), TRUE, INFINITE);
  FILE* results = std::fopen(ResultsPath(request_path, process).c_str(), "w");
  if (results == nullptr) return Fail("results", 0);
  for (size_t i = 0; i < own.index.size(); ++i) {
    std::fprintf(results, "%zu %08lx\n", own.index[i],
                 static_cast<unsigned long>(own.droppers[i].result));
  }
  std::fclose(results);
  return 0;
}

// Starts the child client of that number, in this one's job, and waits
// until its data objects are made; its process handle, or null.
HANDLE StartChild(const char* request_path, unsigned long process) {
  const HANDLE ready =
      CreateEventW(nullptr, TRUE, FALSE, ReadyEventName(GetCurrentProcessId(), process).c_str());
  wchar_t own_path[MAX_PATH];
  if (ready == nullptr || GetModuleFileNameW(nullptr, own_path, MAX_PATH) == 0) return nullptr;
  std::wstring command_line = L"\"" + std::wstring(own_path) + L"\" \"";
  for (const char* c = request_path; *c != '\0'; ++c) command_line.push_back(static_cast<wchar_t>(*c));
  command_line += L"\" " + std::to_wstring(process) + L" " + std::to_wstring(GetCurrentProcessId());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &started)) {
    return nullptr;
  }
  CloseHandle(started.hThread);
  const HANDLE either[] = {ready, started.hProcess};
  WaitForMultipleObjects(2, either, FALSE, INFINITE);
  CloseHandle(ready);
  return started.hProcess;
}

// The timed selections, each dropped by its thread at its time (in this
// client or a child), watched until everything they started has ended.
int RunSelections(const Request& request, const char* request_path, HANDLE job, HANDLE port) {
  std::set<unsigned long> children;
  for (const Request& selection : request.selections) {
    if (!MakeFiles(selection)) return Fail("files", GetLastError());
    if (selection.process != 0) children.insert(selection.process);
  }
  const HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const HANDLE children_go =
      CreateEventW(nullptr, TRUE, FALSE, GoEventName(GetCurrentProcessId()).c_str());
  if (go == nullptr || children_go == nullptr) return Fail("thread", GetLastError());
  ULONGLONG start_ms = 0;
  Droppers own;
  if (!StartDroppers(request, 0, go, &start_ms, own)) return Fail("thread", GetLastError());
  std::vector<HANDLE> child_processes;
  for (const unsigned long child : children) {
    child_processes.push_back(StartChild(request_path, child));
    if (child_processes.back() == nullptr) return Fail("child", GetLastError());
  }
  start_ms = GetTickCount64();
  SetEvent(go);
  SetEvent(children_go);

  Watch watch;
  watch.job = job;
  watch.port = port;
  watch.box_hold_ms = request.box_hold_ms;
  const ULONGLONG deadline = start_ms + kRunTimeoutMs;
  bool any_started = false;
  bool dropped = false;
  std::vector<HRESULT> results(request.selections.size(), E_FAIL);
  while (!dropped || !any_started || !watch.running.empty()) {
    if (GetTickCount64() > deadline) return TimedOut(watch);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    EnumWindows(CloseBox, reinterpret_cast<LPARAM>(&watch));
    any_started = TakeReports(watch, 20) || any_started;
    PrintImagePaths(watch);
    dropped = DroppersDone(own) &&
              (child_processes.empty() ||
               WaitForMultipleObjects(static_cast<DWORD>(child_processes.size()),
                                      child_processes.data(), TRUE, 0) == WAIT_OBJECT_0);
    if (!dropped) continue;
    for (size_t i = 0; i < own.index.size(); ++i) results[own.index[i]] = own.droppers[i].result;
    for (const unsigned long child : children) {
      const std::string path = ResultsPath(request_path, child);
      if (FILE* file = std::fopen(path.c_str(), "r")) {
        size_t index = 0;
        unsigned long result = 0;
        while (std::fscanf(file, "%zu %lx", &index, &result) == 2) {
          if (index < results.size()) results[index] = static_cast<HRESULT>(result);
        }
        std::fclose(file);
        std::remove(path.c_str());
      }
    }
    if (!any_started) {
      bool failed = true;
      for (const HRESULT result : results) failed = failed && FAILED(result);
      if (failed) break;
    }
  }
  HRESULT first_failure = S_OK;
  for (size_t i = 0; i < results.size(); ++i) {
    std::printf("dropped %zu %08lx\n", i, static_cast<unsigned long>(results[i]));
    if (FAILED(results[i]) && SUCCEEDED(first_failure)) first_failure = results[i];
  }
  for (size_t i = 0; i < own.threads.size(); ++i) {
    CloseHandle(own.threads[i]);
    CloseHandle(own.ready[i]);
  }
  for (const HANDLE child : child_processes) CloseHandle(child);
  CloseHandle(go);
  CloseHandle(children_go);
  std::printf("drop %08lx\n", static_cast<unsigned long>(first_failure));
  PrintStatuses(watch);
  return 0;
}

// A context menu handler asked for the selection as Windows 11's first menu
// asks it, then everything it started watched until it has ended (or, when
// nothing starts, until the quiet time has passed).
int RunMenu(const Request& request, HANDLE job, HANDLE port) {
  if (!MakeFiles(request)) return Fail("files", GetLastError());
  // What making the files started (Wine starts its menu builder for a saved
  // shortcut) is the client's own: let it end, unreported.
  std::set<DWORD> own_starts;
  const ULONGLONG made = GetTickCount64();
  for (;;) {
    DWORD event = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    const bool reported = GetQueuedCompletionStatus(port, &event, &key, &detail, 500) != FALSE;
    if ((!reported && own_starts.empty()) || GetTickCount64() > made + kRunTimeoutMs / 8) break;
    const auto pid = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(detail));
    if (!reported || key != reinterpret_cast<ULONG_PTR>(job) || pid == GetCurrentProcessId()) {
      continue;
    }
    if (event == JOB_OBJECT_MSG_NEW_PROCESS) {
      own_starts.insert(pid);
    } else if (event == JOB_OBJECT_MSG_EXIT_PROCESS ||
               event == JOB_OBJECT_MSG_ABNORMAL_EXIT_PROCESS) {
      own_starts.erase(pid);
    }
  }
  IShellItemArray* selection = nullptr;
  HRESULT result = S_OK;
  if (request.disconnected) {
    selection = DisconnectedSelection();
  } else {
    result = SelectionItems(request, &selection);
  }
  if (FAILED(result)) return Fail("selection", static_cast<unsigned long>(result));
  result = CallMenu(request.menu_class, selection, request.invoke);
  selection->Release();
  std::printf("drop %08lx\n", static_cast<unsigned long>(result));
  std::fflush(stdout);

  Watch watch;
  watch.job = job;
  watch.port = port;
  watch.box_hold_ms = request.box_hold_ms;
  watch.let_go = GetTickCount64();
  return ServeRuns(watch, false, result, watch.let_go + request.quiet_ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) return Fail("usage", 0);
  Request request;
  if (!ReadRequest(argv[1], request)) return Fail("request", 0);
  if (argc == 4) {  // a child client: drop_client.exe <request file> <process> <parent pid>
    const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(initialized)) return Fail("com", initialized);
    const int status = RunChild(request, argv[1], std::strtoul(argv[2], nullptr, 10),
                                std::strtoul(argv[3], nullptr, 10));
    CoUninitialize();
    return status;
  }

  const HANDLE job = CreateJobObjectW(nullptr, nullptr);
  const HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
  if (job == nullptr || port == nullptr) return Fail("job", GetLastError());
  JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
  association.CompletionKey = job;
  association.CompletionPort = port;
  if (!SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                               sizeof association) ||
      !AssignProcessToJobObject(job, GetCurrentProcess())) {
    return Fail("job", GetLastError());
  }

  if (!request.starts.empty()) return RunStarts(request, job, port);
  HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(result)) return Fail("com", result);
  if (!request.menu_class.empty()) {
    const int status = RunMenu(request, job, port);
    CoUninitialize();
    return status;
  }
  if (!request.selections.empty()) {
    const int status = RunSelections(request, argv[1], job, port);
    CoUninitialize();
    return status;
  }
  if (!MakeFiles(request)) return Fail("files", GetLastError());
  IDataObject* data = nullptr;
  result = SelectionDataObject(request, &data);
  if (FAILED(result)) return Fail("data-object", result);
  IDropTarget* target = nullptr;
  result = DropOn(request, request.class_id, data, &target);
  // A second activation, of the other class, while the first target is held.
  IDropTarget* second = nullptr;
  if (SUCCEEDED(result) && !request.second_class_id.empty()) {
    result = DropOn(request, request.second_class_id, data, &second);
  }
  data->Release();

  Watch watch;
  watch.job = job;
  watch.port = port;
  watch.box_hold_ms = request.box_hold_ms;
  // While the target is held the server cannot end, and it has answered:
  // its image path can be read.
  bool any_started = TakeReports(watch, 0);
  PrintImagePaths(watch);
  if (target != nullptr) target->Release();
  if (second != nullptr) second->Release();
  watch.let_go = GetTickCount64();
  std::printf("drop %08lx\n", static_cast<unsigned long>(result));
  std::fflush(stdout);

  const int status = ServeRuns(watch, any_started, result, kNoQuietEnd);
  CoUninitialize();
  return status;
}
