#include "menu/menu_handler_win32.h"

#include <ole2.h>
#include <shlobj.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "menu/menu_commands.h"
#include "platform/wide_win32.h"
#include "shell_class_ids.h"
#include "texts/messages.h"
#include "texts/string_block.h"
#include "texts/ui_language.h"

namespace {

HMODULE menu_module = nullptr;
LONG objects_alive = 0;

// RT_STRING in its wide form, whatever UNICODE says.
const LPCWSTR kStringType = MAKEINTRESOURCEW(6);

constexpr SFGAOF kFactsAsked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_STREAM;
constexpr DWORD kLongestPath = 32768;

// The companion beside this module: its icon and string tables.
std::wstring CompanionPath() {
  std::vector<wchar_t> path(kLongestPath);
  const DWORD length = ::GetModuleFileNameW(menu_module, path.data(), kLongestPath);
  if (length == 0 || length >= kLongestPath) return std::wstring();
  std::wstring companion(path.data(), length);
  const std::size_t slash = companion.find_last_of(L"\\/");
  companion.resize(slash == std::wstring::npos ? 0 : slash + 1);
  return companion + L"VantorelShell.exe";
}

// A copy for the caller to free with CoTaskMemFree.
HRESULT TaskString(const std::wstring& text, LPWSTR* copy) {
  *copy = static_cast<LPWSTR>(::CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (*copy == nullptr) return E_OUTOFMEMORY;
  text.copy(*copy, text.size());
  (*copy)[text.size()] = L'\0';
  return S_OK;
}

// The string id in the user's UI language, from the companion's tables
// (read as data, never run); empty when they cannot be read.
std::u16string CompanionText(std::uint32_t id) {
  const std::wstring companion = CompanionPath();
  const HMODULE tables =
      companion.empty() ? nullptr
                        : ::LoadLibraryExW(companion.c_str(), nullptr,
                                           LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (tables == nullptr) return std::u16string();
  Messages messages;
  messages.languages = LanguagesToTry(::GetUserDefaultUILanguage());
  messages.lookup = [tables](std::uint16_t language, std::uint32_t string_id) {
    const HRSRC found = ::FindResourceExW(tables, kStringType,
                                          MAKEINTRESOURCEW(StringBlockOf(string_id)), language);
    const HGLOBAL loaded = found != nullptr ? ::LoadResource(tables, found) : nullptr;
    const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr) return std::u16string();
    return StringInBlock(static_cast<const unsigned char*>(bytes), ::SizeofResource(tables, found),
                         StringIndexOf(string_id));
  };
  std::u16string text = Text(messages, id);
  ::FreeLibrary(tables);
  return text;
}

// What one item says of itself; nothing is read from the disk or network:
// the attributes and names are those the shell item already holds.
MenuItemFacts FactsOf(IShellItem* item) {
  MenuItemFacts facts;
  SFGAOF attributes = 0;
  if (FAILED(item->GetAttributes(kFactsAsked, &attributes))) return facts;
  facts.folder = (attributes & SFGAO_FOLDER) != 0;
  facts.file_system = (attributes & SFGAO_FILESYSTEM) != 0;
  facts.stream = (attributes & SFGAO_STREAM) != 0;
  if (!facts.file_system || (facts.folder && !facts.stream)) return facts;  // the name decides nothing
  LPWSTR name = nullptr;
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) &&
      FAILED(item->GetDisplayName(SIGDN_DESKTOPABSOLUTEPARSING, &name))) {
    name = nullptr;
  }
  if (name != nullptr) {
    facts.name = reinterpret_cast<const char16_t*>(name);
    ::CoTaskMemFree(name);
  }
  return facts;
}

// The commands a selection gets, from at most kMostItemsLookedAt of its
// items; none when the selection cannot be read (Explorer going away).
MenuChoice ChoiceOfSelection(IShellItemArray* selection) {
  DWORD count = 0;
  if (selection == nullptr || FAILED(selection->GetCount(&count))) return MenuChoice::kNone;
  MenuChoice choice = MenuChoice::kNone;
  for (DWORD i = 0; i < count && i < kMostItemsLookedAt && choice != MenuChoice::kFolders; ++i) {
    IShellItem* item = nullptr;
    if (FAILED(selection->GetItemAt(i, &item)) || item == nullptr) break;
    choice = WithItem(choice, KindOf(FactsOf(item)));
    item->Release();
  }
  return choice;
}

const wchar_t* ClassIdOf(MenuCommand command) {
  switch (command) {
    case MenuCommand::kBlock:
      return kBlockClassId;
    case MenuCommand::kRestore:
      return kUnblockClassId;
    case MenuCommand::kBlockFolder:
      return kBlockFolderClassId;
    case MenuCommand::kRestoreFolder:
      break;
  }
  return kUnblockFolderClassId;
}

// The selection's data object as its folder makes it for a drag
// (IShellFolder::GetUIObjectOf over the items' IDs, as Explorer does), for
// a shell whose selections do not bind to one themselves. Items of several
// folders (a search's results) are given to the desktop by their full IDs.
HRESULT FolderDataObject(IShellItemArray* selection, IDataObject** data) {
  DWORD count = 0;
  HRESULT result = selection->GetCount(&count);
  std::vector<PIDLIST_ABSOLUTE> ids;
  for (DWORD i = 0; SUCCEEDED(result) && i < count; ++i) {
    IShellItem* item = nullptr;
    result = selection->GetItemAt(i, &item);
    PIDLIST_ABSOLUTE id = nullptr;
    if (SUCCEEDED(result)) {
      result = ::SHGetIDListFromObject(item, &id);
      item->Release();
    }
    if (SUCCEEDED(result)) ids.push_back(id);
  }
  PIDLIST_ABSOLUTE parent = nullptr;
  if (SUCCEEDED(result) && !ids.empty()) {
    parent = ::ILClone(ids[0]);
    if (parent == nullptr || ::ILRemoveLastID(parent) == FALSE) result = E_FAIL;
  }
  const bool one_folder =
      SUCCEEDED(result) && !ids.empty() &&
      std::all_of(ids.begin(), ids.end(), [parent](PIDLIST_ABSOLUTE id) {
        return ::ILIsParent(parent, id, TRUE) != FALSE;
      });
  IShellFolder* folder = nullptr;
  if (SUCCEEDED(result) && one_folder) {
    result = ::SHBindToObject(nullptr, parent, nullptr, IID_IShellFolder,
                              reinterpret_cast<void**>(&folder));
  } else if (SUCCEEDED(result)) {
    result = ::SHGetDesktopFolder(&folder);
  }
  std::vector<PCUITEMID_CHILD> children(ids.size());
  std::transform(ids.begin(), ids.end(), children.begin(), [one_folder](PIDLIST_ABSOLUTE id) {
    return one_folder ? ::ILFindLastID(id) : reinterpret_cast<PCUITEMID_CHILD>(id);
  });
  if (SUCCEEDED(result)) {
    result = folder->GetUIObjectOf(nullptr, static_cast<UINT>(children.size()), children.data(),
                                   IID_IDataObject, nullptr, reinterpret_cast<void**>(data));
  }
  if (folder != nullptr) folder->Release();
  ::ILFree(parent);
  for (const PIDLIST_ABSOLUTE id : ids) ::ILFree(id);
  return result;
}

// Hands the whole selection on as Explorer drops it on the classic verb:
// its data object dropped on that verb's class in the companion's local
// server, which copies the paths and returns at once.
HRESULT DropSelection(IShellItemArray* selection, MenuCommand command) {
  if (ChoiceOfSelection(selection) == MenuChoice::kNone) return S_OK;  // nothing may be a program
  IDataObject* data = nullptr;
  HRESULT result = selection->BindToHandler(nullptr, BHID_DataObject, IID_IDataObject,
                                            reinterpret_cast<void**>(&data));
  if (result == E_NOTIMPL) result = FolderDataObject(selection, &data);
  if (FAILED(result)) return result;
  CLSID class_id{};
  IDropTarget* target = nullptr;
  result = ::CLSIDFromString(ClassIdOf(command), &class_id);
  if (SUCCEEDED(result)) {
    result = ::CoCreateInstance(class_id, nullptr, CLSCTX_LOCAL_SERVER, IID_IDropTarget,
                                reinterpret_cast<void**>(&target));
  }
  if (SUCCEEDED(result)) {
    const POINTL point{0, 0};
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
    result = target->DragEnter(data, MK_LBUTTON, point, &effect);
    if (SUCCEEDED(result)) {
      effect = DROPEFFECT_COPY | DROPEFFECT_LINK;
      result = target->Drop(data, MK_LBUTTON, point, &effect);
    }
    target->Release();
  }
  data->Release();
  return result;
}

