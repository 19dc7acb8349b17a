// An in-process COM server that stands in for Windows' NetFwPolicy2 class
// (and NetFwRule, so that INetFwRules::Add can be given a rule) in a test
// prefix, registered there in place of Wine's, whose firewall object
// cannot tell its rules. INetFwPolicy2 answers from the settings, its
// rules (INetFwRules: Item, Add, Remove, get_Count, _NewEnum) and each
// INetFwRule3 from the store that the netsh stand-in changes
// (store_win32.h). A rule got from the collection writes what is put into
// it back to the store, as the firewall's own rule objects do; a new
// NetFwRule keeps its values until it is added.
//
// The settings are read when a policy object is made and hold for it and
// everything got through it.
#include <windows.h>
#include <initguid.h>
#include <netfw.h>
#include <oleauto.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/firewall/netsh_firewall.h"
#include "tests/firewall/store_win32.h"

namespace {

LONG live_objects = 0;

using SettingsPtr = std::shared_ptr<const DoubleSettings>;

// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): what Item answers for a name
// that no rule has.
constexpr HRESULT kNoSuchRule = static_cast<HRESULT>(0x80070002);

// Makes a new BSTR that the receiver has to free. The length is passed along, so the text needs no
// terminator. char16_t and OLECHAR are both 16 bits wide on Windows, which is why the cast
// suffices.
BSTR Text(const std::u16string& text) {
  if (text.empty()) return nullptr;  // as the firewall leaves an unset text
  return ::SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                             static_cast<UINT>(text.size()));
}

// Null and an empty BSTR both become an empty text, so the two cannot be told apart afterwards.
// The BSTR is copied and not freed: it stays with whoever passed or fetched it.
std::u16string FromBstr(BSTR text) {
  if (text == nullptr) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(text), ::SysStringLen(text));
}

// One answer for a store that could not be read and for one that could not be changed, kept apart
// from kNoSuchRule, which means that the store was reached but lacks the rule.
HRESULT StoreFailed() { return HRESULT_FROM_WIN32(ERROR_READ_FAULT); }

// Answered only by the double's own rule objects, which carry fields that
// INetFwRule alone does not tell.
const IID kDoubleRuleId = {0x5e0d7a31, 0x1c2b, 0x4f6e, {0x9a, 0x57, 0x3d, 0x80, 0x44, 0x21, 0x6b, 0x19}};

// IUnknown and IDispatch (without type information) for one object.
template <typename Interface>
class Object : public Interface {
 public:
  Object() { ::InterlockedIncrement(&live_objects); }
  // Virtual because Release deletes through Object, while the derived classes hold texts and
  // shared pointers that have to be destroyed too.
  virtual ~Object() { ::InterlockedDecrement(&live_objects); }
  // A copy would take over the reference count of its source, so copying is ruled out.
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ::InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local, since references_ is gone once the object has deleted itself.
    const ULONG left = ::InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }
  // Not marked override here or on the next three: for the INetFw interfaces they implement
  // IDispatch, but IEnumVARIANT derives from IUnknown alone and has no such methods to override.
  // With override the template would not compile for RuleEnumeration.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) {
    return E_NOTIMPL;
  }

 protected:
  // Hands out this object as the interface asked for, when it is one of ids.
  HRESULT Give(REFIID asked, std::initializer_list<const IID*> ids, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    // Both base ids get the same pointer as the interface itself, which also keeps COM's rule that
    // an object answers IUnknown with one pointer each time.
    if (asked == IID_IUnknown || asked == IID_IDispatch) {
      *object = static_cast<Interface*>(this);
    } else {
      for (const IID* id : ids) {
        if (asked == *id) *object = static_cast<Interface*>(this);
      }
    }
    // The reference is added only when a pointer was handed out, so a refused caller has nothing
    // to release.
    if (*object == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

 private:
  // A new object starts with one reference, which belongs to whoever called new. Item, Next,
  // Clone, get_Rules and get__NewEnum pass that reference straight on to their caller, without an
  // AddRef of their own.
  LONG references_ = 1;
};

// Holds its own copy of the rule, and the getters answer from that copy. A change made in the
// store by netsh or through another Rule object is therefore not seen here; a new object has to be
// got from the collection.
class Rule final : public Object<INetFwRule3> {
 public:
  // A rule of the store (stored: what is put writes through) or a new one.
  Rule(SettingsPtr settings, StoredRule rule, bool stored)
      : settings_(std::move(settings)), rule_(std::move(rule)), stored_(stored) {}

  // Lets Rules::Add copy the whole rule, including the fields that have no getter in INetFwRule.
  const StoredRule& rule() const { return rule_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    // kDoubleRuleId is answered with the same INetFwRule3 pointer as the public ids. Rules::Add
    // relies on this when it casts that pointer back to Rule.
    return Give(id, {&IID_INetFwRule, &IID_INetFwRule2, &IID_INetFwRule3, &kDoubleRuleId},
                object);
  }

// Each property reads rule_.field and changes field of the rule changed.
#define VANTOREL_TEXT_PROPERTY(Name, field)                                             \
  HRESULT STDMETHODCALLTYPE get_##Name(BSTR* value) override {                          \
    return Get(value, [this] { return Text(rule_.field); });                            \
  }                                                                                     \
  HRESULT STDMETHODCALLTYPE put_##Name(BSTR value) override {                           \
    const std::u16string text = FromBstr(value);                                        \
    return Put([&text](StoredRule& changed) { changed.field = text; });                 \
  }
