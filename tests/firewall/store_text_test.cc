/*
 * Checks the store's text form in both directions. FullStore supplies a store whose values hold
 * the separators themselves; the first test writes it, reads it back and writes it again, and the
 * second mostly damages one spot of a valid text and expects ParseStore to refuse it.
 */
#include "tests/firewall/store_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Every field set, and every unit the form must escape.
Store FullStore() {
  Store store;
  store.generation = 41;
  store.next_id = 7;
  StoredRule rule;
  rule.id = 5;
  FirewallRuleSeen& r = rule.seen;
  r.name = u"Vantorel-été.exe-1%2\t3";
  r.application = u"c:\\école\\été.exe";
  r.direction = kRuleDirectionIn;
  r.action = kRuleActionAllow;
  r.enabled = false;
  r.profiles = 0x6;
  r.protocol = kRuleProtocolTcp;
  r.local_addresses = u"10.0.0.1";
  r.remote_addresses = u"LocalSubnet";
  r.local_ports = u"80,443";
  r.remote_ports = u"1024-2048";
  r.icmp_types = u"8:*";
  r.interface_types = u"Wireless";
  // The second name holds the unit that joins names, so it must come back as one name and not two.
  r.interfaces = {u"Ethernet 2", u"Wi-Fi\x1F\n"};
  r.service = u"svc";
  r.package = u"S-1-15-2-1";
  r.local_user_owner = u"S-1-5-21-1";
  r.local_user_authorized = u"D:(A;;CC;;;BU)";
  r.remote_user_authorized = u"D:(A;;CC;;;WD)";
  r.remote_machine_authorized = u"D:(A;;CC;;;AU)";
  r.secure_flags = 3;
  rule.description = u"line\r\nnext";
  rule.grouping = u"@group";
  rule.edge_traversal = true;
  rule.edge_options = 2;
  store.rules.push_back(rule);
  // A rule of defaults, for a line with empty fields side by side and no interfaces.
  store.rules.push_back(StoredRule{});
  store.rules.back().id = 6;
  return store;
}

TEST(StoreText, EveryFieldComesBack) {
  const Store store = FullStore();
  const std::u16string text = StoreText(store);
  Store read;
  ASSERT_TRUE(ParseStore(text, &read));
  // Comparing the two texts covers the fields that are not compared one by one below.
  EXPECT_EQ(StoreText(read), text);
  ASSERT_EQ(read.rules.size(), 2u);
  const FirewallRuleSeen& r = read.rules[0].seen;
  EXPECT_EQ(read.generation, 41u);
  EXPECT_EQ(read.next_id, 7u);
  EXPECT_EQ(r.name, store.rules[0].seen.name);
  EXPECT_EQ(r.interfaces, store.rules[0].seen.interfaces);
  EXPECT_EQ(read.rules[0].description, u"line\r\nnext");
  EXPECT_EQ((r.profiles), 0x6);
  EXPECT_FALSE(r.enabled);
  EXPECT_EQ(r.secure_flags, 3);
  EXPECT_TRUE(read.rules[1].seen.interfaces.empty());
  std::uint64_t generation = 0;
  // Gets the whole text, of which only the part before the first newline counts.
  ASSERT_TRUE(ParseStoreHeader(text, &generation));
  EXPECT_EQ(generation, 41u);
  // One line per rule below the header: nothing unescaped broke a line.
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 3);
}

TEST(StoreText, WhatIsNotAStore) {
  // The first "%25" in this text comes from the '%' in the first rule's name. Two rows replace it:
  // "%4Z" has a digit that is not hexadecimal, and "%41" is well formed but stands for 'A', which
  // is never escaped.
  const std::u16string whole = StoreText(FullStore());
  const struct {
    const char* name;
    std::u16string text;
  } cases[] = {
      {"empty", u""},
      {"another header", u"vantorel-firewall\t1\t1\n"},
      {"id 0", u"vantorel-firewall-store\t1\t0\n"},
      {"a line cut short", whole.substr(0, whole.size() - 1)},
      {"a field short", u"vantorel-firewall-store\t1\t2\n1\tname\n"},
      {"a bad escape", std::u16string(whole).replace(whole.find(u"%25"), 3, u"%4Z")},
      {"an escape of a plain unit", std::u16string(whole).replace(whole.find(u"%25"), 3, u"%41")},
      {"a flag of 2", [&] {
         Store one;
         one.rules.push_back(StoredRule{});
         std::u16string text = StoreText(one);
         // The match begins with a tab, "All" and a tab, five units, so adding 5 lands on the
         // enabled flag behind the interface types.
         const std::size_t enabled = text.find(u"\tAll\t1\t") + 5;
         return text.replace(enabled, 1, u"2");
       }()},
  };
  for (const auto& c : cases) {
    Store store;
    EXPECT_FALSE(ParseStore(c.text, &store)) << c.name;
  }
}

}  // namespace
