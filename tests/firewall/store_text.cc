/*
 * Turns a Store into lines of tab-separated fields and back. StoreText writes the header and has
 * AppendRule add a line per rule; ParseStore cuts the lines and hands them to ParseHeader and
 * ParseRule. AppendRule, ParseRule and kStoreFields each spell out the field order, so a field
 * added to one must go to the same place in the others. Reading splits on raw separators first and
 * unescapes afterwards, which works because the writer leaves no raw separator inside a field.
 */
#include "tests/firewall/store_text.h"

#include <cstdlib>
#include <string>
#include <type_traits>

// The length of this table is also the number of fields ParseRule demands of a line.
const char* const kStoreFields[26] = {
    "id",         "name",          "description",     "application",
    "service",    "protocol",      "local_ports",     "remote_ports",
    "local_addresses", "remote_addresses", "icmp_types", "direction",
    "interfaces", "interface_types", "enabled",       "grouping",
    "profiles",   "edge_traversal", "action",         "edge_options",
    "package",    "local_user_owner", "local_user_authorized", "remote_user_authorized",
    "remote_machine_authorized", "secure_flags"};

namespace {

constexpr char16_t kTab = u'\t';
constexpr char16_t kListSeparator = 0x1F;
const char16_t kHeader[] = u"vantorel-firewall-store";

// Shared by writer and reader: it decides what AppendEscaped writes as an escape and which escapes
// Unescape accepts. A unit added here must stay below 0x100, as an escape has two hex digits and
// unit >> 4 indexes a table of 16.
bool Escaped(char16_t unit) {
  return unit == u'%' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == kListSeparator;
}

void AppendEscaped(std::u16string& out, std::u16string_view text) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (const char16_t unit : text) {
    if (Escaped(unit)) {
      out += u'%';
      // For '%', 0x25, the high digit is 2 and the low one 5, giving "%25".
      out += static_cast<char16_t>(kDigits[unit >> 4]);
      out += static_cast<char16_t>(kDigits[unit & 15]);
    } else {
      out += unit;
    }
  }
}

// Lower-case digits are refused, because the writer makes upper-case ones only.
int HexDigit(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'A' && unit <= u'F') return unit - u'A' + 10;
  return -1;
}

// On failure *out keeps the part read so far.
bool Unescape(std::u16string_view text, std::u16string* out) {
  out->clear();
  for (std::size_t n = 0; n < text.size(); ++n) {
    if (text[n] != u'%') {
      out->push_back(text[n]);
      continue;
    }
    // n + 2 is the index of the second digit, so it must lie inside the text: "%25" passes with 2
    // < 3, "%2" fails with 2 >= 2.
    if (n + 2 >= text.size()) return false;
    const int high = HexDigit(text[n + 1]);
    const int low = HexDigit(text[n + 2]);
    if (high < 0 || low < 0) return false;
    const auto unit = static_cast<char16_t>(high * 16 + low);
    // "%41" is refused: 'A' is written as itself, so each text has just one escaped form.
    if (!Escaped(unit)) return false;
    out->push_back(unit);
    // Skips the two digits; the loop's own step skips the '%'.
    n += 2;
  }
  return true;
}

std::u16string Number(std::int64_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

bool ParseNumber(std::u16string_view text, std::int64_t* value) {
  // Twenty units hold the longest 64-bit value, -9223372036854775808 with its sign.
  if (text.empty() || text.size() > 20) return false;
  std::string digits;
  for (const char16_t unit : text) {
    // A minus sign passes only as the first unit, while digits is still empty.
    if (!((unit >= u'0' && unit <= u'9') || (unit == u'-' && digits.empty()))) return false;
    digits.push_back(static_cast<char>(unit));
  }
  char* end = nullptr;
  *value = std::strtoll(digits.c_str(), &end, 10);
  // A lone "-" converts nothing, so end stays on the sign and the text is refused.
  return *end == '\0';
}

// Empty parts are kept: n separators give n + 1 parts, and an empty text gives one empty part. The
// parts are views into text and must not outlive it.
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::u16string_view::npos ? end : end - start));
    if (end == std::u16string_view::npos) return parts;
    start = end + 1;
  }
}

void AppendRule(std::u16string& out, const StoredRule& rule) {
  const FirewallRuleSeen& r = rule.seen;
  std::u16string interfaces;
  // Each name is escaped before the join, so a U+001F inside a name becomes "%1F" and only the
  // joining ones stay raw.
  for (std::size_t n = 0; n < r.interfaces.size(); ++n) {
    if (n > 0) interfaces += kListSeparator;
    AppendEscaped(interfaces, r.interfaces[n]);
  }
  const auto text = [&out](std::u16string_view value) {
    AppendEscaped(out, value);
    out += kTab;
  };
  const auto number = [&out](std::int64_t value) {
    out += Number(value);
    out += kTab;
  };
  number(rule.id);
  text(r.name);
  text(rule.description);
  text(r.application);
  text(r.service);
  number(r.protocol);
  text(r.local_ports);
  text(r.remote_ports);
  text(r.local_addresses);
  text(r.remote_addresses);
  text(r.icmp_types);
  number(r.direction);
  // Added as it stands, since the names are escaped already; passing it through text would escape
  // the joining separators as well.
  out += interfaces;
  out += kTab;
  text(r.interface_types);
  number(r.enabled ? 1 : 0);
  text(rule.grouping);
  number(r.profiles);
  number(rule.edge_traversal ? 1 : 0);
  number(r.action);
  number(rule.edge_options);
  text(r.package);
  text(r.local_user_owner);
  text(r.local_user_authorized);
  text(r.remote_user_authorized);
  text(r.remote_machine_authorized);
  // The last field ends with the newline instead of a tab, since a tab here would make a 27th
  // field.
  out += Number(r.secure_flags);
  out += u'\n';
}

