#include "tests/firewall/netsh_firewall.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

// Folds A to Z and the Latin-1 capitals by adding 0x20: 0xC9 (É) becomes 0xE9 (é). 0xD7 is the
// multiplication sign, and adding 0x20 would make it equal to the division sign. Letters beyond
// Latin-1 stay as they are, so their case still counts.
char16_t Fold(char16_t unit) {
  if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)) {
    return static_cast<char16_t>(unit + 0x20);
  }
  return unit;
}

std::u16string Folded(std::u16string_view text) {
  std::u16string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), Fold);
  return folded;
}

NetshOutcome NotUnderstood(const std::u16string& why) { return NetshOutcome{false, 1, why}; }

NetshOutcome Refused(const std::u16string& why) { return NetshOutcome{true, 1, why}; }

// key=value tokens, keys folded; false on a token without '=' or a key
// given twice.
bool Pairs(const std::vector<std::u16string>& arguments, std::size_t first,
           std::map<std::u16string, std::u16string>* pairs, std::u16string* bad) {
  for (std::size_t n = first; n < arguments.size(); ++n) {
    // Splits at the first '=', so a value may contain more of them: description=a=b gives the
    // value a=b. An empty value is accepted, an empty key is not.
    const std::size_t equals = arguments[n].find(u'=');
    if (equals == std::u16string::npos || equals == 0) {
      *bad = arguments[n];
      return false;
    }
    const std::u16string key = Folded(arguments[n].substr(0, equals));
    // emplace leaves an existing entry alone and reports it. As the keys are folded, Name=x and
    // NAME=y count as the same key given twice.
    if (!pairs->emplace(key, arguments[n].substr(equals + 1)).second) {
      *bad = arguments[n];
      return false;
    }
  }
  return true;
}

bool Keyword(const std::u16string& value, std::u16string_view keyword) {
  return SameWithoutCase(value, keyword);
}

// profile=public|private|domain|any[,...] as NET_FW_PROFILE2_* bits.
bool ProfileBits(const std::u16string& value, std::int32_t* bits) {
  *bits = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = value.find(u',', start);
    // One round for each part between commas. "private,public" gives 0x2 | 0x4 = 0x6. An empty
    // part, as after the comma in "public,", matches no keyword and makes the whole value fail.
    const std::u16string part = value.substr(start, end == std::u16string::npos ? end : end - start);
    if (Keyword(part, u"any")) {
      *bits = kRuleProfilesAll;
    } else if (Keyword(part, u"domain")) {
      *bits |= 0x1;
    } else if (Keyword(part, u"private")) {
      *bits |= 0x2;
    } else if (Keyword(part, u"public")) {
      *bits |= 0x4;
    } else {
      return false;
    }
    if (end == std::u16string::npos) return true;
    start = end + 1;
  }
}

bool ProtocolNumber(const std::u16string& value, std::int32_t* protocol, std::u16string* icmp) {
  if (Keyword(value, u"any")) {
    *protocol = kRuleProtocolAny;
  } else if (Keyword(value, u"tcp")) {
    *protocol = kRuleProtocolTcp;
  } else if (Keyword(value, u"udp")) {
    *protocol = kRuleProtocolUdp;
  } else if (Keyword(value, u"icmpv4")) {
    *protocol = 1;
    *icmp = u"*";
  } else if (Keyword(value, u"icmpv6")) {
    *protocol = 58;
    *icmp = u"*";
  } else {
    // At most three digits, so the number cannot pass 999 and cannot overflow before the check
    // against 255. A sign, a blank or any other character is refused.
    if (value.empty() || value.size() > 3) return false;
    int number = 0;
    for (const char16_t unit : value) {
      if (unit < u'0' || unit > u'9') return false;
      number = number * 10 + (unit - u'0');
    }
    if (number > 255) return false;
    *protocol = number;
  }
  return true;
}

