/*
 * Checks ApplyNetsh on stores held in memory. Each case writes a command as one text with its
 * tokens joined by '|', which Words cuts apart, applies it to a fresh Store, and looks at both the
 * NetshOutcome and the store it leaves. The add cases extend kAdd with further parameters. The
 * delete test seeds its rules through ApplyNetsh too, so a break in adding stops it at its ASSERT.
 */
#include "tests/firewall/netsh_firewall.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The separator is '|' and not a blank, so that a token can hold blanks: "description=a b" stays
// one token. For "a|b" the first pass finds the bar at 1, pushes "a" and sets start to 2; the
// second finds none, pushes "b" and ends.
std::vector<std::u16string> Words(const std::u16string& text) {
  std::vector<std::u16string> words;
  std::size_t start = 0;
  // start may equal the size: after a bar at the very end one more pass runs and pushes an empty
  // token.
  while (start <= text.size()) {
    const std::size_t end = text.find(u'|', start);
    // With no further bar the count is npos, which substr takes as everything up to the end.
    words.push_back(text.substr(start, end == std::u16string::npos ? end : end - start));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  return words;
}

// The three required keys and a program, with no '|' at the end: a case that adds a parameter puts
// the bar in front of it. A key already given here cannot be set again that way, since a repeated
// key is refused.
const std::u16string kAdd =
    u"advfirewall|firewall|add|rule|name=Vantorel-tool.exe-c179|dir=out|action=block|"
    u"program=c:\\apps\\tool.exe";

TEST(ApplyNetsh, AddTakesNetshsDefaults) {
  Store store;
  const NetshOutcome outcome = ApplyNetsh(Words(kAdd), store);
  EXPECT_TRUE(outcome.understood);
  EXPECT_EQ(outcome.exit_code, 0u);
  ASSERT_EQ(store.rules.size(), 1u);
  const FirewallRuleSeen& r = store.rules[0].seen;
  EXPECT_EQ(r.name, u"Vantorel-tool.exe-c179");
  EXPECT_EQ(r.application, u"c:\\apps\\tool.exe");
  EXPECT_EQ((r.direction), kRuleDirectionOut);
  EXPECT_EQ((r.action), kRuleActionBlock);
  EXPECT_TRUE(r.enabled);
  EXPECT_EQ(r.profiles, kRuleProfilesAll);
  EXPECT_EQ(r.protocol, kRuleProtocolAny);
  EXPECT_EQ((r.local_addresses + u"|" + r.remote_addresses), u"*|*");
  // With the protocol left at any, both port lists and the ICMP types are empty, so the joined
  // text is just its two bars. They turn into "*" only under a protocol that has them, as the TCP
  // and ICMPv4 cases below show.
  EXPECT_EQ((r.local_ports + u"|" + r.remote_ports + u"|" + r.icmp_types), u"||");
  EXPECT_EQ(r.interface_types, u"All");
  EXPECT_TRUE(r.service.empty());
  // A new Store starts with next_id 1, so the first rule takes 1 and leaves 2 for the next.
  EXPECT_EQ(store.rules[0].id, 1u);
  EXPECT_EQ(store.next_id, 2u);
}

// One parameter or pair a row, added to kAdd, with a predicate on the rule that results. The
// predicates capture nothing, which lets them convert to the plain function pointer. The profile
// row expects a bit mask: private is 2 and public is 4, together 6.
TEST(ApplyNetsh, AddWithEachParameter) {
  const struct {
    const char* name;
    std::u16string extra;
    bool (*holds)(const StoredRule&);
  } cases[] = {
      {"enable=no", u"enable=no", [](const StoredRule& r) { return !r.seen.enabled; }},
      {"profile=private,public", u"profile=private,public",
       [](const StoredRule& r) { return r.seen.profiles == 0x6; }},
      {"remoteip", u"remoteip=10.0.0.0/8",
       [](const StoredRule& r) { return r.seen.remote_addresses == u"10.0.0.0/8"; }},
      {"tcp with a remote port", u"protocol=TCP|remoteport=443",
       [](const StoredRule& r) {
         // Only the remote port is given; the local one must come out as "*".
         return r.seen.protocol == 6 && r.seen.remote_ports == u"443" && r.seen.local_ports == u"*";
       }},
      {"icmpv4", u"protocol=icmpv4",
       [](const StoredRule& r) { return r.seen.protocol == 1 && r.seen.icmp_types == u"*"; }},
      {"interfacetype=ras", u"interfacetype=ras",
       [](const StoredRule& r) { return r.seen.interface_types == u"RemoteAccess"; }},
      {"service=any", u"service=any", [](const StoredRule& r) { return r.seen.service == u"*"; }},
      {"security=authenc", u"security=authenc",
       [](const StoredRule& r) { return r.seen.secure_flags == 4; }},
      {"description", u"description=a b", [](const StoredRule& r) { return r.description == u"a b"; }},
  };
  for (const auto& c : cases) {
    Store store;
    const NetshOutcome outcome = ApplyNetsh(Words(kAdd + u"|" + c.extra), store);
    EXPECT_EQ(outcome.exit_code, 0u) << c.name;
    // Ends the test when the count is off, as the next check reads rules[0].
    ASSERT_EQ(store.rules.size(), 1u) << c.name;
    EXPECT_TRUE(c.holds(store.rules[0])) << c.name;
  }
}

// Both kinds of failure give exit code 1; understood tells them apart. It is false for a text the
// model does not read, and true in the last row, where the command is well formed but netsh itself
// turns it down.
TEST(ApplyNetsh, TextsItCannotReadOrNetshRefuses) {
  const struct {
    const char* name;
    std::u16string text;
    bool understood;
  } cases[] = {
      {"not a rule command", u"advfirewall|show|currentprofile", false},
      {"a misspelt key", kAdd + u"|progam=x", false},
      {"a token without =", kAdd + u"|block", false},
      {"a key twice", kAdd + u"|dir=in", false},
      {"no action", u"advfirewall|firewall|add|rule|name=x|dir=out", false},
      {"dir=both", u"advfirewall|firewall|add|rule|name=x|dir=both|action=block", false},
      {"set rule", u"advfirewall|firewall|set|rule|name=x|new|enable=no", false},
      {"delete by a key not modelled", u"advfirewall|firewall|delete|rule|name=x|protocol=tcp",
       false},
      {"a port without TCP or UDP", kAdd + u"|remoteport=80", true},
  };
  for (const auto& c : cases) {
    Store store;
    const NetshOutcome outcome = ApplyNetsh(Words(c.text), store);
    EXPECT_EQ(outcome.understood, c.understood) << c.name;
    EXPECT_EQ(outcome.exit_code, 1u) << c.name;
    // The store was new, so no rules and generation 0 show that the failed command altered
    // nothing.
    EXPECT_TRUE(store.rules.empty()) << c.name;
    EXPECT_EQ(store.generation, 0u) << c.name;
  }
}

// A rule goes only when it matches every filter given. In the row with Vantorel-b and a.exe, each
// filter matches some rule but no rule matches both, so all three stay and the exit code is 1.
TEST(ApplyNetsh, DeleteMatchesNameAndProgram) {
  const std::u16string delete_rule = u"advfirewall|firewall|delete|rule|";
  const struct {
    const char* name;
    std::u16string filter;
    std::uint32_t exit_code;
    std::vector<std::u16string> left;  // names of the rules left, in order
  } cases[] = {
      {"name and program", u"name=Vantorel-a|program=c:\\a.exe", 0, {u"Vantorel-a", u"Vantorel-b"}},
      {"name in other case", u"name=vantorel-A|program=C:\\A.EXE", 0,
       {u"Vantorel-a", u"Vantorel-b"}},
      {"name only: both of that name", u"name=Vantorel-a", 0, {u"Vantorel-b"}},
      {"the name for another program", u"name=Vantorel-b|program=c:\\a.exe", 1,
       {u"Vantorel-a", u"Vantorel-a", u"Vantorel-b"}},
      {"no such name", u"name=Vantorel-c", 1, {u"Vantorel-a", u"Vantorel-a", u"Vantorel-b"}},
      {"all outbound", u"name=all|dir=out", 0, {u"Vantorel-a"}},
  };
  for (const auto& c : cases) {
    Store store;
    // Seeded anew for each row, since a delete alters the store. Two rules share a name but differ
    // in direction and program: "all outbound" therefore leaves just the second, inbound one.
    for (const char16_t* rule :
         {u"name=Vantorel-a|dir=out|action=block|program=c:\\a.exe",
          u"name=Vantorel-a|dir=in|action=block|program=c:\\other.exe",
          u"name=Vantorel-b|dir=out|action=block|program=c:\\b.exe"}) {
      const std::u16string add = std::u16string(u"advfirewall|firewall|add|rule|") + rule;
      ASSERT_EQ(ApplyNetsh(Words(add), store).exit_code, 0u);
    }
    const NetshOutcome outcome = ApplyNetsh(Words(delete_rule + c.filter), store);
    EXPECT_TRUE(outcome.understood) << c.name;
    EXPECT_EQ(outcome.exit_code, c.exit_code) << c.name;
    if (c.exit_code == 1) {
      EXPECT_EQ(outcome.message, u"No rules match the specified criteria.") << c.name;
    }
    std::vector<std::u16string> left;
    for (const StoredRule& rule : store.rules) left.push_back(rule.seen.name);
    EXPECT_EQ(left, c.left) << c.name;
  }
}

}  // namespace
