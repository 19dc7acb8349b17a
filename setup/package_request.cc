#include "setup/package_request.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr char16_t kSeparator = u'|';
constexpr std::size_t kParts = 4;
constexpr std::uint32_t kLargestField = 0xFFFF;
constexpr std::uint32_t kDecimal = 10;
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr unsigned kNibble = 4;
constexpr unsigned kLowNibble = 0xF;

std::vector<std::u16string_view> Split(std::u16string_view data, char16_t separator) {
  std::vector<std::u16string_view> parts;
  for (;;) {
    const std::size_t at = data.find(separator);
    parts.push_back(data.substr(0, at));
    if (at == std::u16string_view::npos) return parts;
    data.remove_prefix(at + 1);
  }
}

std::optional<PackageVersion> ParseVersion(std::u16string_view text) {
  const std::vector<std::u16string_view> fields = Split(text, u'.');
  if (fields.size() != PackageVersion().size()) return std::nullopt;
  PackageVersion version{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (const char16_t digit : fields[i]) {
      if (digit < u'0' || digit > u'9') return std::nullopt;
      value = value * kDecimal + static_cast<std::uint32_t>(digit - u'0');
      if (value > kLargestField) return std::nullopt;
    }
    version[i] = static_cast<std::uint16_t>(value);
  }
  return version;
}

bool IsAbsolute(std::u16string_view path) {
  const bool drive = path.size() >= 3 && path[1] == u':' && path[2] == u'\\' &&
                     ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  const bool share = path.size() > 2 && path.substr(0, 2) == u"\\\\";
  return drive || share;
}

constexpr char32_t kHighFirst = 0xD800;
constexpr char32_t kLowFirst = 0xDC00;
constexpr char32_t kLowLast = 0xDFFF;
constexpr char32_t kSurrogateBits = 10;
constexpr char32_t kSurrogateBase = 0x10000;
constexpr char32_t kLowMask = 0x3FF;

bool IsHighSurrogate(char32_t c) { return c >= kHighFirst && c < kLowFirst; }
bool IsLowSurrogate(char32_t c) { return c >= kLowFirst && c <= kLowLast; }

bool IsKept(char32_t c) {
  return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
         c == U'-' || c == U'.' || c == U'_' || c == U'~' || c == U'/' || c == U':';
}

// UTF-8: the first code point that needs 2, 3 and 4 bytes; the lead bytes'
// marks; each following byte carries 6 bits under its mark.
constexpr std::array<char32_t, 3> kNeedsMore = {0x80, 0x800, 0x10000};
constexpr std::array<char32_t, 4> kLead = {0x00, 0xC0, 0xE0, 0xF0};
constexpr char32_t kFollow = 0x80;
constexpr char32_t kLowSix = 0x3F;
constexpr unsigned kBitsPerFollow = 6;

// Appends the code point's UTF-8 bytes, each as %XX.
void AppendEncoded(std::u16string& uri, char32_t c) {
  std::size_t following = 0;
  while (following < kNeedsMore.size() && c >= kNeedsMore[following]) ++following;
  std::vector<char32_t> bytes{kLead[following] | (c >> (kBitsPerFollow * following))};
  for (std::size_t i = following; i-- > 0;) {
    bytes.push_back(kFollow | ((c >> (kBitsPerFollow * i)) & kLowSix));
  }
  for (const char32_t byte : bytes) {
    uri += u'%';
    uri += static_cast<char16_t>(kHexDigits[(byte >> kNibble) & kLowNibble]);
    uri += static_cast<char16_t>(kHexDigits[byte & kLowNibble]);
  }
}

}  // namespace

std::optional<PackageRequest> ParsePackageRequest(std::u16string_view data) {
  const std::vector<std::u16string_view> parts = Split(data, kSeparator);
  if (parts.size() != kParts || parts[0].empty()) return std::nullopt;
  const std::optional<PackageVersion> version = ParseVersion(parts[1]);
  if (!version || !IsAbsolute(parts[2]) || !IsAbsolute(parts[3])) return std::nullopt;
  return PackageRequest{std::u16string(parts[0]), *version, std::u16string(parts[2]),
                        std::u16string(parts[3])};
}

std::u16string FileUri(std::u16string_view path) {
  // A share (\\server\share) keeps its server as the URI's authority.
  std::u16string uri = path.substr(0, 2) == u"\\\\" ? u"file:" : u"file:///";
  for (std::size_t i = 0; i < path.size(); ++i) {
    char32_t c = path[i] == u'\\' ? U'/' : path[i];
    if (IsHighSurrogate(c) && i + 1 < path.size() && IsLowSurrogate(path[i + 1])) {
      c = kSurrogateBase + ((c & kLowMask) << kSurrogateBits) + (path[i + 1] & kLowMask);
      ++i;
    }
    if (IsKept(c)) {
      uri += static_cast<char16_t>(c);
    } else {
      AppendEncoded(uri, c);
    }
  }
  return uri;
}

std::u16string VersionText(const PackageVersion& version) {
  std::u16string text;
  for (std::size_t i = 0; i < version.size(); ++i) {
    if (i > 0) text += u'.';
    std::u16string digits;
    std::uint32_t value = version[i];
    do {
      digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % kDecimal));
      value /= kDecimal;
    } while (value != 0);
    text += digits;
  }
  return text;
}
