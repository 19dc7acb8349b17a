#include "platform/shell_platform_win32.h"

#include <windows.h>
#include <initguid.h>  // defines the firewall's class and interface IDs below
#include <netfw.h>
#include <shellapi.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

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
  // The shell checks the structure's size, so it must be set before the call; fields not set here
  // stay zero.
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
  // Read at once, before another call can replace it. Should Windows have left no error,
  // ERROR_GEN_FAILURE stands in, since 0 would tell the caller that the start succeeded.
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

void WaitForProcess(void* process) {
  const HANDLE handle = static_cast<HANDLE>(process);
  for (;;) {
    // With one handle, WAIT_OBJECT_0 means that the process ended and WAIT_OBJECT_0 + 1 that
    // messages are waiting. MWMO_INPUTAVAILABLE also wakes the wait for messages that were already
    // seen but left in the queue; without it they could lie there until new input came.
    const DWORD woken = ::MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT,
                                                      MWMO_INPUTAVAILABLE);
    if (woken != WAIT_OBJECT_0 + 1) return;  // ended, or waiting failed
    MSG message;
    // Empties the queue before waiting again, so that COM calls arriving as messages are served
    // while the process runs.
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
}

void Pause(std::uint32_t milliseconds) { ::Sleep(milliseconds); }

std::uint32_t Wait(void* handle, std::uint32_t milliseconds) {
  // Blocks without dispatching messages, unlike WaitForProcess. The result needs no mapping, as
  // kWaitObject0 and kWaitTimeout have Windows' own values.
  return ::WaitForSingleObject(static_cast<HANDLE>(handle), milliseconds);
}

bool ExitCode(void* process, std::uint32_t* exit_code) {
  // A process that is still running also gives true, with STILL_ACTIVE (259) as its code, so wait
  // for its end first.
  DWORD code = 0;
  if (::GetExitCodeProcess(static_cast<HANDLE>(process), &code) == FALSE) return false;
  *exit_code = code;
  return true;
}

void Close(void* handle) { ::CloseHandle(static_cast<HANDLE>(handle)); }

// A run of firewall questions on this thread (BeginFirewallQuestions): its
// apartment, and the policy object and rules collection it shares.
struct Questions {
  int depth = 0;
  HRESULT initialized = E_FAIL;
  INetFwPolicy2* policy = nullptr;
  INetFwRules* rules = nullptr;
};
thread_local Questions questions;

HRESULT NewPolicy(INetFwPolicy2** policy) {
  *policy = nullptr;
  return ::CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                            reinterpret_cast<void**>(policy));
}

// Calls ask on the firewall's policy object: the run's, made once, inside
// a run of questions; else one of its own, in an apartment of its own when
// the thread has none.
template <typename Ask>
std::int32_t AskFirewall(Ask ask) {
  if (questions.depth > 0) {
    if (questions.policy == nullptr) {
      const HRESULT made = NewPolicy(&questions.policy);
      if (FAILED(made)) return made;
    }
    return ask(questions.policy);
  }
  const HRESULT initialized = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(initialized) && initialized != RPC_E_CHANGED_MODE) return initialized;
  INetFwPolicy2* policy = nullptr;
  HRESULT result = NewPolicy(&policy);
  if (SUCCEEDED(result)) {
    result = ask(policy);
    policy->Release();
  }
  if (SUCCEEDED(initialized)) ::CoUninitialize();
  return result;
}

// The policy's rules collection, which the caller releases: inside a run
// of questions, the run's, asked for once.
HRESULT RulesOf(INetFwPolicy2* policy, INetFwRules** rules) {
  if (questions.depth == 0 || policy != questions.policy) return policy->get_Rules(rules);
  if (questions.rules == nullptr) {
    const HRESULT result = policy->get_Rules(&questions.rules);
    if (FAILED(result)) {
      questions.rules = nullptr;
      return result;
    }
  }
  questions.rules->AddRef();
  *rules = questions.rules;
  return S_OK;
}

void BeginQuestions() {
  if (questions.depth++ == 0) {
    questions.initialized = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  }
}

