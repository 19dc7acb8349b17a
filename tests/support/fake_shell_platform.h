// A recording stand-in for the companion's Windows operations
// (platform/shell_platform.h), used together with fake_platform.h.
//
// FakeShellPlatform() is a table whose entries act on the one FakeShell
// state returned by Shell(); ResetShell() puts it back to a healthy machine:
// every start succeeds, every netsh ends at once with exit code 0, the
// firewall answers that the public profile is in use and local rules take
// effect, and no policy value is set. Its firewall is on in every profile
// but cannot tell its rules (Item and EnumRules answer E_NOTIMPL, as under
// Wine) until a
// test sets rules_answer. The user's UI language is en-US, the string tables
// are those of texts/lang/, and numbers cannot be formatted (plain digits).
#ifndef VANTOREL_TESTS_SUPPORT_FAKE_SHELL_PLATFORM_H_
#define VANTOREL_TESTS_SUPPORT_FAKE_SHELL_PLATFORM_H_

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/shell_platform.h"
#include "tests/support/fake_platform.h"
#include "tests/support/string_tables.h"

struct FakeShellStart {
  std::u16string verb;
  std::u16string file;
  std::u16string parameters;
  std::u16string directory;  // "(null)" when none was passed
  void* owner;
};

struct FakeShellBox {
  std::u16string text;
  std::u16string caption;
  std::uint32_t type;
};

// How one started netsh ends.
struct FakeNetshEnd {
  std::uint32_t wait = kWaitObject0;  // what WaitForSingleObject answers
  std::uint32_t exit_code = 0;
  bool exit_code_readable = true;
};

struct FakeShell {
  // What the machine answers.
  std::vector<std::uint32_t> shell_execute_errors;  // each ShellExecuteExW in turn; 0 after
  bool shell_gives_process = true;  // a successful ShellExecuteExW hands out a handle
  std::vector<std::uint32_t> worker_exit_codes;  // each started worker's, once it ended; unreadable after
  std::vector<std::uint32_t> create_errors;  // each CreateProcessW's answer in turn; create_error after
  std::uint32_t create_error = 0;  // CreateProcessW's answer; 0: started
  std::vector<FakeNetshEnd> netsh_ends;  // each started netsh in turn; exit code 0 after
  std::int32_t profile_types_result = 0;  // an HRESULT
  std::int32_t profile_types = kProfilePublic;
  std::int32_t modify_state_result = 0;
  std::int32_t modify_state = kModifyStateOk;
  std::map<std::u16string, std::uint32_t> policy_values;  // "<subkey>|<value>"; missing: not found
  std::int32_t registry_error = 0;  // when not 0, every registry read fails with it
  bool com_accepts_classes = true;
  bool rules_answer = false;  // Item and the walks answer from rules; else E_NOTIMPL
  std::vector<FirewallRuleSeen> rules;  // Item gives the first of a name
  std::int32_t enum_rules_result = 0;  // an HRESULT: when it fails, the walks give nothing
  std::uint64_t item_ms = 0;  // how long each Item takes (now_ms moves on by it)
  std::uint64_t rule_ms = 0;  // how long a walk takes for each rule it looks at
  std::int32_t firewall_enabled_result = 0;  // an HRESULT
  std::int32_t firewall_off = 0;  // kProfile* bits of profiles whose firewall is off
  std::uint16_t ui_language = 0x0409;  // en-US
  // The module's string tables: ResetShell loads the real ones
  // (CompiledStringTables); a test may change them.
  StringTables string_tables;
  // GetNumberFormatEx groups by threes with this; empty: it fails.
  std::u16string thousands_separator;
  // What GetMessageW answers, in turn, each after step_ms; when the time-out
  // is shorter, or after the last, the time-out passes and the object counts
  // stay as they were.
  std::deque<ServerActivity> activities;
  // Object counts that window messages dispatched elsewhere bring (a
  // client's let-go while the server waits, pumping, for a worker), one
  // for each such wait (FakeShellPump), in turn.
  std::deque<ServerActivity> pumped;
  // Whether a client's call comes within MsgWaitForMultipleObjectsEx's
  // time-out, for each such wait in turn (none after the last). One that
  // comes brings the activities of calls_brought.
  std::deque<bool> calls_coming;
  std::deque<ServerActivity> calls_brought;
  std::uint64_t step_ms = 5;
  std::uint64_t now_ms = 1000000;

  // What the companion did, in order.
  std::vector<std::string> calls;  // names of the operations called
  std::vector<FakeShellStart> shell_starts;
  std::vector<std::uint64_t> shell_start_times;  // now_ms at each ShellExecuteExW
  std::vector<void*> foreground_windows;  // what each GetForegroundWindow answered
  std::vector<void*> worker_waits;        // each MsgWaitForMultipleObjects's process
  std::vector<FakeStart> netsh_starts;    // each CreateProcessW
  std::vector<std::uint64_t> netsh_start_times;  // now_ms at each CreateProcessW
  std::vector<std::uint32_t> wait_times;  // each WaitForSingleObject's milliseconds
  std::vector<std::uint32_t> sleeps;      // each Sleep's milliseconds
  std::vector<void*> closed_handles;
  std::vector<std::u16string> registry_reads;  // "<subkey>|<value>"
  std::vector<std::uint32_t> message_timeouts;  // each GetMessageW's
  std::vector<FakeShellBox> boxes;
  std::vector<std::u16string> rules_asked;     // each Item's name
  std::vector<std::u16string> rules_walked;    // each walk's name prefix, "|blocks" added
                                               // where it takes every program's block rules
  int question_runs = 0;  // BeginFirewallQuestions less EndFirewallQuestions
  std::vector<std::int32_t> profiles_asked;    // each get_FirewallEnabled's profile
};

// A walk asks go_on after each batch of this many rules, as Windows' side does.
constexpr std::size_t kFakeWalkBatch = 64;

FakeShell& Shell();
void ResetShell();
const ShellPlatform& FakeShellPlatform();

// Dispatches, as a wait that pumps messages does, the next of pumped: the
// server's object counts are those from then on.
void FakeShellPump();

// The handle the fake gives the n-th process started with CreateProcessW,
// and the n-th started with ShellExecuteExW (from 0).
void* FakeProcessHandle(std::size_t n);
void* FakeWorkerHandle(std::size_t n);

#endif  // VANTOREL_TESTS_SUPPORT_FAKE_SHELL_PLATFORM_H_