bool ParseRule(std::u16string_view line, StoredRule* rule) {
  const std::vector<std::u16string_view> fields = Split(line, kTab);
  // This check comes first because everything below indexes fields without looking at its size.
  if (fields.size() != sizeof kStoreFields / sizeof kStoreFields[0]) return false;
  std::size_t at = 0;
  bool ok = true;
  // Once ok is false, the && chain stops both the reading and the step of at, so the later calls
  // do no parsing and at stays within fields. The result is then only good for being thrown away.
  const auto text = [&](std::u16string* into) { ok = ok && Unescape(fields[at++], into); };
  const auto number = [&](auto* into) {
    std::int64_t value = 0;
    ok = ok && ParseNumber(fields[at++], &value);
    *into = static_cast<std::remove_pointer_t<decltype(into)>>(value);
  };
  const auto flag = [&](bool* into) {
    std::int64_t value = 0;
    ok = ok && ParseNumber(fields[at++], &value) && (value == 0 || value == 1);
    *into = value == 1;
  };
  FirewallRuleSeen& r = rule->seen;
  number(&rule->id);
  text(&r.name);
  text(&rule->description);
  text(&r.application);
  text(&r.service);
  number(&r.protocol);
  text(&r.local_ports);
  text(&r.remote_ports);
  text(&r.local_addresses);
  text(&r.remote_addresses);
  text(&r.icmp_types);
  number(&r.direction);
  r.interfaces.clear();
  // Split would turn an empty field into one empty name, so a rule without interfaces has to be
  // told apart here.
  if (!fields[at].empty()) {
    for (const std::u16string_view name : Split(fields[at], kListSeparator)) {
      std::u16string unescaped;
      ok = ok && Unescape(name, &unescaped);
      r.interfaces.push_back(std::move(unescaped));
    }
  }
  // The interfaces are read without the helpers, so the step to the next field is made by hand.
  ++at;
  text(&r.interface_types);
  flag(&r.enabled);
  text(&rule->grouping);
  number(&r.profiles);
  flag(&rule->edge_traversal);
  number(&r.action);
  number(&rule->edge_options);
  text(&r.package);
  text(&r.local_user_owner);
  text(&r.local_user_authorized);
  text(&r.remote_user_authorized);
  text(&r.remote_machine_authorized);
  number(&r.secure_flags);
  return ok;
}

bool ParseHeader(std::u16string_view line, std::uint64_t* generation, std::uint32_t* next_id) {
  const std::vector<std::u16string_view> fields = Split(line, kTab);
  std::int64_t values[2] = {0, 0};
  // A generation of 0 is a store not changed yet, but the next id must be at least 1. Neither
  // output is written unless the whole line holds.
  if (fields.size() != 3 || fields[0] != kHeader || !ParseNumber(fields[1], &values[0]) ||
      !ParseNumber(fields[2], &values[1]) || values[0] < 0 || values[1] < 1) {
    return false;
  }
  *generation = static_cast<std::uint64_t>(values[0]);
  *next_id = static_cast<std::uint32_t>(values[1]);
  return true;
}

}  // namespace

std::u16string StoreText(const Store& store) {
  std::u16string out = kHeader;
  out += kTab;
  out += Number(static_cast<std::int64_t>(store.generation));
  out += kTab;
  out += Number(store.next_id);
  out += u'\n';
  for (const StoredRule& rule : store.rules) AppendRule(out, rule);
  return out;
}

bool ParseStoreHeader(std::u16string_view line, std::uint64_t* generation) {
  std::uint32_t next_id = 0;
  const std::size_t end = line.find(u'\n');
  // Without a newline, end is npos and the whole text is taken, so this accepts the bare line as
  // well as a longer piece of a store, even one cut inside a rule.
  return ParseHeader(line.substr(0, end), generation, &next_id);
}

bool ParseStore(std::u16string_view text, Store* store) {
  std::size_t end = text.find(u'\n');
  if (end == std::u16string_view::npos ||
      !ParseHeader(text.substr(0, end), &store->generation, &store->next_id)) {
    return false;
  }
  store->rules.clear();
  // end is moved on inside the body, so the step starts after the line just read. After the last
  // newline start equals the size and the loop ends; a header alone gives a store without rules.
  for (std::size_t start = end + 1; start < text.size(); start = end + 1) {
    end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) return false;  // a line cut short
    StoredRule rule;
    if (!ParseRule(text.substr(start, end - start), &rule)) return false;
    store->rules.push_back(std::move(rule));
  }
  return true;
}
