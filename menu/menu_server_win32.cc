// VantorelMenu.dll's entry and exports: the in-process server of the
// context menu's command handler. It registers nothing itself: the package
// (or, for the tests, the registry) declares the class.
#include <ole2.h>

#include <new>

#include "menu/menu_handler_win32.h"
#include "shell_class_ids.h"

namespace {

class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is static: its references keep the module loaded instead.
  ULONG STDMETHODCALLTYPE AddRef() override {
    AddMenuObject();
    return 2;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    ReleaseMenuObject();
    return 1;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return CreateMenuCommand(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock != FALSE) {
      AddMenuObject();
    } else {
      ReleaseMenuObject();
    }
    return S_OK;
  }
};

Factory factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    SetMenuModule(instance);
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

// COM gives the signature.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
STDAPI DllGetClassObject(REFCLSID class_id, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  CLSID menu_class{};
  if (FAILED(::CLSIDFromString(kMenuClassId, &menu_class)) || !IsEqualCLSID(class_id, menu_class)) {
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  return factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() { return MenuObjectsAlive() == 0 ? S_OK : S_FALSE; }
