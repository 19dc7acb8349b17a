/*
 * Answers the companion's Windows operations from answers a test sets beforehand and records what
 * was asked. Time is simulated: now_ms moves on in message waits, sleeps and firewall looks, so no
 * test really waits. A started process is known by its place among the starts; its handle is made
 * from that number, and later waits and exit code reads turn the handle back into the number to
 * find the scripted end. Call ResetShell() before each test, since both the state and the last
 * server activity outlive it.
 */
#include "tests/support/fake_shell_platform.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include "tests/support/alloc_probe.h"

namespace {

FakeShell state;
// What the server last learned, kept so that a wait that times out can repeat its object counts.
// It lies outside FakeShell, so ResetShell() clears it separately.
ServerActivity last_activity;

// A server loop that never ends would hang the test run instead of failing.
constexpr std::size_t kMostMessageWaits = 10000;

// Keeps a null argument distinguishable from an empty one in the records, and avoids building a
// string from null.
std::u16string Text(const char16_t* text) { return text == nullptr ? u"(null)" : text; }

bool RegisterClasses() {
  AllocProbePause pause;
  state.calls.emplace_back("CoRegisterClassObject");
  return state.com_accepts_classes;
}

void RevokeClasses() {
  AllocProbePause pause;
  state.calls.emplace_back("CoRevokeClassObject");
}

ServerActivity WaitForMessages(std::uint32_t timeout_ms) {
  AllocProbePause pause;
  state.calls.emplace_back("GetMessageW");
  state.message_timeouts.push_back(timeout_ms);
  // The current wait is already counted, so 10000 waits since the last reset pass and the next one
  // throws.
  if (state.message_timeouts.size() > kMostMessageWaits) {
    throw std::logic_error("the server loop does not end");
  }
  // With step_ms 5, a time-out of 3 moves the clock by 3 and leaves the activity queued, and the
  // next wait needs the full 5 again; a time-out of 5 delivers it.
  if (state.activities.empty() || state.step_ms > timeout_ms) {
    state.now_ms += timeout_ms;
    ServerActivity quiet = last_activity;
    // A drop belongs to the one wait that delivered it; repeated with the counts, it would be
    // handled again at each time-out.
    quiet.has_drop = false;
    quiet.drop = ShellDrop{};
    return quiet;
  }
  state.now_ms += state.step_ms;
  last_activity = state.activities.front();
  state.activities.pop_front();
  return last_activity;
}

bool WaitForCall(std::uint32_t timeout_ms) {
  AllocProbePause pause;
  state.calls.emplace_back("MsgWaitForMultipleObjectsEx");
  // An entry is used up whether it is true or false. A call that comes costs no time, while one
  // that does not lets the whole time-out pass.
  const bool coming = !state.calls_coming.empty() && state.calls_coming.front();
  if (!state.calls_coming.empty()) state.calls_coming.pop_front();
  if (!coming) {
    state.now_ms += timeout_ms;
    return false;
  }
  // The brought activities go ahead of those already queued, so the next GetMessageW sees them
  // first. They are then cleared, so a later call brings nothing unless the test fills them again.
  state.activities.insert(state.activities.begin(), state.calls_brought.begin(),
                          state.calls_brought.end());
  state.calls_brought.clear();
  return true;
}

void DispatchCalls() {
  AllocProbePause pause;
  state.calls.emplace_back("PeekMessageW");
}

std::uint64_t TickCount() {
  AllocProbePause pause;
  state.calls.emplace_back("GetTickCount64");
  return state.now_ms;
}

void* ForegroundWindow() {
  AllocProbePause pause;
  state.calls.emplace_back("GetForegroundWindow");
  // A different window each time, so a test can tell which one a start got.
  void* window = reinterpret_cast<void*>(0x10000 + 0x10 * state.foreground_windows.size());
  // Stored after the value was made from the count: the first window is 0x10000, the second
  // 0x10010.
  state.foreground_windows.push_back(window);
  return window;
}

std::uint32_t ShellExecute(const char16_t* verb, const char16_t* file, const char16_t* parameters,
                           const char16_t* directory, void* owner, void** process) {
  AllocProbePause pause;
  state.calls.emplace_back("ShellExecuteExW");
  // Taken before the start is recorded, so it counts from 0 and includes failed starts. If the
  // first start fails and the second succeeds, the second gets handle 0x80004 and the exit code at
  // index 1.
  const std::size_t n = state.shell_starts.size();
  state.shell_start_times.push_back(state.now_ms);
  state.shell_starts.push_back(
      FakeShellStart{Text(verb), Text(file), Text(parameters), Text(directory), owner});
  const std::uint32_t error = n < state.shell_execute_errors.size() ? state.shell_execute_errors[n] : 0;
  // A failed start leaves *process untouched; a successful one may still give null, when
  // shell_gives_process is false.
  if (error == 0) *process = state.shell_gives_process ? FakeWorkerHandle(n) : nullptr;
  return error;
}

void WaitForWorker(void* process) {
  AllocProbePause pause;
  state.calls.emplace_back("MsgWaitForMultipleObjects");
  state.worker_waits.push_back(process);
}

std::uint32_t Create(const char16_t* application, char16_t* command_line,
                     std::uint32_t creation_flags, std::uint32_t startup_flags,
                     std::uint16_t show, const char16_t* directory, void** process) {
  AllocProbePause pause;
  state.calls.emplace_back("CreateProcessW");
  const std::size_t n = state.netsh_starts.size();
  state.netsh_start_times.push_back(state.now_ms);
  state.netsh_starts.push_back(FakeStart{Text(application), Text(command_line), creation_flags,
                                         startup_flags, show, Text(directory)});
  // A 0 in the list means started, even when create_error is set. With create_errors {0, 5} and
  // create_error 2, the first start succeeds, the second fails with 5 and later ones fail with 2.
  if (n < state.create_errors.size() && state.create_errors[n] != 0) return state.create_errors[n];
  if (n >= state.create_errors.size() && state.create_error != 0) return state.create_error;
  *process = FakeProcessHandle(n);
  return 0;
}

void Pause(std::uint32_t milliseconds) {
  AllocProbePause pause;
  state.calls.emplace_back("Sleep");
  state.sleeps.push_back(milliseconds);
  state.now_ms += milliseconds;
}

// The index of a process handle the fake gave, or the number of starts.
std::size_t ProcessIndex(void* handle) {
  for (std::size_t n = 0; n < state.netsh_starts.size(); ++n) {
    if (FakeProcessHandle(n) == handle) return n;
  }
  return state.netsh_starts.size();
}

// An unknown handle gets the index just past the starts, which may still hit a scripted end if the
// test listed more ends than starts. Wait and ExitCode therefore check for that index themselves.
FakeNetshEnd EndOf(void* process) {
  const std::size_t n = ProcessIndex(process);
  return n < state.netsh_ends.size() ? state.netsh_ends[n] : FakeNetshEnd{};
}

// Answers at once and leaves the clock alone, however long the wait asked for. Only netsh handles
// are known here; a worker's handle fails.
std::uint32_t Wait(void* handle, std::uint32_t milliseconds) {
  AllocProbePause pause;
  state.calls.emplace_back("WaitForSingleObject");
  state.wait_times.push_back(milliseconds);
  if (ProcessIndex(handle) == state.netsh_starts.size()) return 0xFFFFFFFF;  // WAIT_FAILED
  return EndOf(handle).wait;
}

bool ExitCode(void* process, std::uint32_t* exit_code) {
  AllocProbePause pause;
  state.calls.emplace_back("GetExitCodeProcess");
  // One operation serves both kinds of process, so worker handles are tried first and anything
  // else is treated as netsh.
  for (std::size_t n = 0; n < state.shell_starts.size(); ++n) {
    if (FakeWorkerHandle(n) != process) continue;
    if (n >= state.worker_exit_codes.size()) return false;
    *exit_code = state.worker_exit_codes[n];
    return true;
  }
  const FakeNetshEnd end = EndOf(process);
  // The scripted exit_code counts only when the scripted wait is kWaitObject0; otherwise the
  // process reads as still running.
  if (!end.exit_code_readable || ProcessIndex(process) == state.netsh_starts.size()) return false;
  *exit_code = end.wait == kWaitObject0 ? end.exit_code : 259;  // STILL_ACTIVE
  return true;
}

void Close(void* handle) {
  AllocProbePause pause;
  state.calls.emplace_back("CloseHandle");
  state.closed_handles.push_back(handle);
}

std::int32_t ProfileTypes(std::int32_t* profile_types) {
  AllocProbePause pause;
  state.calls.emplace_back("get_CurrentProfileTypes");
  // A negative HRESULT is a failure and leaves the caller's variable as it was; ModifyState and
  // FirewallEnabled do the same.
  if (state.profile_types_result >= 0) *profile_types = state.profile_types;
  return state.profile_types_result;
}

std::int32_t ModifyState(std::int32_t* modify_state) {
  AllocProbePause pause;
  state.calls.emplace_back("get_LocalPolicyModifyState");
  if (state.modify_state_result >= 0) *modify_state = state.modify_state;
  return state.modify_state_result;
}

std::int32_t RegistryValue(const char16_t* subkey, const char16_t* value, std::uint32_t* data) {
  AllocProbePause pause;
  state.calls.emplace_back("RegGetValueW");
  const std::u16string name = Text(subkey) + u"|" + Text(value);
  state.registry_reads.push_back(name);
  // A scripted error hides even values that are set.
  if (state.registry_error != 0) return state.registry_error;
  const auto found = state.policy_values.find(name);
  if (found == state.policy_values.end()) return static_cast<std::int32_t>(kErrorFileNotFound);
  *data = found->second;
  return 0;
}

void Box(const char16_t* text, const char16_t* caption, std::uint32_t type) {
  AllocProbePause pause;
  state.calls.emplace_back("MessageBoxW");
  state.boxes.push_back(FakeShellBox{Text(text), Text(caption), type});
}

std::int32_t FindRule(const char16_t* name, FirewallRuleSeen* seen) {
  AllocProbePause pause;
  state.calls.emplace_back("Item");
  state.rules_asked.push_back(Text(name));
  state.now_ms += state.item_ms;
  if (!state.rules_answer) return kNotImplementedResult;
  // The name must match exactly, case included, unlike the prefix in WalkRules.
  for (const FirewallRuleSeen& rule : state.rules) {
    if (rule.name == Text(name)) {
      *seen = rule;
      return 0;
    }
  }
  return kNotFoundResult;
}

// ASCII letters without regard to case, as the prefix of a rule name.
bool BeginsWith(const std::u16string& name, const std::u16string& prefix) {
  const auto lower = [](char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
  };
  // The size check must come first: std::equal is given no end for name and would read past a
  // shorter one. An empty prefix matches every name.
  return name.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), name.begin(),
                    [&](char16_t a, char16_t b) { return lower(a) == lower(b); });
}