NetshOutcome AddRule(const std::map<std::u16string, std::u16string>& pairs, Store& store) {
  static const char16_t* const kKeys[] = {
      u"name", u"dir", u"action", u"program", u"service", u"description", u"enable",
      u"profile", u"localip", u"remoteip", u"localport", u"remoteport", u"protocol",
      u"interfacetype", u"rmtcomputergrp", u"rmtusrgrp", u"edge", u"security"};
  for (const auto& [key, value] : pairs) {
    // The keys were folded by Pairs, so comparing them exactly with the lower-case list is enough.
    // An unknown key ends the command instead of being ignored, since the rule would then differ
    // from the one asked for.
    if (std::none_of(std::begin(kKeys), std::end(kKeys),
                     [&key](const char16_t* known) { return key == known; })) {
      return NotUnderstood(u"add rule: unknown parameter " + key);
    }
  }
  // value throws for a key that is missing, so each use of it has to follow a check with given.
  // For name, dir and action the check below covers the rest of the function.
  const auto given = [&pairs](const char16_t* key) { return pairs.count(key) != 0; };
  const auto value = [&pairs](const char16_t* key) { return pairs.at(key); };
  if (!given(u"name") || !given(u"dir") || !given(u"action")) {
    return NotUnderstood(u"add rule: name, dir and action are required");
  }
  // Whatever the command does not give keeps the value that StoredRule starts with.
  StoredRule rule;
  FirewallRuleSeen& r = rule.seen;
  r.name = value(u"name");
  // DeleteRule takes name=all to mean every rule, so a rule called that could not be deleted by
  // its name alone.
  if (r.name.empty() || Keyword(r.name, u"all")) return Refused(u"add rule: a name of its own");
  if (Keyword(value(u"dir"), u"in")) {
    r.direction = kRuleDirectionIn;
  } else if (Keyword(value(u"dir"), u"out")) {
    r.direction = kRuleDirectionOut;
  } else {
    return NotUnderstood(u"add rule: dir=" + value(u"dir"));
  }
  if (Keyword(value(u"action"), u"block")) {
    r.action = kRuleActionBlock;
  } else if (Keyword(value(u"action"), u"allow")) {
    r.action = kRuleActionAllow;
  } else {
    return NotUnderstood(u"add rule: action=" + value(u"action"));
  }
  if (given(u"program")) r.application = value(u"program");
  if (given(u"service")) {
    r.service = Keyword(value(u"service"), u"any") ? u"*" : value(u"service");
  }
  if (given(u"description")) rule.description = value(u"description");
  if (given(u"enable")) {
    if (!Keyword(value(u"enable"), u"yes") && !Keyword(value(u"enable"), u"no")) {
      return NotUnderstood(u"add rule: enable=" + value(u"enable"));
    }
    r.enabled = Keyword(value(u"enable"), u"yes");
  }
  if (given(u"profile") && !ProfileBits(value(u"profile"), &r.profiles)) {
    return NotUnderstood(u"add rule: profile=" + value(u"profile"));
  }
  for (const auto& [key, into] : {std::make_pair(u"localip", &r.local_addresses),
                                  std::make_pair(u"remoteip", &r.remote_addresses)}) {
    // "any" is treated like an address that was not given: the starting value stays.
    if (given(key) && !Keyword(value(key), u"any")) *into = value(key);
  }
  if (given(u"protocol") && !ProtocolNumber(value(u"protocol"), &r.protocol, &r.icmp_types)) {
    return NotUnderstood(u"add rule: protocol=" + value(u"protocol"));
  }
  // Has to come after the protocol was parsed, as it decides whether ports are allowed at all.
  const bool ports = r.protocol == kRuleProtocolTcp || r.protocol == kRuleProtocolUdp;
  for (const auto& [key, into] : {std::make_pair(u"localport", &r.local_ports),
                                  std::make_pair(u"remoteport", &r.remote_ports)}) {
    // A TCP or UDP rule starts with every port on both sides: protocol=tcp localport=80 gives the
    // local ports 80 and the remote ports *. For other protocols "any" is let through without
    // effect, and a real port is refused.
    if (ports) *into = u"*";
    if (given(key) && !Keyword(value(key), u"any")) {
      if (!ports) return Refused(u"A port is given only for TCP or UDP.");
      *into = value(key);
    }
  }
  if (given(u"interfacetype")) {
    const std::u16string& type = value(u"interfacetype");
    if (Keyword(type, u"any")) {
      r.interface_types = u"All";
    } else if (Keyword(type, u"wireless")) {
      r.interface_types = u"Wireless";
    } else if (Keyword(type, u"lan")) {
      r.interface_types = u"Lan";
    } else if (Keyword(type, u"ras")) {
      r.interface_types = u"RemoteAccess";
    } else {
      return NotUnderstood(u"add rule: interfacetype=" + type);
    }
  }
  if (given(u"rmtcomputergrp")) r.remote_machine_authorized = value(u"rmtcomputergrp");
  if (given(u"rmtusrgrp")) r.remote_user_authorized = value(u"rmtusrgrp");
  if (given(u"edge")) {
    if (!Keyword(value(u"edge"), u"yes") && !Keyword(value(u"edge"), u"no")) {
      return NotUnderstood(u"add rule: edge=" + value(u"edge"));
    }
    rule.edge_traversal = Keyword(value(u"edge"), u"yes");
  }
  if (given(u"security")) {
    static const std::pair<const char16_t*, std::int32_t> kSecurity[] = {
        {u"notrequired", 0}, {u"authnoencap", 1}, {u"authenticate", 2},
        {u"authdynenc", 3},  {u"authenc", 4}};
    const auto found = std::find_if(std::begin(kSecurity), std::end(kSecurity),
                                    [&](const auto& known) { return Keyword(value(u"security"), known.first); });
    if (found == std::end(kSecurity)) return NotUnderstood(u"add rule: security=" + value(u"security"));
    r.secure_flags = found->second;
  }
  // Reached only when every parameter has been accepted, so a rejected command uses up no id.
  rule.id = store.next_id++;
  store.rules.push_back(std::move(rule));
  ++store.generation;
  return NetshOutcome{true, 0, u"Ok."};
}