// The cast in the getter turns the stored number into the enum type where the interface wants one,
// as for Direction and Action. Put captures the value by copy and needs no cast, as an enum
// converts to a number by itself.
#define VANTOREL_NUMBER_PROPERTY(Name, Type, field)                                     \
  HRESULT STDMETHODCALLTYPE get_##Name(Type* value) override {                          \
    return Get(value, [this] { return static_cast<Type>(rule_.field); });               \
  }                                                                                     \
  HRESULT STDMETHODCALLTYPE put_##Name(Type value) override {                           \
    return Put([value](StoredRule& changed) { changed.field = value; });                \
  }
// Any value but VARIANT_FALSE counts as set, and the getter answers with VARIANT_TRUE (-1), not
// with the value that was put.
#define VANTOREL_FLAG_PROPERTY(Name, field)                                             \
  HRESULT STDMETHODCALLTYPE get_##Name(VARIANT_BOOL* value) override {                  \
    return Get(value, [this] { return rule_.field ? VARIANT_TRUE : VARIANT_FALSE; });    \
  }                                                                                     \
  HRESULT STDMETHODCALLTYPE put_##Name(VARIANT_BOOL value) override {                   \
    return Put([value](StoredRule& changed) { changed.field = value != VARIANT_FALSE; }); \
  }
  VANTOREL_TEXT_PROPERTY(Name, seen.name)
  VANTOREL_TEXT_PROPERTY(Description, description)
  VANTOREL_TEXT_PROPERTY(ApplicationName, seen.application)
  VANTOREL_TEXT_PROPERTY(ServiceName, seen.service)
  VANTOREL_TEXT_PROPERTY(LocalPorts, seen.local_ports)
  VANTOREL_TEXT_PROPERTY(RemotePorts, seen.remote_ports)
  VANTOREL_TEXT_PROPERTY(LocalAddresses, seen.local_addresses)
  VANTOREL_TEXT_PROPERTY(RemoteAddresses, seen.remote_addresses)
  VANTOREL_TEXT_PROPERTY(IcmpTypesAndCodes, seen.icmp_types)
  VANTOREL_TEXT_PROPERTY(InterfaceTypes, seen.interface_types)
  VANTOREL_TEXT_PROPERTY(Grouping, grouping)
  VANTOREL_TEXT_PROPERTY(LocalAppPackageId, seen.package)
  VANTOREL_TEXT_PROPERTY(LocalUserOwner, seen.local_user_owner)
  VANTOREL_TEXT_PROPERTY(LocalUserAuthorizedList, seen.local_user_authorized)
  VANTOREL_TEXT_PROPERTY(RemoteUserAuthorizedList, seen.remote_user_authorized)
  VANTOREL_TEXT_PROPERTY(RemoteMachineAuthorizedList, seen.remote_machine_authorized)
  VANTOREL_NUMBER_PROPERTY(Protocol, LONG, seen.protocol)
  VANTOREL_NUMBER_PROPERTY(Direction, NET_FW_RULE_DIRECTION, seen.direction)
  VANTOREL_NUMBER_PROPERTY(Profiles, LONG, seen.profiles)
  VANTOREL_NUMBER_PROPERTY(Action, NET_FW_ACTION, seen.action)
  VANTOREL_NUMBER_PROPERTY(EdgeTraversalOptions, LONG, edge_options)
  VANTOREL_NUMBER_PROPERTY(SecureFlags, LONG, seen.secure_flags)
  VANTOREL_FLAG_PROPERTY(Enabled, seen.enabled)
  VANTOREL_FLAG_PROPERTY(EdgeTraversal, edge_traversal)
