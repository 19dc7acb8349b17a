/*
 * Keeps a rule store in a text file that several processes read and change, and answers each named
 * call with the recording, waits and result a settings file asks for. Reads and changes of the
 * store run under one named mutex. A read looks at the generation in the file's head first and
 * parses the whole file only when this process's copy has another one. A change parses, alters,
 * raises the generation, writes, then touches a registry key so that watchers wake.
 */
#include "tests/firewall/store_win32.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace {

// Taken for every look at and change of the store, across processes.
class StoreLock {
 public:
  // The wait gives up after a minute, so callers must check held() before touching the file. An
  // abandoned mutex (its owner ended without releasing it) still passes to this thread, and so
  // counts as held and is released. A Win32 mutex lets its own thread in again, so a nested
  // StoreLock does not block.
  StoreLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"Local\\VantorelFirewallDoubleStore")) {
    constexpr DWORD kMostWaitMs = 60000;
    if (mutex_ != nullptr) {
      const DWORD waited = ::WaitForSingleObject(mutex_, kMostWaitMs);
      held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
  }
  ~StoreLock() {
    if (held_) ::ReleaseMutex(mutex_);
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  bool held() const { return held_; }

 private:
  HANDLE mutex_;
  bool held_ = false;
};

// Up to most bytes of the file (all when most is 0); false when it cannot
// be read.
bool ReadBytes(const wchar_t* path, DWORD most, std::string* bytes) {
  const HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // Below 1 GiB the size fits the DWORD that ReadFile takes. An empty file gives true with no
  // bytes.
  bool ok = ::GetFileSizeEx(file, &size) != FALSE && size.QuadPart < 0x40000000;
  if (ok) {
    DWORD wanted = static_cast<DWORD>(size.QuadPart);
    if (most != 0 && wanted > most) wanted = most;
    bytes->resize(wanted);
    DWORD got = 0;
    ok = wanted == 0 || (::ReadFile(file, bytes->data(), wanted, &got, nullptr) != FALSE &&
                         got == wanted);
  }
  ::CloseHandle(file);
  return ok;
}

// Bytes as UTF-16LE units; an odd last byte is dropped, so 7 bytes give 3 units.
std::u16string Units(const std::string& bytes) {
  return std::u16string(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

// The caller holds StoreLock. CREATE_ALWAYS empties the file first, so a shorter store leaves no
// tail of the longer one.
bool WriteStore(const Store& store) {
  const std::u16string text = StoreText(store);
  const HANDLE file = ::CreateFileW(kDoubleRulesPath, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const auto size = static_cast<DWORD>(text.size() * sizeof(char16_t));
  DWORD written = 0;
  const bool ok = ::WriteFile(file, text.data(), size, &written, nullptr) != FALSE && written == size;
  ::CloseHandle(file);
  return ok;
}

// As the firewall service does with each change of a rule: a value under
// the key Windows keeps the local rules in changes, which a window that
// watches the key is told of.
void TouchRulesKey(std::uint64_t generation) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                        L"SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\"
                        L"FirewallPolicy\\FirewallRules",
                        0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  ::RegSetValueExW(key, L"VantorelFirewallDouble", 0, REG_QWORD,
                   reinterpret_cast<const BYTE*>(&generation), sizeof generation);
  ::RegCloseKey(key);
}

SRWLOCK cache_guard = SRWLOCK_INIT;
// Replaced whole and not altered in place, so a reader may keep its snapshot after a later read
// has replaced it here.
std::shared_ptr<const Store> cached;

}  // namespace

// The call is recorded before it waits, so a test can see that a held call has arrived. Then come
// hold, delay and fail; in each, an entry for the call itself goes before "*".
HRESULT DoubleSettings::Gate(const char* call) const {
  if (!record.empty()) {
    // One write of a whole line, appended: calls of several processes and
    // threads do not mix.
    const HANDLE file = ::CreateFileW(record.c_str(), FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      const std::string line = std::string(call) + "\n";
      DWORD written = 0;
      ::WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      ::CloseHandle(file);
    }
  }
  for (const char* key : {call, "*"}) {
    const auto held = hold.find(key);
    if (held == hold.end()) continue;
    // The increment returns the new count: with free_calls 2, calls 1 and 2 pass and the third
    // waits for the file.
    if (::InterlockedIncrement(&held->second.calls) > held->second.free_calls) {
      // A guard against a test that never lets go, as the clients' own.
      constexpr ULONGLONG kMostHoldMs = 120000;
      const ULONGLONG until = ::GetTickCount64() + kMostHoldMs;
      while (::GetFileAttributesW(held->second.path.c_str()) == INVALID_FILE_ATTRIBUTES &&
             ::GetTickCount64() < until) {
        ::Sleep(10);
      }
    }
    // The call's own entry ends the search even while its calls are free, so the count of "*" is
    // not raised.
    break;
  }
  for (const char* key : {call, "*"}) {
    const auto slow = delay.find(key);
    if (slow != delay.end()) {
      ::Sleep(slow->second);
      break;
    }
  }
  for (const char* key : {call, "*"}) {
    const auto failing = fail.find(key);
    if (failing != fail.end()) return failing->second;
  }
  return S_OK;
}

DoubleSettings ReadDoubleSettings() {
  DoubleSettings settings;
  std::string bytes;
  if (!ReadBytes(kDoubleSettingsPath, 0, &bytes)) return settings;
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "profiles") {
      words >> settings.profiles;
    } else if (key == "enabled") {
      for (bool& on : settings.enabled) {
        // Stays 1 when the line has no more words, so "enabled 0" turns off the first alone.
        int value = 1;
        words >> value;
        on = value != 0;
      }
    } else if (key == "modify_state") {
      words >> settings.modify_state;
    } else if (key == "fail") {
      std::string call, hex;
      words >> call >> hex;
      // Unsigned, as failure codes have the top bit set: 80070005 is E_ACCESSDENIED, where strtol
      // would stop at 7FFFFFFF.
      settings.fail[call] = static_cast<HRESULT>(std::strtoul(hex.c_str(), nullptr, 16));
    } else if (key == "delay") {
      std::string call;
      DWORD ms = 0;
      words >> call >> ms;
      settings.delay[call] = ms;
    } else if (key == "record") {
      std::string path;
      words >> path;
      settings.record.assign(path.begin(), path.end());
    } else if (key == "hold") {
      std::string call, path;
      DoubleSettings::Hold held;
      words >> call >> held.free_calls >> path;
      held.path.assign(path.begin(), path.end());
      settings.hold[call] = held;
    }
  }
  return settings;
}