void EndQuestions() {
  if (questions.depth == 0 || --questions.depth > 0) return;
  if (questions.rules != nullptr) questions.rules->Release();
  if (questions.policy != nullptr) questions.policy->Release();
  if (SUCCEEDED(questions.initialized)) ::CoUninitialize();
  questions = Questions();
}

std::int32_t ProfileTypes(std::int32_t* profile_types) {
  return AskFirewall([profile_types](INetFwPolicy2* policy) {
    // Windows fills a local of its own type, and the caller's value is touched only on success.
    // ModifyState and FirewallEnabled work the same way.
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
  // Goes in as the room available and comes back as the bytes stored. A value longer than 4 bytes
  // fails in the query itself with ERROR_MORE_DATA.
  DWORD size = sizeof number;
  result = ::RegQueryValueExW(key, Wide(value), nullptr, &type, reinterpret_cast<BYTE*>(&number),
                              &size);
  ::RegCloseKey(key);
  if (result != ERROR_SUCCESS) return result;
  // Four bytes alone do not make a number: a REG_BINARY value of 4 bytes passes the size test and
  // is turned away by its type. A REG_DWORD stored with fewer bytes is turned away by its size.
  if (type != REG_DWORD || size != sizeof number) return ERROR_INVALID_DATATYPE;
  *data = number;
  return ERROR_SUCCESS;
}

// The rule of that name in the policy's collection of rules.
HRESULT RuleNamed(INetFwPolicy2* policy, const char16_t* name, INetFwRule** rule) {
  INetFwRules* rules = nullptr;
  HRESULT result = RulesOf(policy, &rules);
  if (FAILED(result)) return result;
  BSTR name_string = ::SysAllocString(Wide(name));
  result = name_string == nullptr ? E_OUTOFMEMORY : rules->Item(name_string, rule);
  ::SysFreeString(name_string);
  rules->Release();
  return result;
}

// A BSTR property's text (a null BSTR is the empty text); the BSTR is freed.
HRESULT TakeText(HRESULT result, BSTR text, std::u16string* into) {
  // On failure the target keeps its old text, but the BSTR is freed either way, so callers hand it
  // over for good.
  if (SUCCEEDED(result)) {
    into->clear();
    if (text != nullptr) {
      // The length comes from the BSTR itself, so a NUL inside the text does not cut it short.
      into->assign(reinterpret_cast<const char16_t*>(text), ::SysStringLen(text));
    }
  }
  ::SysFreeString(text);
  return result;
}

// Reads a BSTR property through get (a member function of rule).
template <typename Rule>
HRESULT ReadText(Rule* rule, HRESULT (STDMETHODCALLTYPE Rule::*get)(BSTR*), std::u16string* into) {
  // Starts as null so that TakeText has something valid to free when the getter fails without
  // setting it.
  BSTR text = nullptr;
  const HRESULT result = (rule->*get)(&text);
  return TakeText(result, text, into);
}

// The names in Interfaces: VT_EMPTY for every interface, else an array of
// VARIANTs (or BSTRs) that each hold a name.
HRESULT ReadInterfaces(INetFwRule* rule, std::vector<std::u16string>* names) {
  VARIANT value;
  ::VariantInit(&value);
  HRESULT result = rule->get_Interfaces(&value);
  if (FAILED(result)) return result;
  names->clear();
  // The type is a base type plus flag bits: an array of VARIANTs is VT_ARRAY | VT_VARIANT, 0x2000
  // | 12 = 0x200C, and masking out the flag leaves 12.
  const VARTYPE element = value.vt & ~VT_ARRAY;
  if ((value.vt & VT_ARRAY) != 0 && value.parray != nullptr &&
      (element == VT_VARIANT || element == VT_BSTR) && ::SafeArrayGetDim(value.parray) == 1) {
    // These bounds describe an empty array, so the loop runs zero times if Windows does not supply
    // the real ones. Both bounds are inclusive: 0 and 1 mean two names.
    LONG low = 0;
    LONG high = -1;
    ::SafeArrayGetLBound(value.parray, 1, &low);
    ::SafeArrayGetUBound(value.parray, 1, &high);
    for (LONG at = low; at <= high && SUCCEEDED(result); ++at) {
      BSTR name = nullptr;
      // SafeArrayGetElement hands out a copy in both cases. A BSTR element is copied straight into
      // name, while a VARIANT has to be unpacked first.
      if (element == VT_BSTR) {
        result = ::SafeArrayGetElement(value.parray, &at, static_cast<void*>(&name));
      } else {
        VARIANT item;
        ::VariantInit(&item);
        result = ::SafeArrayGetElement(value.parray, &at, &item);
        // Ownership of the string moves from item to name. Marking item empty keeps VariantClear
        // from freeing the string that TakeText reads and frees afterwards.
        if (SUCCEEDED(result) && item.vt == VT_BSTR) {
          name = item.bstrVal;
          item.vt = VT_EMPTY;  // the BSTR is taken below
        }
        ::VariantClear(&item);
      }
      std::u16string text;
      TakeText(result, name, &text);
      if (SUCCEEDED(result)) names->push_back(std::move(text));
    }
  } else if (value.vt != VT_EMPTY && value.vt != VT_NULL) {
    // An interface list of an unknown form is an error rather than an empty list, because an empty
    // list would read as a rule for every interface.
    result = DISP_E_TYPEMISMATCH;
  }
  ::VariantClear(&value);
  return result;
}

// What INetFwRule3 adds: the app container, the users and the security.
HRESULT ReadRule3(INetFwRule* rule, FirewallRuleSeen* seen) {
  INetFwRule3* rule3 = nullptr;
  if (FAILED(rule->QueryInterface(IID_INetFwRule3, reinterpret_cast<void**>(&rule3)))) {
    return S_OK;  // before Windows 8: none of these conditions exist
  }
  // Each further read happens only if the ones before it succeeded, so result keeps the first
  // failure and every path reaches the Release at the end.
  HRESULT result = ReadText(rule3, &INetFwRule3::get_LocalAppPackageId, &seen->package);
  if (SUCCEEDED(result)) {
    result = ReadText(rule3, &INetFwRule3::get_LocalUserOwner, &seen->local_user_owner);
  }
  if (SUCCEEDED(result)) {
    result = ReadText(rule3, &INetFwRule3::get_LocalUserAuthorizedList,
                      &seen->local_user_authorized);
  }
  if (SUCCEEDED(result)) {
    result = ReadText(rule3, &INetFwRule3::get_RemoteUserAuthorizedList,
                      &seen->remote_user_authorized);
  }
  if (SUCCEEDED(result)) {
    result = ReadText(rule3, &INetFwRule3::get_RemoteMachineAuthorizedList,
                      &seen->remote_machine_authorized);
  }
  LONG secure = 0;
  if (SUCCEEDED(result)) result = rule3->get_SecureFlags(&secure);
  if (SUCCEEDED(result)) seen->secure_flags = secure;
  rule3->Release();
  return result;
}

// The rule read whole into *seen, which is set only on success.
HRESULT ReadRule(INetFwRule* rule, FirewallRuleSeen* seen) {
  // Collected in a local and moved out at the very end, so a failure halfway never leaves the
  // caller with a mixture of old and new fields.
  FirewallRuleSeen read;
  using Get = HRESULT (STDMETHODCALLTYPE INetFwRule::*)(BSTR*);
  // Pairs each text getter with the field it fills; another text property of INetFwRule needs just
  // one more line here.
  const std::pair<Get, std::u16string*> texts[] = {
      {&INetFwRule::get_Name, &read.name},
      {&INetFwRule::get_ApplicationName, &read.application},
      {&INetFwRule::get_LocalAddresses, &read.local_addresses},
      {&INetFwRule::get_RemoteAddresses, &read.remote_addresses},
      {&INetFwRule::get_LocalPorts, &read.local_ports},
      {&INetFwRule::get_RemotePorts, &read.remote_ports},
      {&INetFwRule::get_IcmpTypesAndCodes, &read.icmp_types},
      {&INetFwRule::get_InterfaceTypes, &read.interface_types},
      {&INetFwRule::get_ServiceName, &read.service},
  };
  HRESULT result = S_OK;
  for (const auto& [get, into] : texts) {
    result = ReadText(rule, get, into);
    if (FAILED(result)) return result;
  }
  // The starting values only keep the variables defined. None of them reaches the result unless
  // all the getters below succeed.
  NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_IN;
  NET_FW_ACTION action = NET_FW_ACTION_ALLOW;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  LONG profiles = 0;
  LONG protocol = 0;
  // The chain stops at the first getter that fails, and the assignment inside the condition leaves
  // that getter's code in result.
  if (FAILED(result = rule->get_Direction(&direction)) ||
      FAILED(result = rule->get_Action(&action)) ||
      FAILED(result = rule->get_Enabled(&enabled)) ||
      FAILED(result = rule->get_Profiles(&profiles)) ||
      FAILED(result = rule->get_Protocol(&protocol)) ||
      FAILED(result = ReadInterfaces(rule, &read.interfaces)) ||
      FAILED(result = ReadRule3(rule, &read))) {
    return result;
  }
  read.direction = direction;
  read.action = action;
  // VARIANT_TRUE is -1, not 1, so the test is against VARIANT_FALSE.
  read.enabled = enabled != VARIANT_FALSE;
  read.profiles = profiles;
  read.protocol = protocol;
  *seen = std::move(read);
  return S_OK;
}

std::int32_t FindRule(const char16_t* name, FirewallRuleSeen* seen) {
  return AskFirewall([name, seen](INetFwPolicy2* policy) {
    INetFwRule* rule = nullptr;
    HRESULT result = RuleNamed(policy, name, &rule);
    if (FAILED(result)) return result;
    // Read here, inside the query, because the rule pointer must not be used once AskFirewall has
    // closed its apartment.
    result = ReadRule(rule, seen);
    rule->Release();
    return result;
  });
}

// Whether the rule's name begins with prefix, ordinal, letter case aside.
HRESULT NameBegins(INetFwRule* rule, const std::u16string& prefix, bool* begins) {
  std::u16string name;
  const HRESULT result = ReadText(rule, &INetFwRule::get_Name, &name);
  if (FAILED(result)) return result;
  // The same length is given for both strings, so only the start of the name is compared: with
  // prefix "Ab", the name "abc" matches on 2 units. The size test comes first and keeps the
  // comparison from reading past a shorter name such as "A".
  const auto length = static_cast<int>(prefix.size());
  *begins = name.size() >= prefix.size() &&
            ::CompareStringOrdinal(Wide(name.c_str()), length, Wide(prefix.c_str()), length,
                                   TRUE) == CSTR_EQUAL;
  return S_OK;
}

// Where a walk hands each rule it reads.
using RuleTaker = std::function<void(const FirewallRuleSeen& rule)>;

// Whether the walk takes rule: its name begins with the prefix, or it is
// an outbound block rule for a program and the choice takes those too.
HRESULT Chosen(INetFwRule* rule, const std::u16string& prefix, bool program_blocks,
               bool* chosen) {
  HRESULT result = NameBegins(rule, prefix, chosen);
  if (FAILED(result) || *chosen || !program_blocks) return result;
  NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_IN;
  NET_FW_ACTION action = NET_FW_ACTION_ALLOW;
  if (FAILED(result = rule->get_Direction(&direction)) ||
      FAILED(result = rule->get_Action(&action))) {
    return result;
  }
  if (direction != NET_FW_RULE_DIR_OUT || action != NET_FW_ACTION_BLOCK) return S_OK;
  std::u16string program;
  result = ReadText(rule, &INetFwRule::get_ApplicationName, &program);
  if (SUCCEEDED(result)) *chosen = !program.empty();
  return result;
}

// One item of the rules' enumeration: handed to take when it is chosen.
HRESULT TakeEnumerated(VARIANT* item, const std::u16string& prefix, bool program_blocks,
                       const RuleTaker& take) {
  HRESULT result = E_UNEXPECTED;
  if ((item->vt == VT_DISPATCH || item->vt == VT_UNKNOWN) && item->punkVal != nullptr) {
    INetFwRule* rule = nullptr;
    result = item->punkVal->QueryInterface(IID_INetFwRule, reinterpret_cast<void**>(&rule));
    if (SUCCEEDED(result)) {
      bool chosen = false;
      result = Chosen(rule, prefix, program_blocks, &chosen);
      if (SUCCEEDED(result) && chosen) {
        FirewallRuleSeen seen;
        result = ReadRule(rule, &seen);
        if (SUCCEEDED(result)) take(seen);
      }
      rule->Release();
    }
  }
  ::VariantClear(item);
  return result;
}

HRESULT WalkRules(INetFwPolicy2* policy, const std::u16string& prefix, bool program_blocks,
                  const RuleTaker& take, const std::function<bool()>& go_on) {
  INetFwRules* collection = nullptr;
  HRESULT result = RulesOf(policy, &collection);
  if (FAILED(result)) return result;
  IUnknown* enumerator = nullptr;
  result = collection->get__NewEnum(&enumerator);
  collection->Release();
  if (FAILED(result)) return result;
  IEnumVARIANT* items = nullptr;
  result = enumerator->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items));
  enumerator->Release();
  if (FAILED(result)) return result;
  constexpr ULONG kBatch = 64;
  VARIANT batch[kBatch];
  for (VARIANT& item : batch) ::VariantInit(&item);
  for (;;) {
    ULONG fetched = 0;
    const HRESULT next = items->Next(kBatch, batch, &fetched);
    if (FAILED(next)) {
      result = next;
      break;
    }
    fetched = std::min(fetched, kBatch);
    for (ULONG n = 0; n < fetched; ++n) {
      // Every item fetched is cleared, also after a failure.
      const HRESULT taken = SUCCEEDED(result)
                                ? TakeEnumerated(&batch[n], prefix, program_blocks, take)
                                : ::VariantClear(&batch[n]);
      if (FAILED(taken) && SUCCEEDED(result)) result = taken;
    }
    if (FAILED(result) || next == S_FALSE || fetched == 0) break;
    if (!go_on()) {
      result = kWalkStoppedResult;
      break;
    }
  }
  items->Release();
  return SUCCEEDED(result) ? S_OK : result;
}