#undef VANTOREL_TEXT_PROPERTY
#undef VANTOREL_NUMBER_PROPERTY
#undef VANTOREL_FLAG_PROPERTY

  // Interfaces: VT_EMPTY for every interface, else an array of VARIANTs
  // that hold the names.
  HRESULT STDMETHODCALLTYPE get_Interfaces(VARIANT* value) override {
    if (value == nullptr) return E_POINTER;
    // Gate comes before the result is touched, so a failure asked for by the settings leaves the
    // caller's VARIANT as it was.
    const HRESULT gate = settings_->Gate("rule");
    if (FAILED(gate)) return gate;
    ::VariantInit(value);
    const std::vector<std::u16string>& names = rule_.seen.interfaces;
    // VariantInit has already made the result VT_EMPTY, which stands for every interface.
    if (names.empty()) return S_OK;
    // The array is zero-based: two names give the indexes 0 and 1.
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(names.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG n = 0; n < static_cast<LONG>(names.size()); ++n) {
      VARIANT name;
      name.vt = VT_BSTR;
      // SafeArrayPutElement stores a copy of the VARIANT, with a BSTR of its own. The one made
      // here has to be cleared in each round or it would leak.
      name.bstrVal = Text(names[static_cast<std::size_t>(n)]);
      ::SafeArrayPutElement(array, &n, &name);
      ::VariantClear(&name);
    }
    // The type is set only once the array is filled. From here the array belongs to the caller,
    // who frees it by clearing the VARIANT.
    value->vt = VT_ARRAY | VT_VARIANT;
    value->parray = array;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Interfaces(VARIANT value) override {
    std::vector<std::u16string> names;
    if (value.vt == (VT_ARRAY | VT_VARIANT) && value.parray != nullptr) {
      // With these starting values the loop below runs no round if the bounds cannot be read.
      LONG low = 0, high = -1;
      ::SafeArrayGetLBound(value.parray, 1, &low);
      ::SafeArrayGetUBound(value.parray, 1, &high);
      // Runs from the array's own lower bound, since a caller's array may start at 1 instead of 0.
      // An array with the bounds 1 and 2 gives two names.
      for (LONG n = low; n <= high; ++n) {
        VARIANT name;
        ::VariantInit(&name);
        // The element fetched is a copy that has to be cleared whatever its type. Elements that
        // are no BSTR are passed over without an error.
        if (SUCCEEDED(::SafeArrayGetElement(value.parray, &n, &name)) && name.vt == VT_BSTR) {
          names.push_back(FromBstr(name.bstrVal));
        }
        ::VariantClear(&name);
      }
    } else if (value.vt != VT_EMPTY) {
      // VT_EMPTY falls through with no names and so sets the rule back to every interface. Any
      // other type is refused here, before the gate is asked and before the rule is changed.
      return E_INVALIDARG;
    }
    return Put([&names](StoredRule& changed) { changed.seen.interfaces = names; });
  }

 private:
  // Shared by the getters that the macros make. The value is read only after the null check and
  // the gate, so a failed call leaves the caller's variable alone.
  template <typename Value, typename Read>
  HRESULT Get(Value* value, Read read) {
    if (value == nullptr) return E_POINTER;
    const HRESULT gate = settings_->Gate("rule");
    if (FAILED(gate)) return gate;
    *value = read();
    return S_OK;
  }

  // Changes this rule, and its rule in the store when it has one there.
  template <typename Change>
  HRESULT Put(Change change) {
    const HRESULT gate = settings_->Gate("rule");
    if (FAILED(gate)) return gate;
    // change runs twice for a stored rule, once on this copy and once on the rule in the store. It
    // must therefore not use up what it captured; the callers assign by copy and do not move.
    change(rule_);
    if (!stored_) return S_OK;
    const std::uint32_t id = rule_.id;
    bool found = false;
    // Only the one field is changed in the store's rule, instead of writing rule_ back as a whole.
    // Other fields that netsh or another object changed since this copy was taken keep their newer
    // values.
    const bool written = ChangeDoubleStore([&](Store& store) {
      for (StoredRule& stored : store.rules) {
        // Found by id and not by name: several rules may share a name, and put_Name changes the
        // name itself.
        if (stored.id == id) {
          change(stored);
          found = true;
        }
      }
      return found;
    });
    if (!written) return StoreFailed();
    // Tells a rule that has gone from the store since this object was made, for example through a
    // netsh delete, apart from a store that could not be changed.
    return found ? S_OK : kNoSuchRule;
  }

  SettingsPtr settings_;
  StoredRule rule_;
  bool stored_;
};

