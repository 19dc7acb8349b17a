/*
 * Carries out the installer's package operations by calling WinRT objects through slot numbers in
 * their method tables. Each operation obtains the one manager interface it needs and chains
 * HRESULTs, so the first failure skips the later calls and reaches the caller. Operations that
 * Windows runs in the background go through one polling routine, which turns their outcome into a
 * PackageResult. The code does not initialize the Windows Runtime itself, so the calling thread
 * must have it ready. The log session is shared state and has to be set before lines are logged.
 */
#include "platform/package_platform_win32.h"

#include <windows.h>
#include <msiquery.h>
#include <roapi.h>
#include <winstring.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/wide_win32.h"

namespace {

// The package manager's interfaces, by IID and the place of each method in
// their tables (after IInspectable's six): Windows' metadata for
// Windows.Management.Deployment and Windows.Foundation.
constexpr GUID kIPackageManager = {
    0x9A7D4B65, 0x5E8F, 0x4FC7, {0xA2, 0xE5, 0x7F, 0x69, 0x25, 0xCB, 0x8B, 0x53}};
constexpr GUID kIPackageManager2 = {
    0xF7AAD08D, 0x0840, 0x46F2, {0xB5, 0xD8, 0xCA, 0xD4, 0x76, 0x93, 0xA0, 0x95}};
constexpr GUID kIPackageManager6 = {
    0x0847E909, 0x53CD, 0x4E4F, {0x83, 0x2E, 0x57, 0xD1, 0x80, 0xF6, 0xE4, 0x47}};
constexpr GUID kIPackageManager8 = {
    0xB8575330, 0x1298, 0x4EE2, {0x80, 0xEE, 0x7F, 0x65, 0x9C, 0x5D, 0x27, 0x82}};
constexpr GUID kIPackageManager9 = {
    0x1AA79035, 0xCC71, 0x4B2E, {0x80, 0xA6, 0xC7, 0x04, 0x1D, 0x85, 0x79, 0xA7}};
constexpr GUID kIStagePackageOptions = {
    0x0B110C9C, 0xB95D, 0x4C56, {0xBD, 0x36, 0x6D, 0x65, 0x68, 0x00, 0xD0, 0x6B}};
constexpr GUID kIUriRuntimeClassFactory = {
    0x44A9796F, 0x723E, 0x4FDF, {0xA2, 0x18, 0x03, 0x3E, 0x75, 0xB0, 0xC0, 0x84}};
constexpr GUID kIAsyncInfo = {
    0x00000036, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Slots count from zero and include the three methods of IUnknown and the three of IInspectable,
// so 6 is an interface's own first method and 19 its fourteenth. A slot is meaningful only on a
// pointer to the interface named beside it; on another interface it would call some other method.
constexpr std::size_t kFindPackagesByPackageFamilyName = 19;  // IPackageManager
constexpr std::size_t kRemovePackageWithOptionsAsync = 6;     // IPackageManager2
constexpr std::size_t kProvisionPackageForAllUsersAsync = 6;  // IPackageManager6
constexpr std::size_t kDeprovisionPackageForAllUsersAsync = 6;  // IPackageManager8
constexpr std::size_t kStagePackageByUriAsync = 8;            // IPackageManager9
constexpr std::size_t kSetExternalLocationUri = 13;           // IStagePackageOptions
constexpr std::size_t kCreateUri = 6;                         // IUriRuntimeClassFactory
constexpr std::size_t kFirst = 6;                             // IIterable
constexpr std::size_t kCurrent = 6;                           // IIterator
constexpr std::size_t kHasCurrent = 7;
constexpr std::size_t kPackageId = 6;                         // IPackage
constexpr std::size_t kIdVersion = 7;                         // IPackageId
constexpr std::size_t kIdFullName = 12;
constexpr std::size_t kStatus = 7;                            // IAsyncInfo
constexpr std::size_t kErrorCode = 8;
constexpr std::size_t kGetResults = 10;                       // IAsyncOperationWithProgress
constexpr std::size_t kErrorText = 6;                         // IDeploymentResult
constexpr std::uint32_t kRemoveForAllUsers = 0x80000;         // RemovalOptions
// Finished treats every status other than these two as a failure.
constexpr std::int32_t kStarted = 0;                          // AsyncStatus
constexpr std::int32_t kCompleted = 1;
// How often, and at most how long, an operation is waited for.
constexpr DWORD kPollMs = 50;
// 600,000 ms, which is 12,000 polls of 50 ms.
constexpr DWORD kLongestWaitMs = 10 * 60 * 1000;
// HRESULT_FROM_WIN32(ERROR_TIMEOUT): the operation did not end in time.
constexpr HRESULT kTimedOut = static_cast<HRESULT>(0x800705B4);

// Borrowed from the caller: Log passes it on and nothing here closes it.
MSIHANDLE log_session = 0;

// Calls the method at slot of a WinRT object's table.
template <typename... Arguments>
HRESULT Call(IUnknown* object, std::size_t slot, Arguments... arguments) {
  using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Arguments...);
  // A COM object begins with the pointer to its method table. The signature is deduced from the
  // arguments, so each must already have the exact ABI type the method expects; the compiler
  // cannot catch a mismatch.
  void* const* table = *reinterpret_cast<void* const* const*>(object);
  Method method = nullptr;
  std::memcpy(&method, &table[slot], sizeof method);
  return method(object, arguments...);
}

// An interface pointer released when it goes.
struct Held {
  // Owns one reference. Copying is deleted because two holders would release the same reference
  // twice.
  IUnknown* object = nullptr;
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (object != nullptr) object->Release();
  }
  // For a call that stores a new reference. It does not release an earlier one, so use it only
  // while the holder is empty.
  void** out() { return reinterpret_cast<void**>(&object); }
};

