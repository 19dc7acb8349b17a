/*
 * Builds the argument texts for adding and deleting a rule by setting a rule name and a path
 * between fixed pieces. The public functions differ only in the pieces and the character type they
 * hand to Join, so the byte and UTF-16 forms of a command cannot drift apart.
 */
#include "rules/netsh_arguments.h"

namespace {

// Quotes are split across the pieces: a head opens the name's, a middle closes it and opens the
// path's, and Join adds the last one.
constexpr std::string_view kBlockHead = "advfirewall firewall add rule name=\"";
constexpr std::string_view kBlockMiddle = "\" dir=out action=block program=\"";
constexpr std::string_view kUnblockHead = "advfirewall firewall delete rule name=\"";
constexpr std::string_view kUnblockMiddle = "\" program=\"";

// head + rule name + middle + path + closing quote; head and middle are ASCII.
template <class Char>
std::basic_string<Char> Join(std::string_view head, std::basic_string_view<Char> rule_name,
                             std::string_view middle, std::basic_string_view<Char> path) {
  std::basic_string<Char> text;
  text.reserve(head.size() + rule_name.size() + middle.size() + path.size() + 1);
  // Appending by iterators widens each ASCII char to Char, so one set of constants serves both
  // character types.
  text.append(head.begin(), head.end()).append(rule_name);
  text.append(middle.begin(), middle.end()).append(path);
  return text.append(1, Char('"'));
}

}  // namespace

std::string BlockArguments(std::string_view rule_name, std::string_view path) {
  return Join(kBlockHead, rule_name, kBlockMiddle, path);
}

std::u16string BlockArguments(std::u16string_view rule_name, std::u16string_view path) {
  return Join(kBlockHead, rule_name, kBlockMiddle, path);
}

std::string UnblockArguments(std::string_view rule_name, std::string_view path) {
  return Join(kUnblockHead, rule_name, kUnblockMiddle, path);
}

std::u16string UnblockArguments(std::u16string_view rule_name, std::u16string_view path) {
  return Join(kUnblockHead, rule_name, kUnblockMiddle, path);
}
