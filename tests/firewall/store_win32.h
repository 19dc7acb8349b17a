// The firewall double's store in the test prefix (C:\firewall\rules.txt,
// in store_text.h's form) and its settings (C:\firewall\settings.txt),
// shared by every process that loads the double and by the netsh
// stand-in. One named mutex guards the store: readers and writers take it
// for each look or change, so netsh runs side by side and a worker that
// reads meanwhile each see a whole store.
//
// settings.txt, ASCII, one setting a line (each optional):
//   profiles <n>               get_CurrentProfileTypes (default 4, public)
//   enabled <d> <p> <u>        get_FirewallEnabled of domain, private,
//                              public: 1 on, 0 off (default 1 1 1)
//   modify_state <n>           get_LocalPolicyModifyState (default 0)
//   fail <call> <hresult hex>  the call answers that HRESULT
//   delay <call> <ms>          the call waits that long first
//   hold <call> <n> <path>     the calls after the first n (of one policy
//                              object and what it hands out) wait until
//                              the file at path (ASCII, no blanks) exists
//   record <path>              each call (below) appends its name and a line
//                              break to the file at path (ASCII, no blanks)
// where <call> is create (the class factory), get_CurrentProfileTypes,
// get_FirewallEnabled, get_LocalPolicyModifyState, get_Rules, Item,
// _NewEnum, Next, get_Count, Add, Remove, rule (any property of a rule), or
// * for every one of them.
#ifndef VANTOREL_TESTS_FIREWALL_STORE_WIN32_H_
#define VANTOREL_TESTS_FIREWALL_STORE_WIN32_H_

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "tests/firewall/store_text.h"

constexpr wchar_t kDoubleRulesPath[] = L"C:\\firewall\\rules.txt";
constexpr wchar_t kDoubleSettingsPath[] = L"C:\\firewall\\settings.txt";

struct DoubleSettings {
  LONG profiles = 4;
  bool enabled[3] = {true, true, true};  // domain, private, public
  LONG modify_state = 0;
  std::map<std::string, HRESULT> fail;
  std::map<std::string, DWORD> delay;
  struct Hold {
    LONG free_calls = 0;
    std::wstring path;
    mutable LONG calls = 0;  // counted by Gate, from any thread
  };
  std::map<std::string, Hold> hold;
  std::wstring record;  // where each call is written down; empty: nowhere

  // Waits as the settings ask for call, then its HRESULT (S_OK, or the one
  // it is made to fail with).
  HRESULT Gate(const char* call) const;
};

// The settings as the file holds them now (the defaults where it is missing).
DoubleSettings ReadDoubleSettings();

// Whether the prefix has a store at all (the netsh stand-in applies its
// commands only then).
bool DoubleStoreExists();

// The store as it is now: this process's copy when the generation on disk
// is the one it read last, else read anew. Null when it cannot be read.
std::shared_ptr<const Store> ReadDoubleStore();

// Reads the store, lets change alter it and, when change returns true,
// writes it back, all under the lock. False when the store cannot be read
// or written.
bool ChangeDoubleStore(const std::function<bool(Store&)>& change);

#endif  // VANTOREL_TESTS_FIREWALL_STORE_WIN32_H_