// A rule as INetFwRule tells it, whoever made the object.
HRESULT ReadForeignRule(INetFwRule* rule, StoredRule* read) {
  FirewallRuleSeen& r = read->seen;
  using Get = HRESULT (STDMETHODCALLTYPE INetFwRule::*)(BSTR*);
  // The getters are called through pointers to virtual methods, so each call reaches the
  // implementation of the object passed in, whether it is a Rule or a class of the caller's own.
  const std::pair<Get, std::u16string*> texts[] = {
      {&INetFwRule::get_Name, &r.name},
      {&INetFwRule::get_ApplicationName, &r.application},
      {&INetFwRule::get_Description, &read->description},
      {&INetFwRule::get_ServiceName, &r.service},
      {&INetFwRule::get_LocalPorts, &r.local_ports},
      {&INetFwRule::get_RemotePorts, &r.remote_ports},
      {&INetFwRule::get_LocalAddresses, &r.local_addresses},
      {&INetFwRule::get_RemoteAddresses, &r.remote_addresses},
      {&INetFwRule::get_IcmpTypesAndCodes, &r.icmp_types},
      {&INetFwRule::get_InterfaceTypes, &r.interface_types},
      {&INetFwRule::get_Grouping, &read->grouping},
  };
  HRESULT result = S_OK;
  for (const auto& [get, into] : texts) {
    // Starts as null so that freeing it is harmless when the getter fails without setting it;
    // SysFreeString accepts null. The text is freed before the result is looked at for the return,
    // so neither path leaks.
    BSTR value = nullptr;
    result = (rule->*get)(&value);
    if (SUCCEEDED(result)) *into = FromBstr(value);
    ::SysFreeString(value);
    if (FAILED(result)) return result;
  }
  // Read into locals of the interface's own types, then converted into the stored numbers once all
  // five calls have succeeded.
  NET_FW_RULE_DIRECTION direction = NET_FW_RULE_DIR_IN;
  NET_FW_ACTION action = NET_FW_ACTION_ALLOW;
  VARIANT_BOOL enabled = VARIANT_FALSE;
  LONG profiles = 0, protocol = 0;
  // From here on the first failure sticks: each later getter is skipped and that first error is
  // what the caller gets.
  if (SUCCEEDED(result)) result = rule->get_Direction(&direction);
  if (SUCCEEDED(result)) result = rule->get_Action(&action);
  if (SUCCEEDED(result)) result = rule->get_Enabled(&enabled);
  if (SUCCEEDED(result)) result = rule->get_Profiles(&profiles);
  if (SUCCEEDED(result)) result = rule->get_Protocol(&protocol);
  if (FAILED(result)) return result;
  r.direction = direction;
  r.action = action;
  r.enabled = enabled != VARIANT_FALSE;
  r.profiles = profiles;
  r.protocol = protocol;
  return S_OK;
}