// A string for one call, deleted when it goes.
struct Text {
  // Null is also WinRT's empty string, and WindowsDeleteString accepts it.
  HSTRING handle = nullptr;
  explicit Text(const std::u16string& text) {
    ::WindowsCreateString(Wide(text.c_str()), static_cast<UINT32>(text.size()), &handle);
  }
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { ::WindowsDeleteString(handle); }
};

// Takes ownership of the handle, which must not be used afterwards. The copy goes by length, and a
// null handle gives an empty text.
std::u16string Taken(HSTRING handle) {
  UINT32 length = 0;
  const wchar_t* raw = ::WindowsGetStringRawBuffer(handle, &length);
  std::u16string text(reinterpret_cast<const char16_t*>(raw), length);
  ::WindowsDeleteString(handle);
  return text;
}

PackageResult Failed(HRESULT error) { return PackageResult{static_cast<std::int32_t>(error), {}}; }

// RoActivateInstance gives only IInspectable, so the wanted interface is queried in a second step.
// The first reference goes on return, while the one in into keeps the object alive.
HRESULT Activate(const wchar_t* name, const GUID& iid, Held& into) {
  HSTRING class_name = nullptr;
  HRESULT result = ::WindowsCreateString(name, static_cast<UINT32>(::wcslen(name)), &class_name);
  Held instance;
  if (SUCCEEDED(result)) {
    result = ::RoActivateInstance(class_name, reinterpret_cast<IInspectable**>(instance.out()));
    ::WindowsDeleteString(class_name);
  }
  if (SUCCEEDED(result)) result = instance.object->QueryInterface(iid, into.out());
  return result;
}

// Asking for one interface at a time lets an operation work on a Windows that lacks the interfaces
// of the others; a missing one comes back as a failed HRESULT.
HRESULT Manager(const GUID& iid, Held& into) {
  return Activate(L"Windows.Management.Deployment.PackageManager", iid, into);
}

