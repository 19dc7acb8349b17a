#include "rules/netsh_arguments.h"

namespace {

std::string Join(std::string_view head, std::string_view rule_name,
                 std::string_view middle, std::string_view path) {
  std::string text;
  text.reserve(head.size() + rule_name.size() + middle.size() + path.size() + 1);
  text.append(head).append(rule_name).append(middle).append(path).append(1, '"');
  return text;
}

}  // namespace

std::string BlockArguments(std::string_view rule_name, std::string_view path) {
  return Join("advfirewall firewall add rule name=\"", rule_name,
              "\" dir=out action=block program=\"", path);
}

std::string UnblockArguments(std::string_view rule_name, std::string_view path) {
  return Join("advfirewall firewall delete rule name=\"", rule_name,
              "\" program=\"", path);
}