// Walks a snapshot of the store that it shares and never changes. Rules added or deleted meanwhile
// therefore neither shift the position nor show up in a running enumeration.
class RuleEnumeration final : public Object<IEnumVARIANT> {
 public:
  RuleEnumeration(SettingsPtr settings, std::shared_ptr<const Store> store, ULONG next)
      : settings_(std::move(settings)), store_(std::move(store)), next_(next) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    // IEnumVARIANT is no IDispatch, but Give would answer that id with this object, and the caller
    // would then use the wrong method table. It has to be refused before Give is asked.
    if (id == IID_IDispatch) return E_NOINTERFACE;
    return Give(id, {&IID_IEnumVARIANT}, object);
  }
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
    if (items == nullptr) return E_POINTER;
    const HRESULT gate = settings_->Gate("Next");
    if (FAILED(gate)) return gate;
    ULONG given = 0;
    // Stops at the count asked for or at the end of the snapshot. With 3 rules, next_ at 2 and a
    // count of 5, one rule is given, next_ becomes 3 and the answer is S_FALSE; the following call
    // gives none.
    while (given < count && next_ < store_->rules.size()) {
      ::VariantInit(&items[given]);
      items[given].vt = VT_DISPATCH;
      // The fields come from the snapshot, but the object is made as a stored one, so a put on it
      // goes by the rule's id to the store as it is then. The caller owns the object and releases
      // it by clearing the VARIANT.
      items[given].pdispVal = new Rule(settings_, store_->rules[next_++], true);
      ++given;
    }
    // The caller may pass null here. With a count above 1 it then cannot tell from S_FALSE how
    // many items were filled.
    if (fetched != nullptr) *fetched = given;
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    next_ = std::min<ULONG>(static_cast<ULONG>(store_->rules.size()), next_ + count);
    return next_ < store_->rules.size() ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    // Goes back to the start of the same snapshot; the store is not read again. A fresh view needs
    // a new enumeration from get__NewEnum.
    next_ = 0;
    return S_OK;
  }
  // The copy shares the snapshot and starts at the current position. After that the two move
  // independently.
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
    if (copy == nullptr) return E_POINTER;
    *copy = new RuleEnumeration(settings_, store_, next_);
    return S_OK;
  }

 private:
  SettingsPtr settings_;
  std::shared_ptr<const Store> store_;  // as it was when the enumeration began
  ULONG next_;
};

