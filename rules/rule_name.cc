#include "rules/rule_name.h"

#include "digest/md5.h"

std::string_view FileNamePart(std::string_view path) {
  const std::size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string RuleNameFor(std::string_view path) {
  static constexpr std::string_view kPrefix = "Vantorel-";
  const std::string_view file = FileNamePart(path);
  const std::string digest = DigestHex(Md5OfBytes(path));
  std::string name;
  name.reserve(kPrefix.size() + file.size() + 1 + digest.size());
  name.append(kPrefix).append(file).append(1, '-').append(digest);
  return name;
}
