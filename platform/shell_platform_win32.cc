#include "platform/shell_platform_win32.h"

#include <windows.h>
#include <initguid.h>  // defines the firewall's class and interface IDs below
#include <netfw.h>
#include <shellapi.h>

#include <string>
#include <utility>

#include "platform/shell_server_win32.h"
#include "platform/shell_texts_win32.h"
#include "platform/start_process_win32.h"
#include "platform/wide_win32.h"

namespace {

std::uint64_t TickCount() { return ::GetTickCount64(); }

void* ForegroundWindow() { return ::GetForegroundWindow(); }

std::uint32_t ShellExecute(const char16_t* verb, const char16_t* file, const char16_t* parameters,
                           const char16_t* directory, void* owner, void** process) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // Done before it returns (the server may end soon after), errors are the
  // caller's to report, and the process handle is kept.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
  info.hwnd = static_cast<HWND>(owner);
  info.lpVerb = Wide(verb);
  info.lpFile = Wide(file);
  info.lpParameters = Wide(parameters);
  info.lpDirectory = Wide(directory);
  info.nShow = SW_SHOWNORMAL;
  if (::ShellExecuteExW(&info) != FALSE) {
    *process = info.hProcess;
    return ERROR_SUCCESS;
  }
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

void WaitForProcess(void* process) {
  const HANDLE handle = static_cast<HANDLE>(process);
  for (;;) {
    const DWORD woken = ::MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT,
                                                      MWMO_INPUTAVAILABLE);
    if (woken != WAIT_OBJECT_0 + 1) return;  // ended, or waiting failed
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

std::uint32_t Wait(void* handle, std::uint32_t milliseconds) {
  return ::WaitForSingleObject(static_cast<HANDLE>(handle), milliseconds);
}

bool ExitCode(void* process, std::uint32_t* exit_code) {
  DWORD code = 0;
  if (::GetExitCodeProcess(static_cast<HANDLE>(process), &code) == FALSE) return false;
  *exit_code = code;
  return true;
}

void Close(void* handle) { ::CloseHandle(static_cast<HANDLE>(handle)); }

// Calls ask on the firewall's policy object, in an apartment of its own
// when the thread has none.
template <typename Ask>
std::int32_t AskFirewall(Ask ask) {
  const HRESULT initialized = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(initialized) && initialized != RPC_E_CHANGED_MODE) return initialized;
  INetFwPolicy2* policy = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_INetFwPolicy2, reinterpret_cast<void**>(&policy));
  if (SUCCEEDED(result)) {
    result = ask(policy);
    policy->Release();
  }
  if (SUCCEEDED(initialized)) ::CoUninitialize();
  return result;
}

std::int32_t ProfileTypes(std::int32_t* profile_types) {
  return AskFirewall([profile_types](INetFwPolicy2* policy) {
    LONG types = 0;
    const HRESULT result = policy->get_CurrentProfileTypes(&types);
    if (SUCCEEDED(result)) *profile_types = types;
    return result;
  });
}

std::int32_t ModifyState(std::int32_t* modify_state) {
  return AskFirewall([modify_state](INetFwPolicy2* policy) {
    NET_FW_MODIFY_STATE state = NET_FW_MODIFY_STATE_OK;
    const HRESULT result = policy->get_LocalPolicyModifyState(&state);
    if (SUCCEEDED(result)) *modify_state = state;
    return result;
  });
}

// The 64-bit view, where group policy writes, also for the 32-bit build on
// 64-bit Windows.
std::int32_t RegistryValue(const char16_t* subkey, const char16_t* value, std::uint32_t* data) {
  HKEY key = nullptr;
  LONG result = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(subkey), 0,
                                KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key);
  if (result != ERROR_SUCCESS) return result;
  DWORD type = REG_NONE;
  DWORD number = 0;
  DWORD size = sizeof number;
  result = ::RegQueryValueExW(key, Wide(value), nullptr, &type, reinterpret_cast<BYTE*>(&number),
                              &size);
  ::RegCloseKey(key);
  if (result != ERROR_SUCCESS) return result;
  if (type != REG_DWORD || size != sizeof number) return ERROR_INVALID_DATATYPE;
  *data = number;
  return ERROR_SUCCESS;
}

// The rule of that name in the policy's collection of rules.
HRESULT RuleNamed(INetFwPolicy2* policy, const char16_t* name, INetFwRule** rule) {
  INetFwRules* rules = nullptr;
  HRESULT result = policy->get_Rules(&rules);
  if (FAILED(result)) return result;
  BSTR name_string = ::SysAllocString(Wide(name));
  result = name_string == nullptr ? E_OUTOFMEMORY : rules->Item(name_string, rule);
  ::SysFreeString(name_string);
  rules->Release();
  return result;
}

// The rule's program, direction and action.
HRESULT ReadRule(INetFwRule* rule, FirewallRuleSeen* seen) {
  BSTR application = nullptr;
  HRESULT result = rule->get_ApplicationName(&application);
  if (FAILED(result)) return result;
  std::u16string program;
  if (application != nullptr) {
    program.assign(reinterpret_cast<const char16_t*>(application), ::SysStringLen(application));
  }
  ::SysFreeString(application);
  NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_IN;
  result = rule->get_Direction(&direction);
  if (FAILED(result)) return result;
  NET_FW_ACTION action = NET_FW_ACTION_ALLOW;
  result = rule->get_Action(&action);
  if (FAILED(result)) return result;
  seen->application = std::move(program);
  seen->direction = direction;
  seen->action = action;
  return S_OK;
}

std::int32_t FindRule(const char16_t* name, FirewallRuleSeen* seen) {
  return AskFirewall([name, seen](INetFwPolicy2* policy) {
    INetFwRule* rule = nullptr;
    HRESULT result = RuleNamed(policy, name, &rule);
    if (FAILED(result)) return result;
    result = ReadRule(rule, seen);
    rule->Release();
    return result;
  });
}

std::int32_t FirewallEnabled(std::int32_t profile, bool* enabled) {
  return AskFirewall([profile, enabled](INetFwPolicy2* policy) {
    VARIANT_BOOL on = VARIANT_FALSE;
    const HRESULT result =
        policy->get_FirewallEnabled(static_cast<NET_FW_PROFILE_TYPE2>(profile), &on);
    if (SUCCEEDED(result)) *enabled = on != VARIANT_FALSE;
    return result;
  });
}

void Box(const char16_t* text, const char16_t* caption, std::uint32_t type) {
  ::MessageBoxW(nullptr, Wide(text), Wide(caption), type);
}

// Windows' reason goes into the worker's box when netsh cannot be started.
std::uint32_t StartProcess(const char16_t* application, char16_t* command_line,
                           std::uint32_t creation_flags, std::uint32_t startup_flags,
                           std::uint16_t show, const char16_t* directory, void** process) {
  if (StartProcessWin32(application, command_line, creation_flags, startup_flags, show, directory,
                        process)) {
    return ERROR_SUCCESS;
  }
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

}  // namespace

const ShellPlatform& ShellWin32Platform() {
  static const ShellPlatform platform{
      RegisterDropTargetClasses, RevokeDropTargetClasses, WaitForServerActivity,
      TickCount,                 ForegroundWindow,        ShellExecute,
      WaitForProcess,            StartProcess,            Wait,
      ExitCode,                  Close,                   ProfileTypes,
      ModifyState,               RegistryValue,           Box,
      FindRule,                  FirewallEnabled,         UserUiLanguageWin32,
      StringBlockWin32,          NumberFormatWin32};
  return platform;
}