// Keeps no rules itself: each call goes to the store anew, so a collection that was got before a
// netsh command sees what the command changed.
class Rules final : public Object<INetFwRules> {
 public:
  explicit Rules(SettingsPtr settings) : settings_(std::move(settings)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return Give(id, {&IID_INetFwRules}, object);
  }
  HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
    if (count == nullptr) return E_POINTER;
    HRESULT result = settings_->Gate("get_Count");
    // The store is read only when the gate lets the call through, and count is written only when
    // both succeeded.
    const std::shared_ptr<const Store> store = SUCCEEDED(result) ? ReadDoubleStore() : nullptr;
    if (SUCCEEDED(result) && store == nullptr) result = StoreFailed();
    if (SUCCEEDED(result)) *count = static_cast<LONG>(store->rules.size());
    return result;
  }
  HRESULT STDMETHODCALLTYPE Add(INetFwRule* rule) override {
    if (rule == nullptr) return E_POINTER;
    const HRESULT gate = settings_->Gate("Add");
    if (FAILED(gate)) return gate;
    StoredRule added;
    // Goes through the public getters even for the double's own rules, so the settings' gate for
    // "rule" can make Add fail before the store is touched.
    HRESULT result = ReadForeignRule(rule, &added);
    if (FAILED(result)) return result;
    INetFwRule3* ours = nullptr;
    // No class but Rule answers this id, which is what makes the cast to Rule below valid. The
    // copy replaces everything read above, and the reference that QueryInterface added is given
    // back at once.
    if (SUCCEEDED(rule->QueryInterface(kDoubleRuleId, reinterpret_cast<void**>(&ours)))) {
      // Our own objects carry what INetFwRule does not tell.
      added = static_cast<Rule*>(ours)->rule();
      ours->Release();
    }
    // A name is the one thing required. One that another rule already has is accepted, and the
    // store then holds both.
    if (added.seen.name.empty()) return E_INVALIDARG;
    const bool written = ChangeDoubleStore([&added](Store& store) {
      // The id is taken from the store being changed and overwrites whatever the copy brought
      // along. A rule got from the collection and added again thus becomes a second rule with its
      // own id. The object passed in does not turn into a stored one: later puts on a new rule
      // stay in that object, and Item gives one that writes through.
      added.id = store.next_id++;
      store.rules.push_back(added);
      return true;
    });
    return written ? S_OK : StoreFailed();
  }
  // Removes the first rule of that name; a name that no rule has is no
  // error.
  HRESULT STDMETHODCALLTYPE Remove(BSTR name) override {
    const HRESULT gate = settings_->Gate("Remove");
    if (FAILED(gate)) return gate;
    const std::u16string wanted = FromBstr(name);
    const bool written = ChangeDoubleStore([&wanted](Store& store) {
      for (auto rule = store.rules.begin(); rule != store.rules.end(); ++rule) {
        if (SameWithoutCase(rule->seen.name, wanted)) {
          // erase makes the iterator invalid, so the loop has to be left right away.
          store.rules.erase(rule);
          return true;
        }
      }
      return false;
    });
    return written ? S_OK : StoreFailed();
  }
  // The first rule of that name.
  HRESULT STDMETHODCALLTYPE Item(BSTR name, INetFwRule** rule) override {
    if (rule == nullptr) return E_POINTER;
    *rule = nullptr;
    const HRESULT gate = settings_->Gate("Item");
    if (FAILED(gate)) return gate;
    const std::shared_ptr<const Store> store = ReadDoubleStore();
    if (store == nullptr) return StoreFailed();
    // A null name becomes an empty text, which is compared like any other.
    const std::u16string wanted = FromBstr(name);
    for (const StoredRule& stored : store->rules) {
      // Takes the first match in store order, ignoring case, just as Remove does. While the store
      // stays the same, Remove deletes the rule that Item gave for that name.
      if (SameWithoutCase(stored.seen.name, wanted)) {
        *rule = new Rule(settings_, stored, true);
        return S_OK;
      }
    }
    return kNoSuchRule;
  }
  HRESULT STDMETHODCALLTYPE get__NewEnum(IUnknown** enumeration) override {
    if (enumeration == nullptr) return E_POINTER;
    *enumeration = nullptr;
    const HRESULT gate = settings_->Gate("_NewEnum");
    if (FAILED(gate)) return gate;
    // This one reading serves the whole enumeration and its clones, and the shared pointer keeps
    // it alive after the collection has been released.
    std::shared_ptr<const Store> store = ReadDoubleStore();
    if (store == nullptr) return StoreFailed();
    *enumeration = new RuleEnumeration(settings_, std::move(store), 0);
    return S_OK;
  }

 private:
  SettingsPtr settings_;
};

