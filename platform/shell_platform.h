// The operations through which the Explorer companion (VantorelShell.exe)
// reaches Windows beyond the core table in platform.h.
//
// Like the core table, each entry keeps the name of the Windows function it
// stands for and promises only what the companion needs of it. Handles and
// windows are opaque pointers; HRESULTs and Win32 error codes are passed on
// as numbers.
#ifndef VANTOREL_PLATFORM_SHELL_PLATFORM_H_
#define VANTOREL_PLATFORM_SHELL_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/firewall_rule_seen.h"

// A selection Explorer handed to one of the companion's drop targets.
struct ShellDrop {
  std::u16string verb;               // "block" or "unblock", after the class that got it;
                                     // "remove" from the window, for programs gone
  std::vector<std::u16string> paths;  // the selected files, in Explorer's order; none when
                                      // none could be read from the drop
  bool folders = false;  // dropped through a folder verb: selected folders are walked
};

// Which rules a walk over the firewall's rules takes: those whose name
// begins with name_prefix (ordinal, letter case aside), and, where
// program_blocks, every outbound block rule that names a program too.
struct RuleChoice {
  const char16_t* name_prefix = u"";
  bool program_blocks = false;
};

// What the server's message loop saw while it waited.
struct ServerActivity {
  bool has_drop = false;
  ShellDrop drop;                      // the oldest selection not yet taken
  std::uint32_t objects_created = 0;  // drop targets made since the server started
  std::uint32_t objects_alive = 0;    // drop targets still held by a client, plus server locks
};

struct ShellPlatform {
  // Makes the block and restore classes, for files and for folders,
  // available to COM (class factories
  // registered for local-server activation, in a single-threaded apartment);
  // selections dropped on their objects are queued for GetMessageW. While
  // they are registered the server holds a process reference of its own
  // (CoAddRefServerProcess), so that COM keeps them in service when the last
  // drop target is let go. False when COM refuses.
  bool (*CoRegisterClassObject)();
  // Gives the server's reference back (COM suspends the classes at 0), then
  // takes all four classes back; activations after this start a new server.
  // CoRegisterClassObject may make them available again.
  void (*CoRevokeClassObject)();
  // Dispatches the thread's waiting window messages (COM calls come as
  // such); when there were none and no drop is ready, waits up to
  // timeout_ms for one. Returns the next drop in the order its drop target
  // was made (drop_queue.h: a drop waits, briefly, for targets made before
  // its own), if one is ready, and the object counts.
  ServerActivity (*GetMessageW)(std::uint32_t timeout_ms);
  // Waits up to timeout_ms for a window message (a client's call) to be
  // waiting on the thread, and leaves it there; true when one is.
  bool (*MsgWaitForMultipleObjectsEx)(std::uint32_t timeout_ms);
  // Dispatches the window messages waiting on the thread (COM calls come as
  // such: a new client is answered, its drop queued), without waiting.
  void (*PeekMessageW)();
  // Milliseconds since the system started.
  std::uint64_t (*GetTickCount64)();

  // The window the user is working in, or null.
  void* (*GetForegroundWindow)();
  // Starts file with parameters through the shell with verb ("runas":
  // elevated, after the UAC prompt, which owner owns) in directory, without
  // the shell's own error boxes, and returns once the start is done. 0 on
  // success, else the Win32 error (ERROR_CANCELLED: the prompt was declined).
  // On success *process is the started process's handle, or null when the
  // shell gives none.
  std::uint32_t (*ShellExecuteExW)(const char16_t* verb, const char16_t* file,
                                   const char16_t* parameters, const char16_t* directory,
                                   void* owner, void** process);
  // Waits until the process has ended, dispatching the thread's window
  // messages (COM calls among them) meanwhile.
  void (*MsgWaitForMultipleObjects)(void* process);

  // As the core table's CreateProcessW, but keeps the process handle in
  // *process (for WaitForSingleObject, GetExitCodeProcess and CloseHandle)
  // and answers kErrorSuccess, or Windows' error when nothing was started.
  std::uint32_t (*CreateProcessW)(const char16_t* application, char16_t* command_line,
                                  std::uint32_t creation_flags, std::uint32_t startup_flags,
                                  std::uint16_t show, const char16_t* directory, void** process);
  // Returns after milliseconds.
  void (*Sleep)(std::uint32_t milliseconds);
  // kWaitObject0 when the process ended, kWaitTimeout when milliseconds
  // passed first, anything else when waiting failed.
  std::uint32_t (*WaitForSingleObject)(void* handle, std::uint32_t milliseconds);
  // The exit code of an ended process; false when it cannot be read.
  bool (*GetExitCodeProcess)(void* process, std::uint32_t* exit_code);
  void (*CloseHandle)(void* handle);

  // INetFwPolicy2 of the Windows Firewall: the profiles in use
  // (kProfile* bits) and whether local rules take effect
  // (kModifyState*). Each returns an HRESULT; the value is set only on
  // success (>= 0).
  std::int32_t (*get_CurrentProfileTypes)(std::int32_t* profile_types);
  std::int32_t (*get_LocalPolicyModifyState)(std::int32_t* modify_state);
  // A REG_DWORD value of HKEY_LOCAL_MACHINE\subkey, read in the 64-bit view
  // of the registry where there is one. 0 on success, else the Win32 error
  // (ERROR_FILE_NOT_FOUND when the key or value does not exist).
  std::int32_t (*RegGetValueW)(const char16_t* subkey, const char16_t* value, std::uint32_t* data);