// A Uri is built from its text, so it comes from the class's factory and not from plain
// activation.
HRESULT Uri(const std::u16string& text, Held& into) {
  HSTRING class_name = nullptr;
  constexpr wchar_t kUri[] = L"Windows.Foundation.Uri";
  HRESULT result = ::WindowsCreateString(kUri, static_cast<UINT32>(::wcslen(kUri)), &class_name);
  Held factory;
  if (SUCCEEDED(result)) {
    result = ::RoGetActivationFactory(class_name, kIUriRuntimeClassFactory, factory.out());
    ::WindowsDeleteString(class_name);
  }
  if (FAILED(result)) return result;
  const Text value(text);
  return Call(factory.object, kCreateUri, value.handle, into.out());
}

// Waits for a deployment operation that was started (or not: started is
// its HRESULT) and tells how it ended.
PackageResult Finished(HRESULT started, Held& operation) {
  // This check comes first because operation is empty when the start failed.
  if (FAILED(started)) return Failed(started);
  Held info;
  // Status and error code belong to IAsyncInfo, the results to the operation's own interface, so
  // both pointers are needed.
  HRESULT result = operation.object->QueryInterface(kIAsyncInfo, info.out());
  if (FAILED(result)) return Failed(result);
  std::int32_t status = kStarted;
  // The status is read before the first sleep, so an operation that has already ended returns at
  // once. Only the sleeps are counted, so the real wait can be somewhat longer than the limit.
  for (DWORD waited = 0; status == kStarted; waited += kPollMs) {
    result = Call(info.object, kStatus, &status);
    if (FAILED(result)) return Failed(result);
    if (status != kStarted) break;
    // The operation is not cancelled here, so Windows may still complete it after the timeout is
    // reported.
    if (waited >= kLongestWaitMs) return Failed(kTimedOut);
    ::Sleep(kPollMs);
  }
  if (status == kCompleted) return PackageResult{};
  // Stays the reported error if the error code cannot be read.
  HRESULT error = E_FAIL;
  Call(info.object, kErrorCode, &error);
  PackageResult failed = Failed(error);
  Held deployment;
  // The text is an extra: if it cannot be had, the error code is returned without it.
  if (SUCCEEDED(Call(operation.object, kGetResults, deployment.out())) &&
      deployment.object != nullptr) {
    HSTRING text = nullptr;
    if (SUCCEEDED(Call(deployment.object, kErrorText, &text))) failed.text = Taken(text);
  }
  return failed;
}

// Returns 0 when the function is not found or fails, so a caller comparing builds sees a very old
// Windows.
std::uint32_t Build() {
  using Version = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const FARPROC found = ntdll == nullptr ? nullptr : ::GetProcAddress(ntdll, "RtlGetVersion");
  OSVERSIONINFOW version{};
  // RtlGetVersion reads the size to tell which structure it was given, so it is set before the
  // call.
  version.dwOSVersionInfoSize = sizeof version;
  if (found == nullptr) return 0;
  Version get_version = nullptr;
  std::memcpy(&get_version, &found, sizeof get_version);
  return get_version(&version) == 0 ? version.dwBuildNumber : 0;
}