bool DoubleStoreExists() {
  return ::GetFileAttributesW(kDoubleRulesPath) != INVALID_FILE_ATTRIBUTES;
}

std::shared_ptr<const Store> ReadDoubleStore() {
  const StoreLock lock;
  if (!lock.held()) return nullptr;
  constexpr DWORD kHeaderBytes = 256;
  std::string head;
  std::uint64_t generation = 0;
  if (!ReadBytes(kDoubleRulesPath, kHeaderBytes, &head) ||
      !ParseStoreHeader(Units(head), &generation)) {
    return nullptr;
  }
  ::AcquireSRWLockExclusive(&cache_guard);
  std::shared_ptr<const Store> found = cached;
  if (found == nullptr || found->generation != generation) {
    std::string bytes;
    auto store = std::make_shared<Store>();
    // A failed read or parse then gives null, not the outdated copy.
    found = nullptr;
    if (ReadBytes(kDoubleRulesPath, 0, &bytes) && ParseStore(Units(bytes), store.get())) {
      found = cached = std::move(store);
    }
  }
  ::ReleaseSRWLockExclusive(&cache_guard);
  return found;
}

bool ChangeDoubleStore(const std::function<bool(Store&)>& change) {
  const StoreLock lock;
  if (!lock.held()) return false;
  std::string bytes;
  Store store;
  if (!ReadBytes(kDoubleRulesPath, 0, &bytes) || !ParseStore(Units(bytes), &store)) return false;
  // Nothing to change counts as success: the file, the generation and the registry key stay as
  // they are.
  if (!change(store)) return true;
  // Readers know a new store by this number alone: a process with a copy of 7 finds 8 in the head
  // and parses anew.
  ++store.generation;
  if (!WriteStore(store)) return false;
  // After the write, and still under the lock: a watcher that wakes at once and reads waits for
  // the release, then finds the new rules.
  TouchRulesKey(store.generation);
  return true;
}
