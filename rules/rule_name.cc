#include "rules/rule_name.h"

#include "digest/md5.h"

std::string_view FileNamePart(std::string_view path) {
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/' && path[start - 1] != ':') {
    --start;
  }
  return path.substr(start);
}

std::string RuleNameFor(std::string_view path) {
  static constexpr std::string_view kPrefix = "Vantorel-";
  const std::string_view file = FileNamePart(path);
  std::string name;
  name.reserve(kPrefix.size() + file.size() + 1 + 2 * kMd5DigestBytes);
  char digest[2 * kMd5DigestBytes];
  WriteDigestHex(Md5OfBytes(path), digest);
  name.append(kPrefix).append(file).append(1, '-').append(digest, sizeof digest);
  return name;
}
