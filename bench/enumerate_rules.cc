// The bare enumeration the window's reading is measured against: the
// firewall's policy made, its rules' collection walked with _NewEnum in
// batches of 64, each rule's name read and nothing else. Exit status 0 when
// the walk ended, 1 when the firewall could not be read; prints the number
// of rules.
#include <windows.h>
#include <initguid.h>
#include <netfw.h>

#include <cstdio>

int main() {
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
  INetFwPolicy2* policy = nullptr;
  INetFwRules* rules = nullptr;
  IUnknown* enumerator = nullptr;
  IEnumVARIANT* items = nullptr;
  if (FAILED(CoCreateInstance(CLSID_NetFwPolicy2, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwPolicy2,
                              reinterpret_cast<void**>(&policy))) ||
      FAILED(policy->get_Rules(&rules)) || FAILED(rules->get__NewEnum(&enumerator)) ||
      FAILED(enumerator->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)))) {
    return 1;
  }
  constexpr ULONG kBatch = 64;
  VARIANT batch[kBatch];
  long count = 0;
  for (;;) {
    ULONG fetched = 0;
    const HRESULT next = items->Next(kBatch, batch, &fetched);
    if (FAILED(next)) return 1;
    for (ULONG n = 0; n < fetched; ++n) {
      INetFwRule* rule = nullptr;
      if (SUCCEEDED(batch[n].punkVal->QueryInterface(IID_INetFwRule,
                                                     reinterpret_cast<void**>(&rule)))) {
        BSTR name = nullptr;
        if (SUCCEEDED(rule->get_Name(&name))) ++count;
        SysFreeString(name);
        rule->Release();
      }
      VariantClear(&batch[n]);
    }
    if (next == S_FALSE || fetched == 0) break;
  }
  items->Release();
  enumerator->Release();
  rules->Release();
  policy->Release();
  std::printf("rules %ld\n", count);
  return 0;
}