// An outbound block rule for a program, whatever its name.
bool ProgramBlock(const FirewallRuleSeen& rule) {
  return rule.direction == kRuleDirectionOut && rule.action == kRuleActionBlock &&
         !rule.application.empty();
}

std::int32_t WalkRules(const RuleChoice& choice,
                       const std::function<void(const FirewallRuleSeen&)>& take,
                       const std::function<bool()>& go_on) {
  const std::u16string prefix = Text(choice.name_prefix);
  {
    // This scope ends the pause before take and go_on run, so the caller's own code is not covered
    // by it.
    AllocProbePause pause;
    state.calls.emplace_back("EnumRules");
    state.rules_walked.push_back(prefix + (choice.program_blocks ? u"|blocks" : u""));
    if (!state.rules_answer) return kNotImplementedResult;
    if (state.enum_rules_result < 0) return state.enum_rules_result;
  }
  std::size_t looked = 0;
  for (const FirewallRuleSeen& rule : state.rules) {
    // A rule that fits both conditions is taken once. Time passes for each rule looked at, taken
    // or not.
    if (BeginsWith(rule.name, prefix) || (choice.program_blocks && ProgramBlock(rule))) take(rule);
    state.now_ms += state.rule_ms;
    // Not asked after the last rule: 64 rules never ask, 65 and 128 ask once. Rules taken before a
    // stop stay taken.
    if (++looked % kFakeWalkBatch == 0 && looked < state.rules.size() && !go_on()) {
      return kWalkStoppedResult;
    }
  }
  return 0;
}

