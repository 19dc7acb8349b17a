#include "platform/shell_server_win32.h"

#include <windows.h>
#include <ole2.h>

#include <new>
#include <optional>
#include <utility>

#include "platform/drop_queue.h"
#include "platform/shell_dropped_paths_win32.h"
#include "shell_class_ids.h"

namespace {

// The server runs in one single-threaded apartment: COM calls arrive as
// window messages on the thread that waits in WaitForServerActivity, so
// this state is only ever touched from that thread.
struct Server {
  DropQueue drops;  // handed on in the order their targets were made
  std::uint32_t objects_created = 0;
  std::uint32_t objects_alive = 0;
  // The server's own reference (CoAddRefServerProcess) while its classes
  // are registered: COM suspends the classes only once it is given back,
  // when the server ends, not each time the last drop target is let go.
  bool holds_process = false;
};

// Made on first use, where a failure to allocate can be caught.
Server& TheServer() {
  static Server server;
  return server;
}

// A drop target that takes the selection and leaves the work to the message
// loop, so that Explorer is not held up.
class DropTarget final : public IDropTarget {
 public:
  DropTarget(const char16_t* verb, bool folders)
      : verb_(verb), folders_(folders), number_(TheServer().drops.Made(GetTickCount64())) {
    ++TheServer().objects_created;
    ++TheServer().objects_alive;
    CoAddRefServerProcess();
  }
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
      *object = static_cast<IDropTarget*>(this);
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
      --TheServer().objects_alive;
      TheServer().drops.LetGo(number_);
      CoReleaseServerProcess();
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* /*data*/, DWORD /*keys*/, POINTL /*point*/,
                                      DWORD* effect) override {
    return Accept(effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD /*keys*/, POINTL /*point*/, DWORD* effect) override {
    return Accept(effect);
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD /*keys*/, POINTL /*point*/,
                                 DWORD* effect) override {
    if (data == nullptr) return E_INVALIDARG;
    try {
      // Queued even when no path could be read from it: the selection is
      // then told of in a box, never dropped without a word.
      TheServer().drops.Dropped(number_, ShellDrop{verb_, DroppedPaths(data), folders_});
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {  // nothing may leave a COM method
      return E_UNEXPECTED;
    }
    return Accept(effect);
  }

 private:
  ~DropTarget() = default;

  // Copy is the effect that leaves the source alone.
  static HRESULT Accept(DWORD* effect) {
    if (effect != nullptr && (*effect & DROPEFFECT_COPY) != 0) *effect = DROPEFFECT_COPY;
    return S_OK;
  }

  ULONG references_ = 1;
  const char16_t* verb_;
  bool folders_;  // a folder verb's target: selected folders are walked
  std::uint32_t number_;  // its place among the targets made
};

// One factory per class, alive as long as the process.
class ClassFactory final : public IClassFactory {
 public:
  ClassFactory(const char16_t* verb, bool folders) noexcept : verb_(verb), folders_(folders) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    DropTarget* target = new (std::nothrow) DropTarget(verb_, folders_);
    if (target == nullptr) return E_OUTOFMEMORY;
    const HRESULT result = target->QueryInterface(iid, object);
    target->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock != FALSE) {
      ++TheServer().objects_alive;
      CoAddRefServerProcess();
    } else if (TheServer().objects_alive > 0) {
      --TheServer().objects_alive;
      CoReleaseServerProcess();
    }
    return S_OK;
  }

 private:
  const char16_t* verb_;
  bool folders_;
};

ClassFactory block_factory(u"block", false);
ClassFactory unblock_factory(u"unblock", false);
ClassFactory block_folder_factory(u"block", true);
ClassFactory unblock_folder_factory(u"unblock", true);

struct Registration {
  const wchar_t* class_id;
  ClassFactory* factory;
  DWORD cookie;
};
Registration registrations[] = {{kBlockClassId, &block_factory, 0},
                                {kUnblockClassId, &unblock_factory, 0},
                                {kBlockFolderClassId, &block_folder_factory, 0},
                                {kUnblockFolderClassId, &unblock_folder_factory, 0}};