NetshOutcome DeleteRule(const std::map<std::u16string, std::u16string>& pairs, Store& store) {
  for (const auto& [key, value] : pairs) {
    // A filter that is not modelled must not be skipped: without it, more rules would match and be
    // deleted than the command asked for.
    if (key != u"name" && key != u"dir" && key != u"program") {
      return NotUnderstood(u"delete rule: the stand-in does not model " + key + u"=");
    }
  }
  if (pairs.count(u"name") == 0) return NotUnderstood(u"delete rule: name is required");
  const std::u16string& name = pairs.at(u"name");
  // 0 stands for no dir given, and rules of both directions then match.
  std::int32_t direction = 0;
  if (pairs.count(u"dir") != 0) {
    if (Keyword(pairs.at(u"dir"), u"in")) {
      direction = kRuleDirectionIn;
    } else if (Keyword(pairs.at(u"dir"), u"out")) {
      direction = kRuleDirectionOut;
    } else {
      return NotUnderstood(u"delete rule: dir=" + pairs.at(u"dir"));
    }
  }
  // The conditions are joined, so each parameter given narrows the choice. name=all matches any
  // name but still respects dir and program.
  const auto matches = [&](const StoredRule& rule) {
    const FirewallRuleSeen& r = rule.seen;
    return (Keyword(name, u"all") || SameWithoutCase(r.name, name)) &&
           (direction == 0 || r.direction == direction) &&
           (pairs.count(u"program") == 0 || SameWithoutCase(r.application, pairs.at(u"program")));
  };
  // remove_if moves the rules to keep to the front in their old order, which matters because the
  // COM double picks the first rule of a name. With 5 rules and 2 matches, kept points at index 3
  // and the difference to the end is 2.
  const auto kept = std::remove_if(store.rules.begin(), store.rules.end(), matches);
  const auto deleted = static_cast<std::size_t>(store.rules.end() - kept);
  if (deleted == 0) return NetshOutcome{true, 1, u"No rules match the specified criteria."};
  store.rules.erase(kept, store.rules.end());
  ++store.generation;
  // to_string gives plain ASCII digits, so widening char by char yields the right UTF-16 text.
  const std::string count = std::to_string(deleted);
  return NetshOutcome{true, 0,
                      u"Deleted " + std::u16string(count.begin(), count.end()) + u" rule(s).\nOk."};
}

}  // namespace

bool SameWithoutCase(std::u16string_view a, std::u16string_view b) {
  // The lengths are compared first, because std::equal with three iterators would read past the
  // end of a shorter b.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return Fold(x) == Fold(y); });
}

NetshOutcome ApplyNetsh(const std::vector<std::u16string>& arguments, Store& store) {
  // The arguments start after the program's own name, as in: advfirewall firewall add rule name=x.
  // The verb at index 2 is looked at only after the pairs have been parsed.
  if (arguments.size() < 4 || !Keyword(arguments[0], u"advfirewall") ||
      !Keyword(arguments[1], u"firewall") || !Keyword(arguments[3], u"rule")) {
    return NotUnderstood(u"not an advfirewall firewall ... rule command");
  }
  std::map<std::u16string, std::u16string> pairs;
  std::u16string bad;
  if (!Pairs(arguments, 4, &pairs, &bad)) return NotUnderstood(u"not key=value once: " + bad);
  // AddRule and DeleteRule work on a copy, so a command that fails halfway leaves the caller's
  // store with its rules, next_id and generation unchanged.
  Store changed = store;
  NetshOutcome outcome;
  if (Keyword(arguments[2], u"add")) {
    outcome = AddRule(pairs, changed);
  } else if (Keyword(arguments[2], u"delete")) {
    outcome = DeleteRule(pairs, changed);
  } else {
    return NotUnderstood(u"neither add nor delete: " + arguments[2]);
  }
  if (outcome.understood && outcome.exit_code == 0) store = std::move(changed);
  return outcome;
}