void BeginQuestions() {
  AllocProbePause pause;
  state.calls.emplace_back("BeginFirewallQuestions");
  ++state.question_runs;
}

void EndQuestions() {
  AllocProbePause pause;
  state.calls.emplace_back("EndFirewallQuestions");
  --state.question_runs;
}

std::int32_t FirewallEnabled(std::int32_t profile, bool* enabled) {
  AllocProbePause pause;
  state.calls.emplace_back("get_FirewallEnabled");
  state.profiles_asked.push_back(profile);
  // Off when any bit of profile is set in firewall_off.
  if (state.firewall_enabled_result >= 0) *enabled = (state.firewall_off & profile) == 0;
  return state.firewall_enabled_result;
}

std::uint16_t UiLanguage() { return state.ui_language; }

// The block as a resource compiler lays it out, kept for the rest of the
// run as Windows keeps a module's resources.
const unsigned char* StringBlock(std::uint32_t block, std::uint16_t language, std::size_t* size) {
  AllocProbePause pause;
  static std::map<std::pair<std::uint32_t, std::uint16_t>, std::vector<unsigned char>> blocks;
  const auto table = state.string_tables.find(language);
  if (table == state.string_tables.end() || block == 0) return nullptr;
  std::vector<unsigned char> bytes;
  bool any = false;
  // Blocks count from 1 and hold 16 ids each: block 1 has 0 to 15, block 2 has 16 to 31. Block 0
  // was turned away above, as block - 1 would wrap around.
  for (std::uint32_t id = (block - 1) * 16; id < block * 16; ++id) {
    const auto found = table->second.find(id);
    const std::u16string text = found == table->second.end() ? u"" : found->second;
    any = any || found != table->second.end();
    // Each string is its length in one unit, then its text with no terminator, low byte first:
    // "Hi" gives 02 00 48 00 69 00. A missing id gives a length of 0, which keeps later strings in
    // place.
    for (const char16_t unit : std::u16string(1, static_cast<char16_t>(text.size())) + text) {
      bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
      bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
  }
  if (!any) return nullptr;
  // The map does not move its elements, so pointers to other blocks stay valid as blocks are
  // added; asking for the same block again overwrites its bytes.
  std::vector<unsigned char>& kept = blocks[{block, language}];
  kept = bytes;
  *size = kept.size();
  return kept.data();
}

bool NumberFormat(const char16_t* digits, std::u16string* formatted) {
  AllocProbePause pause;
  if (state.thousands_separator.empty()) return false;
  const std::u16string plain = Text(digits);
  formatted->clear();
  for (std::size_t n = 0; n < plain.size(); ++n) {
    // Counts the digits still to come: "1234567" gets a separator before the 2 and the 5. The n >
    // 0 test keeps "123" from starting with one.
    if (n > 0 && (plain.size() - n) % 3 == 0) *formatted += state.thousands_separator;
    formatted->push_back(plain[n]);
  }
  return true;
}

}  // namespace

