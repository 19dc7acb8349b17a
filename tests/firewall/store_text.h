// The firewall double's rule store as text: what the COM double and the
// netsh stand-in share in the test prefix, and what the Python tests seed
// and read (tests/e2e/firewalldouble.py reads and writes the same form).
//
// UTF-16LE, lines ended by '\n'. The first line is
//   "vantorel-firewall-store" TAB <generation> TAB <next rule id>
// (decimal); every later line is one rule, its fields in the order of
// kStoreFields separated by TAB. In a field, '%', TAB, '\n', '\r' and the
// unit separator U+001F are written as '%' and two upper-case hex digits;
// the interface names are joined by U+001F. Numbers are decimal, flags 0
// or 1.
#ifndef VANTOREL_TESTS_FIREWALL_STORE_TEXT_H_
#define VANTOREL_TESTS_FIREWALL_STORE_TEXT_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firewall_rule_seen.h"

// One rule as the firewall keeps it: what INetFwRule3 tells, and its id
// (the double's own, so that a rule object can write back to its rule).
struct StoredRule {
  std::uint32_t id = 0;
  FirewallRuleSeen seen;
  std::u16string description;
  std::u16string grouping;
  bool edge_traversal = false;
  std::int32_t edge_options = 0;
};

struct Store {
  std::uint64_t generation = 0;  // one more at each change
  std::uint32_t next_id = 1;
  std::vector<StoredRule> rules;
};

// The field names of a rule line, in order.
extern const char* const kStoreFields[26];

std::u16string StoreText(const Store& store);

// The first line alone, for a look at the generation: false when it is not
// a store's first line.
bool ParseStoreHeader(std::u16string_view line, std::uint64_t* generation);

// The store of text; false (and *store unspecified) when text is not one.
bool ParseStore(std::u16string_view text, Store* store);

#endif  // VANTOREL_TESTS_FIREWALL_STORE_TEXT_H_
