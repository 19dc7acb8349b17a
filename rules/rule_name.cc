/*
 * Derives a rule's name from a path: the file-name part keeps it readable, and the digest of the
 * whole path tells equal file names in different folders apart. The byte and UTF-16 versions share
 * their templates and differ in what is hashed, the bytes as given or the path's UTF-8 form.
 */
#include "rules/rule_name.h"

#include "digest/md5.h"
#include "rules/utf8.h"

namespace {

constexpr std::string_view kPrefix = "Vantorel-";

template <class Char>
std::basic_string_view<Char> FileNamePartOf(std::basic_string_view<Char> path) {
  // Scans backwards and stops just behind a separator: "c:\tools\" stops at once at 9 and gives an
  // empty part.
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != '\\' && path[start - 1] != '/' && path[start - 1] != ':') {
    --start;
  }
  return path.substr(start);
}

// prefix + file-name part + "-" + the digest's 32 hexadecimal digits.
template <class Char>
std::basic_string<Char> Join(std::basic_string_view<Char> file, const Md5Digest& digest) {
  // There is no room for a terminating NUL, so the digits are appended by range, not as a C
  // string.
  char hex[2 * kMd5DigestBytes];
  WriteDigestHex(digest, hex);
  std::basic_string<Char> name;
  name.reserve(kPrefix.size() + file.size() + 1 + sizeof hex);
  name.append(kPrefix.begin(), kPrefix.end()).append(file).append(1, Char('-'));
  return name.append(std::begin(hex), std::end(hex));
}

}  // namespace

// The result is a view into path's own characters and is valid only as long as they are.
std::string_view FileNamePart(std::string_view path) { return FileNamePartOf(path); }

std::u16string_view FileNamePart(std::u16string_view path) { return FileNamePartOf(path); }

std::string RuleNameFor(std::string_view path) {
  return Join(FileNamePart(path), Md5OfBytes(path));
}

std::u16string RuleNameForUtf16(std::u16string_view path) {
  return Join(FileNamePart(path), Md5OfBytes(Utf8Of(path)));
}