// Gives back the server's own reference, then each class registered.
void TakeBack() {
  // Given back first: at 0 COM suspends the classes, so that an activation
  // from here on starts a new server.
  if (TheServer().holds_process) CoReleaseServerProcess();
  TheServer().holds_process = false;
  for (Registration& registration : registrations) {
    if (registration.cookie != 0) CoRevokeClassObject(registration.cookie);
    registration.cookie = 0;
  }
}

// A switch of the tests only: with VANTOREL_TEST_HOLD_END naming an event,
// the server sets it as it decides to end and stays, its messages not
// dispatched, until a message arrives (a client's call) or 10 s pass, so
// that a test can activate a class at exactly that moment.
void HoldAtEndForTest() {
  constexpr DWORD kNameSize = 128;
  constexpr DWORD kHoldMs = 10000;
  wchar_t name[kNameSize];
  const DWORD length = GetEnvironmentVariableW(L"VANTOREL_TEST_HOLD_END", name, kNameSize);
  if (length == 0 || length >= kNameSize) return;
  const HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, name);
  if (reached == nullptr) return;
  MSG message;
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue seen as it is now
  SetEvent(reached);
  MsgWaitForMultipleObjectsEx(0, nullptr, kHoldMs, QS_ALLINPUT, 0);
  CloseHandle(reached);
}

// Dispatches every waiting message; true when there was one.
bool DispatchWaiting() {
  bool dispatched = false;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
    dispatched = true;
  }
  return dispatched;
}

}  // namespace

bool RegisterDropTargetClasses() {
  try {
    TheServer();
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Registered already: once is enough (a second registration would take
  // the cookies of the first, which could then never be revoked).
  if (TheServer().holds_process) return true;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return false;
  // All classes become available at one moment: an activation of another
  // class while the first is registered already cannot start a second server.
  for (Registration& registration : registrations) {
    CLSID class_id;
    if (FAILED(CLSIDFromString(registration.class_id, &class_id)) ||
        FAILED(CoRegisterClassObject(class_id, registration.factory, CLSCTX_LOCAL_SERVER,
                                     REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED,
                                     &registration.cookie))) {
      TakeBack();
      return false;
    }
  }
  if (FAILED(CoResumeClassObjects())) {
    TakeBack();
    return false;
  }
  CoAddRefServerProcess();
  TheServer().holds_process = true;
  return true;
}

void RevokeDropTargetClasses() {
  HoldAtEndForTest();
  TakeBack();
}

bool WaitForServerCall(std::uint32_t timeout_ms) {
  return MsgWaitForMultipleObjectsEx(0, nullptr, timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE) ==
         WAIT_OBJECT_0;
}

void DispatchServerCalls() { DispatchWaiting(); }

ServerActivity WaitForServerActivity(std::uint32_t timeout_ms) {
  Server& server = TheServer();
  const ULONGLONG start = GetTickCount64();
  std::optional<ShellDrop> drop;
  for (;;) {
    const bool dispatched = DispatchWaiting();
    const ULONGLONG now = GetTickCount64();
    std::uint64_t drop_wait_ms = 0;
    drop = server.drops.Next(now, &drop_wait_ms);
    const ULONGLONG waited = now - start;
    if (dispatched || drop || waited >= timeout_ms) break;
    // A drop that waits for an earlier target is looked at again in time.
    ULONGLONG wait = timeout_ms - waited;
    if (drop_wait_ms != 0 && drop_wait_ms < wait) wait = drop_wait_ms;
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(wait), QS_ALLINPUT,
                                MWMO_INPUTAVAILABLE);
  }
  ServerActivity activity;
  activity.objects_created = server.objects_created;
  activity.objects_alive = server.objects_alive;
  if (drop) {
    activity.has_drop = true;
    activity.drop = std::move(*drop);
  }
  return activity;
}
