#include "firewall/canonical_path.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "driver/lower_case.h"

namespace {

constexpr std::u16string_view kVerbatim = u"\\\\?\\";  // \\?\ : passed on as it is
constexpr std::u16string_view kDevice = u"\\\\.\\";    // \\.\ : made canonical
constexpr std::u16string_view kUnc = u"UNC\\";

bool IsDriveLetter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

bool StartsDrive(std::u16string_view path) {
  return path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' && path[2] == u'\\';
}

bool StartsWithUnc(std::u16string_view path) {
  constexpr char16_t kLowerBit = 0x20;
  return path.size() >= kUnc.size() && (path[0] | kLowerBit) == u'u' &&
         (path[1] | kLowerBit) == u'n' && (path[2] | kLowerBit) == u'c' && path[3] == u'\\';
}

bool IsInvalidUnit(char16_t unit) {
  constexpr char16_t kFirstPrintable = 0x20;  // below it, the control characters
  return unit < kFirstPrintable || unit == u'"' || unit == u'<' || unit == u'>' || unit == u'|' ||
         unit == u'*' || unit == u'?';
}

bool OnlyDots(std::u16string_view name) {
  return name.find_first_not_of(u'.') == std::u16string_view::npos;
}

// A name as Win32 takes it: the last without its trailing dots and blanks,
// a folder's without one trailing dot (a name of dots only is kept).
std::u16string_view Trimmed(std::u16string_view name, bool last) {
  if (last) {
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.remove_suffix(1);
  } else if (name.back() == u'.' && !OnlyDots(name)) {
    name.remove_suffix(1);
  }
  return name;
}

bool HoldsInvalidUnit(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), IsInvalidUnit);
}

// The names after a root, split at runs of separators, with "." and ".."
// taken out and trailing dots and blanks dropped as Win32 drops them.
std::optional<std::vector<std::u16string_view>> Names(std::u16string_view rest) {
  std::vector<std::u16string_view> names;
  std::size_t at = 0;
  while (at < rest.size()) {
    std::size_t end = rest.find(u'\\', at);
    if (end == std::u16string_view::npos) end = rest.size();
    const std::u16string_view name = rest.substr(at, end - at);
    const bool last = end == rest.size();
    at = end + 1;
    if (name.empty() || name == u".") continue;
    if (name == u"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    const std::u16string_view kept = Trimmed(name, last);
    if (kept.empty()) continue;
    if (HoldsInvalidUnit(kept)) return std::nullopt;
    names.push_back(kept);
  }
  return names;
}

// A path with "\" separators only, made canonical by Win32's rules.
std::optional<std::u16string> Normalized(std::u16string_view path) {
  std::u16string root;
  std::u16string_view rest;
  if (StartsDrive(path)) {
    root = path.substr(0, 3);
    rest = path.substr(3);
  } else if (path.size() > 2 && path[0] == u'\\' && path[1] == u'\\') {
    const std::size_t server_end = path.find(u'\\', 2);
    if (server_end == std::u16string_view::npos || server_end == 2) return std::nullopt;
    const std::size_t share_end = path.find(u'\\', server_end + 1);
    if (share_end == std::u16string_view::npos || share_end == server_end + 1) return std::nullopt;
    const std::u16string_view server = path.substr(2, server_end - 2);
    const std::u16string_view share = path.substr(server_end + 1, share_end - server_end - 1);
    if (HoldsInvalidUnit(server) || HoldsInvalidUnit(share)) return std::nullopt;
    root = u"\\\\" + std::u16string(server) + u"\\" + std::u16string(share) + u"\\";
    rest = path.substr(share_end + 1);
  } else {
    return std::nullopt;
  }
  const std::optional<std::vector<std::u16string_view>> names = Names(rest);
  if (!names || names->empty()) return std::nullopt;
  std::u16string canonical = root;
  for (std::size_t n = 0; n < names->size(); ++n) {
    if (n > 0) canonical += u'\\';
    canonical += (*names)[n];
  }
  // A trailing separator names a folder: kept, so that it stays another path.
  if (!rest.empty() && rest.back() == u'\\') canonical += u'\\';
  return canonical;
}

// The drive or UNC path a device path's rest stands for; nothing for
// another device.
std::optional<std::u16string> DevicePath(std::u16string_view rest) {
  if (StartsDrive(rest)) return std::u16string(rest);
  if (StartsWithUnc(rest)) return u"\\\\" + std::u16string(rest.substr(kUnc.size()));
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> CanonicalPath(std::u16string_view path) {
  if (path.substr(0, kVerbatim.size()) == kVerbatim) {
    const std::u16string_view rest = path.substr(kVerbatim.size());
    const std::optional<std::u16string> plain = DevicePath(rest);
    if (!plain) return std::nullopt;
    if (HoldsInvalidUnit(*plain) || plain->find(u'/') != std::u16string::npos) return std::nullopt;
    // Win32 would read the plain form otherwise than the file system does
    // (a name with a trailing dot, a name ".."): the prefix stays.
    const std::optional<std::u16string> normal = Normalized(*plain);
    if (!normal) return std::nullopt;
    return *normal == *plain ? *normal : std::u16string(path);
  }
  std::u16string separated(path);
  std::replace(separated.begin(), separated.end(), u'/', u'\\');
  const std::u16string_view plain = separated;
  // "//?/" is no verbatim path: Win32 takes it as a device path.
  if (plain.substr(0, kDevice.size()) == kDevice ||
      plain.substr(0, kVerbatim.size()) == kVerbatim) {
    const std::optional<std::u16string> device = DevicePath(plain.substr(kDevice.size()));
    return device ? Normalized(*device) : std::nullopt;
  }
  return Normalized(plain);
}

std::u16string RootOf(std::u16string_view canonical) {
  std::size_t server = 2;  // after "\\"
  if (canonical.substr(0, kVerbatim.size()) == kVerbatim) {
    const std::u16string_view rest = canonical.substr(kVerbatim.size());
    if (StartsDrive(rest)) return std::u16string(canonical.substr(0, kVerbatim.size() + 3));
    server = kVerbatim.size() + kUnc.size();
  } else if (StartsDrive(canonical)) {
    return std::u16string(canonical.substr(0, 3));
  }
  const std::size_t server_end = canonical.find(u'\\', server);
  const std::size_t share_end = server_end == std::u16string_view::npos
                                    ? std::u16string_view::npos
                                    : canonical.find(u'\\', server_end + 1);
  return std::u16string(
      share_end == std::u16string_view::npos ? canonical : canonical.substr(0, share_end + 1));
}

std::u16string VerbatimForm(std::u16string_view canonical) {
  if (canonical.size() < kMaxPath || canonical.substr(0, kVerbatim.size()) == kVerbatim) {
    return std::u16string(canonical);
  }
  if (StartsDrive(canonical)) return std::u16string(kVerbatim) + std::u16string(canonical);
  return std::u16string(kVerbatim) + std::u16string(kUnc) + std::u16string(canonical.substr(2));
}

std::u16string ProgramKey(const Platform& platform, std::u16string_view path) {
  const std::optional<std::u16string> canonical = CanonicalPath(path);
  return LowerWide(platform, canonical ? std::u16string_view(*canonical) : path);
}