std::int32_t EnumRules(const RuleChoice& choice, const RuleTaker& take,
                       const std::function<bool()>& go_on) {
  const std::u16string prefix = choice.name_prefix != nullptr ? choice.name_prefix : u"";
  return AskFirewall([&](INetFwPolicy2* policy) {
    return WalkRules(policy, prefix, choice.program_blocks, take, go_on);
  });
}

std::int32_t FirewallEnabled(std::int32_t profile, bool* enabled) {
  return AskFirewall([profile, enabled](INetFwPolicy2* policy) {
    VARIANT_BOOL on = VARIANT_FALSE;
    // The cast only changes the type: the kProfile* bits have the values of NET_FW_PROFILE_TYPE2.
    // Pass a single bit, not the combined set that ProfileTypes gives.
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
  // As in ShellExecute, a failure is never reported as 0, which callers take to mean that the
  // process runs.
  const DWORD error = ::GetLastError();
  return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
}

}  // namespace

const ShellPlatform& ShellWin32Platform() {
  static const ShellPlatform platform{
      RegisterDropTargetClasses, RevokeDropTargetClasses, WaitForServerActivity,
      WaitForServerCall,         DispatchServerCalls,
      TickCount,                 ForegroundWindow,        ShellExecute,
      WaitForProcess,            StartProcess,            Pause,
      Wait,
      ExitCode,                  Close,                   ProfileTypes,
      ModifyState,               RegistryValue,           Box,
      FindRule,                  EnumRules,               BeginQuestions,
      EndQuestions,              FirewallEnabled,           UserUiLanguageWin32,
      StringBlockWin32,          NumberFormatWin32};
  return platform;
}
