/*
 * Checks the name test on whole strings, then the rule test on a matching rule changed in one
 * respect at a time. Names are built around one valid digest, so that a refused name differs from
 * a good one in a known place.
 */
#include "firewall/vantorel_rule.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/firewall_rule_seen.h"

namespace {

// Exactly 32 lower-case hexadecimal digits; the cases that cut or extend it rely on that length.
const std::u16string kDigest = u"ea8c1eefc61e1ca89fbbafdc7ebbc309";

// The separator is looked for 33 units from the end, so a digit short puts the last letter of
// app.exe there and a digit more puts the digest's first digit there; both fail as not being a
// dash. With no file name the text is 42 units, one below the minimum of 43. The case that is not
// hexadecimal drops one digit and adds a g, which keeps the length right so that the digit check
// itself is reached.
TEST(IsVantorelRuleName, OnlyTheNamesVantorelGives) {
  const struct {
    const char* name;
    std::u16string rule;
    bool ours;
  } cases[] = {
      {"as Vantorel names it", u"Vantorel-app.exe-" + kDigest, true},
      {"a file name with dashes", u"Vantorel-my-app-2.exe-" + kDigest, true},
      {"a file name outside ASCII", u"Vantorel-été.exe-" + kDigest, true},
      {"another product's rule", u"Vantorel-Updater", false},
      {"another product's, digest-like", u"Vantorel Updater-app.exe-" + kDigest, false},
      {"no file name", u"Vantorel--" + kDigest, false},
      {"another case of the prefix", u"vantorel-app.exe-" + kDigest, false},
      {"upper-case digits", u"Vantorel-app.exe-EA8C1EEFC61E1CA89FBBAFDC7EBBC309", false},
      {"a digit short", u"Vantorel-app.exe-" + kDigest.substr(1), false},
      {"a digit more", u"Vantorel-app.exe-" + kDigest + u"0", false},
      {"no dash before the digest", u"Vantorel-app.exe_" + kDigest, false},
      {"not hexadecimal", u"Vantorel-app.exe-" + kDigest.substr(1) + u"g", false},
      {"the prefix alone", u"Vantorel-", false},
      {"empty", u"", false},
      // What no file name holds cannot be Vantorel's, nor reach netsh as a name of its.
      {"a quote in the file name", u"Vantorel-x\" name=\"all-" + kDigest, false},
      {"a backslash in the file name", u"Vantorel-a\\b.exe-" + kDigest, false},
      {"a slash in the file name", u"Vantorel-a/b.exe-" + kDigest, false},
      {"a colon in the file name", u"Vantorel-c:b.exe-" + kDigest, false},
      {"a line feed in the file name", u"Vantorel-a\nb.exe-" + kDigest, false},
      {"a tab in the file name", u"Vantorel-a\tb.exe-" + kDigest, false},
      {"a wildcard in the file name", u"Vantorel-a*.exe-" + kDigest, false},
      {"a pipe in the file name", u"Vantorel-a|b.exe-" + kDigest, false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsVantorelRuleName(c.rule), c.ours) << c.name;
}

// Only outbound block rules for one program are Vantorel's, whatever their
// state; another rule of the same name is not.
TEST(IsVantorelRule, AnOutboundBlockRuleOfVantorelsName) {
  FirewallRuleSeen rule;  // netsh's defaults: enabled, every profile, any traffic
  rule.name = u"Vantorel-app.exe-" + kDigest;
  rule.application = u"c:\\apps\\app.exe";
  // The unchanged rule must pass first; otherwise the refusals below could not be put down to the
  // single change each case makes.
  EXPECT_TRUE(IsVantorelRule(rule));
  const struct {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(FirewallRuleSeen&);
    bool ours;
  } cases[] = {
      {"switched off", [](FirewallRuleSeen& r) { r.enabled = false; }, true},
      {"limited to the public profile", [](FirewallRuleSeen& r) { r.profiles = 4; }, true},
      {"inbound", [](FirewallRuleSeen& r) { r.direction = kRuleDirectionIn; }, false},
      {"allowing", [](FirewallRuleSeen& r) { r.action = kRuleActionAllow; }, false},
      {"for every program", [](FirewallRuleSeen& r) { r.application.clear(); }, false},
      {"another product's name", [](FirewallRuleSeen& r) { r.name = u"Vantorel-Updater"; }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one change from carrying over into the next.
    FirewallRuleSeen changed = rule;
    c.change(changed);
    EXPECT_EQ(IsVantorelRule(changed), c.ours) << c.name;
  }
}

}  // namespace