  // Shows text in a message box with an OK button (MB_OK, which is 0) and
  // the kBox* flags in type, without an owner window; returns when it is
  // closed.
  void (*MessageBoxW)(const char16_t* text, const char16_t* caption, std::uint32_t type);

  // The firewall's own view of its rules and profiles (INetFwPolicy2), asked
  // before and after netsh changes a rule. Each returns an HRESULT; the
  // values are set only on success (>= 0).
  //
  // INetFwRules::Item of the policy's rules (get_Rules): the rule of that
  // name (one of them, where several share it), read whole. kNotFoundResult
  // when there is none.
  std::int32_t (*Item)(const char16_t* name, FirewallRuleSeen* rule);
  // INetFwRules::_NewEnum (IEnumVARIANT) over the policy's rules: hands
  // take each rule choice chooses, read whole, as soon as it is read, on the
  // calling thread, in the firewall's order. After each batch of rules
  // looked at (chosen or not) it asks go_on; false ends the walk with
  // kWalkStoppedResult. On failure take may have had some of them.
  std::int32_t (*EnumRules)(const RuleChoice& choice,
                            const std::function<void(const FirewallRuleSeen& rule)>& take,
                            const std::function<bool()>& go_on);
  // From BeginFirewallQuestions to EndFirewallQuestions, the calling
  // thread's firewall calls share one policy object and one collection of
  // its rules, made at the first call that needs them, instead of one for
  // each call: for a run of questions about one selection.
  void (*BeginFirewallQuestions)();
  void (*EndFirewallQuestions)();
  // get_FirewallEnabled: whether the firewall is on in one profile (a
  // kProfile* bit).
  std::int32_t (*get_FirewallEnabled)(std::int32_t profile, bool* enabled);

  // The texts the companion shows (texts/messages.h).
  //
  // The user's UI language, a LANGID.
  std::uint16_t (*GetUserDefaultUILanguage)();
  // FindResourceExW, LoadResource, LockResource and SizeofResource on the
  // companion's own module: the bytes of its string table block (RT_STRING,
  // numbered from 1) in that language, and their count in *size; null when
  // there is none. Windows may answer with the block of the language's
  // SUBLANG_NEUTRAL table. The bytes last as long as the process.
  const unsigned char* (*FindResourceExW)(std::uint32_t block, std::uint16_t language,
                                          std::size_t* size);
  // GetNumberFormatEx for the user's locale (LOCALE_NAME_USER_DEFAULT): the
  // number given in decimal digits as the locale groups it, without
  // decimals. False when Windows cannot format it.
  bool (*GetNumberFormatEx)(const char16_t* digits, std::u16string* formatted);
};

// Windows' values for the codes and flags the companion uses.
constexpr std::uint32_t kErrorSuccess = 0;              // ERROR_SUCCESS
constexpr std::uint32_t kErrorFileNotFound = 2;         // ERROR_FILE_NOT_FOUND
constexpr std::uint32_t kErrorInsufficientBuffer = 122; // ERROR_INSUFFICIENT_BUFFER
constexpr std::uint32_t kErrorCancelled = 1223;         // ERROR_CANCELLED
// What CreateProcessW answers when the machine is short of something for a
// moment (seen under load), rather than refusing this start for good.
constexpr std::uint32_t kErrorNotEnoughMemory = 8;      // ERROR_NOT_ENOUGH_MEMORY
constexpr std::uint32_t kErrorOutOfMemory = 14;         // ERROR_OUTOFMEMORY
constexpr std::uint32_t kErrorInternalError = 1359;     // ERROR_INTERNAL_ERROR
constexpr std::uint32_t kErrorNoSystemResources = 1450; // ERROR_NO_SYSTEM_RESOURCES
constexpr std::uint32_t kWaitObject0 = 0;               // WAIT_OBJECT_0
constexpr std::uint32_t kWaitTimeout = 258;             // WAIT_TIMEOUT
constexpr std::int32_t kProfileDomain = 0x1;            // NET_FW_PROFILE2_DOMAIN
constexpr std::int32_t kProfilePrivate = 0x2;           // NET_FW_PROFILE2_PRIVATE
constexpr std::int32_t kProfilePublic = 0x4;            // NET_FW_PROFILE2_PUBLIC
constexpr std::int32_t kModifyStateOk = 0;              // NET_FW_MODIFY_STATE_OK
constexpr std::int32_t kModifyStateGpOverride = 1;      // NET_FW_MODIFY_STATE_GP_OVERRIDE
constexpr std::int32_t kModifyStateInboundBlocked = 2;  // NET_FW_MODIFY_STATE_INBOUND_BLOCKED
constexpr std::int32_t kNotFoundResult =               // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
    static_cast<std::int32_t>(0x80070002);
constexpr std::int32_t kNotImplementedResult =         // E_NOTIMPL
    static_cast<std::int32_t>(0x80004001);
constexpr std::int32_t kWalkStoppedResult =            // HRESULT_FROM_WIN32(ERROR_CANCELLED)
    static_cast<std::int32_t>(0x800704C7);
constexpr std::uint32_t kBoxIconError = 0x10;           // MB_ICONERROR
constexpr std::uint32_t kBoxIconWarning = 0x30;         // MB_ICONWARNING
constexpr std::uint32_t kBoxIconInformation = 0x40;     // MB_ICONINFORMATION
constexpr std::uint32_t kBoxSetForeground = 0x10000;    // MB_SETFOREGROUND

#endif  // VANTOREL_PLATFORM_SHELL_PLATFORM_H_