// Has three outcomes: a failure in lookup, no package with lookup succeeded, or the first package
// of the family. Later packages in the list are not looked at.
InstalledPackage Find(const std::u16string& family) {
  InstalledPackage installed;
  Held manager;
  Held packages;
  Held iterator;
  HRESULT result = Manager(kIPackageManager, manager);
  const Text name(family);
  if (SUCCEEDED(result)) {
    result = Call(manager.object, kFindPackagesByPackageFamilyName, name.handle, packages.out());
  }
  if (SUCCEEDED(result)) result = Call(packages.object, kFirst, iterator.out());
  boolean has_current = 0;
  if (SUCCEEDED(result)) result = Call(iterator.object, kHasCurrent, &has_current);
  if (FAILED(result)) {
    installed.lookup = Failed(result);
    return installed;
  }
  if (has_current == 0) return installed;
  Held package;
  Held id;
  result = Call(iterator.object, kCurrent, package.out());
  if (SUCCEEDED(result)) result = Call(package.object, kPackageId, id.out());
  HSTRING full_name = nullptr;
  if (SUCCEEDED(result)) result = Call(id.object, kIdVersion, installed.version.data());
  if (SUCCEEDED(result)) result = Call(id.object, kIdFullName, &full_name);
  // The version may already be filled in when the full name fails, so callers must go by found.
  if (FAILED(result)) {
    installed.lookup = Failed(result);
    return installed;
  }
  installed.found = true;
  installed.full_name = Taken(full_name);
  return installed;
}

PackageResult Stage(const std::u16string& package_uri, const std::u16string& external_uri) {
  Held manager;
  Held options;
  Held package;
  Held folder;
  Held operation;
  HRESULT result = Manager(kIPackageManager9, manager);
  if (SUCCEEDED(result)) {
    result = Activate(L"Windows.Management.Deployment.StagePackageOptions",
                      kIStagePackageOptions, options);
  }
  if (SUCCEEDED(result)) result = Uri(package_uri, package);
  if (SUCCEEDED(result)) result = Uri(external_uri, folder);
  // The external location travels in the options, so it must be set before staging starts.
  if (SUCCEEDED(result)) result = Call(options.object, kSetExternalLocationUri, folder.object);
  if (SUCCEEDED(result)) {
    result = Call(manager.object, kStagePackageByUriAsync, package.object, options.object,
                  operation.out());
  }
  // Also reached when an earlier step failed; Finished then just reports that HRESULT.
  return Finished(result, operation);
}

// A family-wide operation of the manager's interface at slot.
PackageResult ForFamily(const GUID& iid, std::size_t slot, const std::u16string& family) {
  Held manager;
  Held operation;
  HRESULT result = Manager(iid, manager);
  const Text name(family);
  if (SUCCEEDED(result)) result = Call(manager.object, slot, name.handle, operation.out());
  return Finished(result, operation);
}

PackageResult Provision(const std::u16string& family) {
  return ForFamily(kIPackageManager6, kProvisionPackageForAllUsersAsync, family);
}

PackageResult Deprovision(const std::u16string& family) {
  return ForFamily(kIPackageManager8, kDeprovisionPackageForAllUsersAsync, family);
}

// Takes the full name of one package, as Find returns it, not the family name.
PackageResult Remove(const std::u16string& full_name) {
  Held manager;
  Held operation;
  HRESULT result = Manager(kIPackageManager2, manager);
  const Text name(full_name);
  if (SUCCEEDED(result)) {
    result = Call(manager.object, kRemovePackageWithOptionsAsync, name.handle, kRemoveForAllUsers,
                  operation.out());
  }
  return Finished(result, operation);
}

void Log(const std::u16string& line) {
  // One field, besides field 0 for the template. If no record can be made, the line is dropped.
  const MSIHANDLE record = ::MsiCreateRecord(1);
  if (record == 0) return;
  // The text as the record's field, not its template, so that no [name] in
  // it is taken for a property.
  ::MsiRecordSetStringW(record, 0, L"[1]");
  ::MsiRecordSetStringW(record, 1, Wide(line.c_str()));
  ::MsiProcessMessage(log_session, INSTALLMESSAGE_INFO, record);
  ::MsiCloseHandle(record);
}

}  // namespace

const PackagePlatform& Win32PackagePlatform() {
  // Filled by position, so the order must match PackagePlatform. Provision, Deprovision and Remove
  // have the same type, and swapping them would still compile.
  static const PackagePlatform table = {Build, Find, Stage, Provision, Deprovision, Remove, Log};
  return table;
}

void SetPackageLogSession(std::uint32_t session) { log_session = session; }