// The root of what a client sees. Its settings pointer is handed on to Rules, from there to
// RuleEnumeration and to each Rule, so one set of settings governs them all, even after the policy
// object itself is released.
class Policy final : public Object<INetFwPolicy2> {
 public:
  explicit Policy(SettingsPtr settings) : settings_(std::move(settings)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    return Give(id, {&IID_INetFwPolicy2}, object);
  }
  HRESULT STDMETHODCALLTYPE get_CurrentProfileTypes(LONG* profiles) override {
    if (profiles == nullptr) return E_POINTER;
    const HRESULT gate = settings_->Gate("get_CurrentProfileTypes");
    if (SUCCEEDED(gate)) *profiles = settings_->profiles;
    return gate;
  }
  HRESULT STDMETHODCALLTYPE get_FirewallEnabled(NET_FW_PROFILE_TYPE2 profile,
                                                VARIANT_BOOL* enabled) override {
    if (enabled == nullptr) return E_POINTER;
    const HRESULT gate = settings_->Gate("get_FirewallEnabled");
    if (FAILED(gate)) return gate;
    // settings_->enabled is ordered domain, private, public. The profile must equal one of the
    // constants: NET_FW_PROFILE2_PRIVATE (2) gives index 1, while domain and private together (3)
    // match none and are refused.
    int index = -1;
    if (profile == NET_FW_PROFILE2_DOMAIN) index = 0;
    if (profile == NET_FW_PROFILE2_PRIVATE) index = 1;
    if (profile == NET_FW_PROFILE2_PUBLIC) index = 2;
    if (index < 0) return E_INVALIDARG;  // one profile at a time
    *enabled = settings_->enabled[index] ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_LocalPolicyModifyState(NET_FW_MODIFY_STATE* state) override {
    if (state == nullptr) return E_POINTER;
    const HRESULT gate = settings_->Gate("get_LocalPolicyModifyState");
    if (SUCCEEDED(gate)) *state = static_cast<NET_FW_MODIFY_STATE>(settings_->modify_state);
    return gate;
  }
  HRESULT STDMETHODCALLTYPE get_Rules(INetFwRules** rules) override {
    if (rules == nullptr) return E_POINTER;
    *rules = nullptr;
    const HRESULT gate = settings_->Gate("get_Rules");
    if (SUCCEEDED(gate)) *rules = new Rules(settings_);
    return gate;
  }
  // What the tests do not need answers E_NOTIMPL, as Wine's does.
  HRESULT STDMETHODCALLTYPE put_FirewallEnabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ExcludedInterfaces(NET_FW_PROFILE_TYPE2, VARIANT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_ExcludedInterfaces(NET_FW_PROFILE_TYPE2, VARIANT) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2,
                                                       VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_BlockAllInboundTraffic(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_NotificationsDisabled(NET_FW_PROFILE_TYPE2,
                                                      VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_NotificationsDisabled(NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_UnicastResponsesToMulticastBroadcastDisabled(
      NET_FW_PROFILE_TYPE2, VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_UnicastResponsesToMulticastBroadcastDisabled(
      NET_FW_PROFILE_TYPE2, VARIANT_BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_ServiceRestriction(INetFwServiceRestriction**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnableRuleGroup(LONG, BSTR, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsRuleGroupEnabled(LONG, BSTR, VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RestoreLocalFirewallDefaults() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultInboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_DefaultOutboundAction(NET_FW_PROFILE_TYPE2,
                                                      NET_FW_ACTION*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE put_DefaultOutboundAction(NET_FW_PROFILE_TYPE2, NET_FW_ACTION) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_IsRuleGroupCurrentlyEnabled(BSTR, VARIANT_BOOL*) override {
    return E_NOTIMPL;
  }

 private:
  SettingsPtr settings_;
};

// Makes policies or rules, as policy_ says. It does not use Object, because its two instances are
// static and must not be deleted when a client releases them.
class Factory final : public IClassFactory {
 public:
  explicit Factory(bool policy) : policy_(policy) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (id != IID_IUnknown && id != IID_IClassFactory) return E_NOINTERFACE;
    *object = this;
    // No AddRef is needed, as the count is a fixed answer and not kept.
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }  // static: never deleted
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // Read anew for each object created, so settings changed between two creations hold for the
    // second one but not for the first. New rules get settings of their own in the same way.
    auto settings = std::make_shared<const DoubleSettings>(ReadDoubleSettings());
    const HRESULT gate = settings->Gate("create");
    if (FAILED(gate)) return gate;
    IUnknown* made = nullptr;
    if (policy_) {
      made = static_cast<INetFwPolicy2*>(new Policy(settings));
    } else {
      StoredRule fresh;  // a new rule: inbound, allowing, enabled, as netsh leaves the rest
      fresh.seen.direction = kRuleDirectionIn;
      fresh.seen.action = kRuleActionAllow;
      // Made as not stored, so puts change only the object until it is passed to Rules::Add.
      made = static_cast<INetFwRule3*>(new Rule(settings, fresh, false));
    }
    // made holds one reference. A successful QueryInterface adds the caller's, and Release gives
    // up the first, leaving one. If the interface is refused, the same Release deletes the object
    // and the caller gets the error with a null pointer.
    const HRESULT result = made->QueryInterface(id, object);
    made->Release();
    return result;
  }
  // Nothing to count: DllCanUnloadNow refuses unloading whether or not there are locks.
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  bool policy_;
};

Factory policy_factory(true);
Factory rule_factory(false);

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID class_id, REFIID id, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // An interface that the factory lacks is refused by its QueryInterface with E_NOINTERFACE, which
  // keeps it apart from an unknown class below.
  if (class_id == CLSID_NetFwPolicy2) return policy_factory.QueryInterface(id, object);
  if (class_id == CLSID_NetFwRule) return rule_factory.QueryInterface(id, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// Never unloaded: the store read last stays with the process.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }
