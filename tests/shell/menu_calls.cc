#include "menu_calls.h"

#include <shlobj.h>

#include <cstdio>
#include <vector>

#include "tests/support/hex_text.h"

namespace {

unsigned long Code(HRESULT result) { return static_cast<unsigned long>(result); }

// Prints "<prefix> <name> <HRESULT> <text hex>" and frees the text.
void PrintText(const std::string& prefix, const char* name, HRESULT result, LPWSTR text) {
  std::printf("%s %s %08lx %s\n", prefix.c_str(), name, Code(result),
              SUCCEEDED(result) ? Hex(text).c_str() : "");
  if (text != nullptr) CoTaskMemFree(text);
}

// What Explorer asks of each command before it shows it.
void AskCommand(const std::string& prefix, IExplorerCommand* command, IShellItemArray* selection) {
  EXPCMDSTATE state = 0;
  HRESULT result = command->GetState(selection, FALSE, &state);
  std::printf("%s state %08lx %lx\n", prefix.c_str(), Code(result), static_cast<unsigned long>(state));
  LPWSTR text = nullptr;
  result = command->GetTitle(selection, &text);
  PrintText(prefix, "title", result, text);
  text = nullptr;
  result = command->GetIcon(selection, &text);
  PrintText(prefix, "icon", result, text);
  EXPCMDFLAGS flags = 0;
  result = command->GetFlags(&flags);
  std::printf("%s flags %08lx %lx\n", prefix.c_str(), Code(result), static_cast<unsigned long>(flags));
}

HRESULT CanUnloadNow() {
  using Export = HRESULT(STDAPICALLTYPE*)();
  const HMODULE module = GetModuleHandleW(L"VantorelMenu.dll");
  const auto can_unload = module == nullptr
                              ? nullptr
                              : reinterpret_cast<Export>(reinterpret_cast<void (*)()>(
                                    GetProcAddress(module, "DllCanUnloadNow")));
  return can_unload == nullptr ? E_NOINTERFACE : can_unload();
}

// An IShellItemArray whose calls all fail as across a broken connection.
class Disconnected final : public IShellItemArray {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IShellItemArray)) {
      *object = static_cast<IShellItemArray*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE BindToHandler(IBindCtx*, REFGUID, REFIID, void** out) override {
    *out = nullptr;
    return RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyStore(GETPROPERTYSTOREFLAGS, REFIID, void** out) override {
    *out = nullptr;
    return RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE GetPropertyDescriptionList(REFPROPERTYKEY, REFIID, void** out) override {
    *out = nullptr;
    return RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE GetAttributes(SIATTRIBFLAGS, SFGAOF, SFGAOF*) override {
    return RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE GetCount(DWORD*) override { return RPC_E_DISCONNECTED; }
  HRESULT STDMETHODCALLTYPE GetItemAt(DWORD, IShellItem** item) override {
    *item = nullptr;
    return RPC_E_DISCONNECTED;
  }
  HRESULT STDMETHODCALLTYPE EnumItems(IEnumShellItems** items) override {
    *items = nullptr;
    return RPC_E_DISCONNECTED;
  }

 private:
  ~Disconnected() = default;
  ULONG references_ = 1;
};

}  // namespace

HRESULT SelectionOf(const std::vector<std::wstring>& names, IShellItemArray** selection) {
  IShellFolder* desktop = nullptr;
  HRESULT result = SHGetDesktopFolder(&desktop);
  if (FAILED(result)) return result;
  std::vector<LPITEMIDLIST> items;
  for (size_t i = 0; SUCCEEDED(result) && i < names.size(); ++i) {
    std::wstring name = names[i];
    LPITEMIDLIST item = nullptr;
    result = desktop->ParseDisplayName(nullptr, nullptr, name.data(), nullptr, &item, nullptr);
    if (SUCCEEDED(result)) items.push_back(item);
  }
  if (SUCCEEDED(result)) {
    result = SHCreateShellItemArrayFromIDLists(static_cast<UINT>(items.size()),
                                               const_cast<LPCITEMIDLIST*>(items.data()), selection);
  }
  for (LPITEMIDLIST item : items) CoTaskMemFree(item);
  desktop->Release();
  return result;
}

IShellItemArray* DisconnectedSelection() { return new Disconnected(); }

HRESULT CallMenu(const std::wstring& class_name, IShellItemArray* selection, long invoke) {
  CLSID class_id;
  HRESULT result = CLSIDFromString(class_name.c_str(), &class_id);
  IExplorerCommand* top = nullptr;
  if (SUCCEEDED(result)) {
    result = CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER, IID_IExplorerCommand,
                              reinterpret_cast<void**>(&top));
  }
  std::printf("menu activation %08lx\n", Code(result));
  if (FAILED(result)) return result;
  AskCommand("menu", top, selection);
  GUID name{};
  result = top->GetCanonicalName(&name);
  wchar_t name_text[64] = L"";
  StringFromGUID2(name, name_text, 64);
  std::printf("menu canonical %08lx %s\n", Code(result), Hex(name_text).c_str());

  std::vector<IExplorerCommand*> subs;
  IEnumExplorerCommand* listed = nullptr;
  result = top->EnumSubCommands(&listed);
  std::printf("menu subcommands %08lx\n", Code(result));
  if (SUCCEEDED(result)) {
    IExplorerCommand* sub = nullptr;
    ULONG fetched = 0;
    while (listed->Next(1, &sub, &fetched) == S_OK && fetched == 1) subs.push_back(sub);
    listed->Release();
  }
  for (size_t i = 0; i < subs.size(); ++i) AskCommand("sub " + std::to_string(i), subs[i], selection);

  result = S_OK;
  if (invoke >= 0) {
    result = static_cast<size_t>(invoke) < subs.size() ? subs[invoke]->Invoke(selection, nullptr)
                                                      : E_INVALIDARG;
  }
  const HRESULT held = CanUnloadNow();
  for (IExplorerCommand* sub : subs) sub->Release();
  top->Release();
  std::printf("menu unload %08lx %08lx\n", Code(held), Code(CanUnloadNow()));
  return result;
}
