// VantorelSetup.dll: the installer's deferred custom actions, run elevated
// and without impersonation once the files are in place (registering) and
// before they go (removing). Each reads its request from CustomActionData,
// logs every step, and always reports success, so that a package manager
// that refuses never fails the install or the removal.
#include <windows.h>
#include <msiquery.h>
#include <roapi.h>

#include <optional>
#include <string>

#include "platform/package_platform_win32.h"
#include "platform/wide_win32.h"
#include "setup/package_registration.h"
#include "setup/package_request.h"

namespace {

std::u16string ActionData(MSIHANDLE session) {
  wchar_t none[1] = {L'\0'};
  DWORD length = 0;
  if (::MsiGetPropertyW(session, L"CustomActionData", none, &length) != ERROR_MORE_DATA) {
    return {};
  }
  std::u16string data(length + 1, u'\0');
  ++length;
  if (::MsiGetPropertyW(session, L"CustomActionData", Wide(data.data()), &length) !=
      ERROR_SUCCESS) {
    return {};
  }
  data.resize(length);
  return data;
}

UINT Run(MSIHANDLE session, PackageOutcome (*step)(const PackagePlatform&, const PackageRequest&)) {
  SetPackageLogSession(session);
  const PackagePlatform& platform = Win32PackagePlatform();
  const std::u16string data = ActionData(session);
  const std::optional<PackageRequest> request = ParsePackageRequest(data);
  if (!request) {
    platform.MsiProcessMessage(u"Vantorel: the package action's data is not a request: " + data);
    return ERROR_SUCCESS;
  }
  // The installer's thread may have COM already; either model serves.
  const HRESULT initialized = ::RoInitialize(RO_INIT_MULTITHREADED);
  step(platform, *request);
  if (SUCCEEDED(initialized)) ::RoUninitialize();
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" __declspec(dllexport) UINT __stdcall RegisterSparsePackage(MSIHANDLE session) {
  return Run(session, RegisterPackage);
}

extern "C" __declspec(dllexport) UINT __stdcall RemoveSparsePackage(MSIHANDLE session) {
  return Run(session, RemovePackage);
}