// The reference counting and interface lookup of the objects below.
template <typename Interface>
class Counted : public Interface {
 public:
  Counted() { AddMenuObject(); }
  Counted(const Counted&) = delete;
  Counted& operator=(const Counted&) = delete;
  virtual ~Counted() { ReleaseMenuObject(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(Interface))) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

 private:
  LONG references_ = 1;
};

// What IExplorerCommand's top entry and its sub-commands share: no tool
// tip, no canonical name of their own.
class Command : public Counted<IExplorerCommand> {
 public:
  HRESULT STDMETHODCALLTYPE GetToolTip(IShellItemArray* /*selection*/, LPWSTR* tip) override {
    if (tip != nullptr) *tip = nullptr;
    return E_NOTIMPL;
  }
};

// One sub-command: a classic entry's title, dropping the selection on that
// entry's class.
class SubCommand final : public Command {
 public:
  // known: the top entry's choice for the selection it was asked about
  // (kNone when it was not), for a state asked without a selection.
  SubCommand(MenuCommand command, MenuChoice known) : command_(command), known_(known) {}

  HRESULT STDMETHODCALLTYPE GetTitle(IShellItemArray* /*selection*/, LPWSTR* title) override {
    if (title == nullptr) return E_POINTER;
    *title = nullptr;
    try {
      const std::u16string text = CompanionText(TitleIdOf(command_));
      if (text.empty()) return E_FAIL;
      return TaskString(std::wstring(Wide(text.c_str()), text.size()), title);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE GetIcon(IShellItemArray* /*selection*/, LPWSTR* icon) override {
    if (icon != nullptr) *icon = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalName(GUID* name) override {
    if (name != nullptr) *name = GUID_NULL;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetState(IShellItemArray* selection, BOOL /*slow_allowed*/,
                                     EXPCMDSTATE* state) override {
    if (state == nullptr) return E_POINTER;
    try {
      // The selection given decides: Explorer may keep sub-commands listed
      // for an earlier one.
      const MenuChoice choice = selection != nullptr ? ChoiceOfSelection(selection) : known_;
      *state = choice == ChoiceOf(command_) ? ECS_ENABLED : ECS_HIDDEN;
    } catch (const std::bad_alloc&) {
      *state = ECS_HIDDEN;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(IShellItemArray* selection, IBindCtx* /*context*/) override {
    if (selection == nullptr) return E_INVALIDARG;
    try {
      return DropSelection(selection, command_);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE GetFlags(EXPCMDFLAGS* flags) override {
    if (flags == nullptr) return E_POINTER;
    *flags = ECF_DEFAULT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumSubCommands(IEnumExplorerCommand** commands) override {
    if (commands != nullptr) *commands = nullptr;
    return E_NOTIMPL;
  }

 private:
  MenuCommand command_;
  MenuChoice known_;
};

// The sub-commands, in order.
class CommandList final : public Counted<IEnumExplorerCommand> {
 public:
  CommandList(std::vector<MenuCommand> commands, MenuChoice known)
      : commands_(std::move(commands)), known_(known) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG wanted, IExplorerCommand** commands,
                                 ULONG* fetched) override {
    if (commands == nullptr || (wanted != 1 && fetched == nullptr)) return E_POINTER;
    ULONG given = 0;
    try {
      for (; given < wanted && next_ < commands_.size(); ++given, ++next_) {
        commands[given] = new SubCommand(commands_[next_], known_);
      }
    } catch (const std::bad_alloc&) {
      for (ULONG i = 0; i < given; ++i) commands[i]->Release();
      if (fetched != nullptr) *fetched = 0;
      return E_OUTOFMEMORY;
    }
    if (fetched != nullptr) *fetched = given;
    return given == wanted ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    const std::size_t left = commands_.size() - next_;
    next_ += count < left ? count : left;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumExplorerCommand** copy) override {
    if (copy == nullptr) return E_POINTER;
    try {
      auto* cloned = new CommandList(commands_, known_);
      cloned->next_ = next_;
      *copy = cloned;
      return S_OK;
    } catch (const std::bad_alloc&) {
      *copy = nullptr;
      return E_OUTOFMEMORY;
    }
  }

 private:
  std::vector<MenuCommand> commands_;
  MenuChoice known_;
  std::size_t next_ = 0;
};

// The top entry "Vantorel", with the companion's icon, holding the
// sub-commands that fit the selection.
class TopCommand final : public Command {
 public:
  HRESULT STDMETHODCALLTYPE GetTitle(IShellItemArray* /*selection*/, LPWSTR* title) override {
    if (title == nullptr) return E_POINTER;
    return TaskString(L"Vantorel", title);
  }
  HRESULT STDMETHODCALLTYPE GetIcon(IShellItemArray* /*selection*/, LPWSTR* icon) override {
    if (icon == nullptr) return E_POINTER;
    *icon = nullptr;
    try {
      const std::wstring companion = CompanionPath();
      if (companion.empty()) return E_FAIL;
      return TaskString(companion + L",0", icon);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalName(GUID* name) override {
    if (name == nullptr) return E_POINTER;
    return ::CLSIDFromString(kMenuClassId, name);
  }
  HRESULT STDMETHODCALLTYPE GetState(IShellItemArray* selection, BOOL /*slow_allowed*/,
                                     EXPCMDSTATE* state) override {
    if (state == nullptr) return E_POINTER;
    try {
      known_ = ChoiceOfSelection(selection);
    } catch (const std::bad_alloc&) {
      known_ = MenuChoice::kNone;
    }
    *state = known_ == MenuChoice::kNone ? ECS_HIDDEN : ECS_ENABLED;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Invoke(IShellItemArray* /*selection*/, IBindCtx* /*context*/) override {
    return E_NOTIMPL;  // only its sub-commands act
  }
  HRESULT STDMETHODCALLTYPE GetFlags(EXPCMDFLAGS* flags) override {
    if (flags == nullptr) return E_POINTER;
    *flags = ECF_HASSUBCOMMANDS;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumSubCommands(IEnumExplorerCommand** commands) override {
    if (commands == nullptr) return E_POINTER;
    try {
      // Not asked for its state first: all four, each deciding for itself.
      std::vector<MenuCommand> listed =
          known_ != MenuChoice::kNone
              ? CommandsOf(known_)
              : std::vector<MenuCommand>{MenuCommand::kBlock, MenuCommand::kRestore,
                                         MenuCommand::kBlockFolder, MenuCommand::kRestoreFolder};
      *commands = new CommandList(std::move(listed), known_);
      return S_OK;
    } catch (const std::bad_alloc&) {
      *commands = nullptr;
      return E_OUTOFMEMORY;
    }
  }

 private:
  MenuChoice known_ = MenuChoice::kNone;
};

}  // namespace

void SetMenuModule(HMODULE module) { menu_module = module; }

HRESULT CreateMenuCommand(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  auto* command = new (std::nothrow) TopCommand();
  if (command == nullptr) return E_OUTOFMEMORY;
  const HRESULT result = command->QueryInterface(iid, object);
  command->Release();
  return result;
}

LONG MenuObjectsAlive() { return ::InterlockedCompareExchange(&objects_alive, 0, 0); }
void AddMenuObject() { ::InterlockedIncrement(&objects_alive); }
void ReleaseMenuObject() { ::InterlockedDecrement(&objects_alive); }