FakeShell& Shell() { return state; }

void FakeShellPump() {
  // Just the two counts change, and they show in the next wait that times out; a queued activity
  // replaces them.
  if (state.pumped.empty()) return;
  last_activity.objects_created = state.pumped.front().objects_created;
  last_activity.objects_alive = state.pumped.front().objects_alive;
  state.pumped.pop_front();
}

void ResetShell() {
  state = FakeShell{};
  // Must follow the assignment above, which would otherwise wipe the tables again.
  state.string_tables = CompiledStringTables();
  last_activity = ServerActivity{};
}

// The two ranges start far enough apart that they would first meet at n = 130816, so ExitCode can
// tell a worker from a netsh.
void* FakeProcessHandle(std::size_t n) { return reinterpret_cast<void*>(0x400 + 4 * n); }
void* FakeWorkerHandle(std::size_t n) { return reinterpret_cast<void*>(0x80000 + 4 * n); }

const ShellPlatform& FakeShellPlatform() {
  // Filled by position, so the order must be that of ShellPlatform's members. Functions of the
  // same signature, such as BeginQuestions and EndQuestions, could trade places without a compile
  // error.
  static const ShellPlatform platform{
      RegisterClasses, RevokeClasses, WaitForMessages, WaitForCall, DispatchCalls, TickCount,     ForegroundWindow,
      ShellExecute,    WaitForWorker, Create,          Pause,         Wait,          ExitCode,
      Close,           ProfileTypes,  ModifyState,     RegistryValue, Box,
      FindRule,        WalkRules,     BeginQuestions,  EndQuestions,    FirewallEnabled, UiLanguage,
      StringBlock,     NumberFormat};
  return platform;
}
