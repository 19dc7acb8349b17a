/*
 * Sorts a selection of paths into programs to act on and refused items with a reason. Each new
 * path is judged by its attributes and then its header bytes, and a readable shortcut is judged
 * again by its target. Two sets drop repeats: one holds lower-cased item paths, the other program
 * keys, so a program reached both directly and through a shortcut is listed once.
 */
#include "explorer/resolve_items.h"

#include <set>

#include "driver/lower_case.h"
#include "firewall/canonical_path.h"
#include "platform/shell_platform.h"

namespace {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kNewHeaderField = 0x3C;  // e_lfanew
constexpr std::uint8_t kNtSignature[] = {'P', 'E', 0, 0};

bool EndsWith(const std::u16string& text, std::u16string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A drive letter and "\", or a UNC path.
bool IsAbsolute(const std::u16string& path) {
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return true;
  // Setting bit 0x20 lower-cases an ASCII letter, so 'C' (0x43) becomes 'c' (0x63) and one range
  // test covers both cases.
  const char16_t drive = path.empty() ? u'\0' : static_cast<char16_t>(path[0] | 0x20);
  return path.size() >= 3 && drive >= u'a' && drive <= u'z' && path[1] == u':' && path[2] == u'\\';
}

bool IsShortcut(const std::u16string& lower_path) { return EndsWith(lower_path, u".lnk"); }

}  // namespace

std::optional<PathEnd> RefusalOfFile(const ItemPlatform& items, const std::u16string& path) {
  std::uint32_t error = 0;
  const std::uint32_t attributes = items.GetFileAttributesW(path.c_str(), &error);
  if (attributes == kInvalidFileAttributes) {
    const bool missing = error == kErrorFileNotFound || error == kErrorPathNotFound;
    return missing ? PathEnd::kRefusedMissing : PathEnd::kRefusedUnreadable;
  }
  // Tested before any read, so a folder named like a program is reported as a folder, not as a
  // failed read.
  if ((attributes & kFileAttributeDirectory) != 0) return PathEnd::kRefusedFolder;

  std::uint8_t header[kDosHeaderSize] = {};
  std::uint32_t read = 0;
  if (items.ReadFile(path.c_str(), 0, header, kDosHeaderSize, &read) != kErrorSuccess) {
    return PathEnd::kRefusedUnreadable;
  }
  const std::optional<std::uint32_t> offset = NtHeaderOffset(header, read);
  if (!offset) return PathEnd::kRefusedNotProgram;
  std::uint8_t signature[sizeof kNtSignature] = {};
  if (items.ReadFile(path.c_str(), *offset, signature, sizeof signature, &read) != kErrorSuccess) {
    return PathEnd::kRefusedUnreadable;
  }
  for (std::size_t i = 0; i < sizeof signature; ++i) {
    // A short read that succeeds, as when the offset leaves fewer than four bytes, means no
    // program rather than an unreadable file.
    if (read != sizeof signature || signature[i] != kNtSignature[i]) {
      return PathEnd::kRefusedNotProgram;
    }
  }
  return std::nullopt;
}

std::optional<std::uint32_t> NtHeaderOffset(const std::uint8_t* header, std::size_t size) {
  if (size < kDosHeaderSize || header[0] != 'M' || header[1] != 'Z') return std::nullopt;
  // Little-endian, as every field of the image.
  constexpr unsigned kByteBits = 8;
  std::uint32_t offset = 0;
  // Runs from the highest byte down: 04 03 02 81 at 0x3C gives 0x81020304. The last byte read is
  // index 63, within the size checked above.
  for (std::size_t i = sizeof offset; i-- > 0;) {
    offset = offset << kByteBits | header[kNewHeaderField + i];
  }
  return offset;
}

ResolvedItems ResolveItems(const Platform& platform, const ItemPlatform& items,
                           const std::vector<std::u16string>& paths,
                           const std::function<void()>& before_each) {
  ResolvedItems resolved;
  std::set<std::u16string> items_seen;
  std::set<std::u16string> programs_seen;
  for (const std::u16string& path : paths) {
    if (before_each) before_each();
    const std::u16string lower = LowerWide(platform, path);
    if (!items_seen.insert(lower).second) continue;
    std::optional<PathEnd> refusal = RefusalOfFile(items, path);
    std::u16string program = path;
    // A shortcut file is a shortcut whatever its header; only one that can
    // be read is looked into.
    if (IsShortcut(lower) && refusal != PathEnd::kRefusedMissing &&
        refusal != PathEnd::kRefusedFolder && refusal != PathEnd::kRefusedUnreadable) {
      std::u16string target;
      // Replaces the verdict on the shortcut's own bytes; only a target that passes every test
      // clears it.
      refusal = PathEnd::kRefusedShortcut;
      if (items.IShellLinkW_GetPath(path.c_str(), &target) >= 0 && IsAbsolute(target)) {
        // Links are followed one level only, so a chain or loop of shortcuts cannot recur.
        const bool to_shortcut = IsShortcut(LowerWide(platform, target));
        if (!to_shortcut && !RefusalOfFile(items, target)) refusal = std::nullopt;
        program = std::move(target);
      }
    }
    if (refusal) {
      PathOutcome outcome;
      outcome.path = path;
      outcome.end = *refusal;
      resolved.refused.push_back(std::move(outcome));
    } else if (programs_seen.insert(ProgramKey(platform, program)).second) {
      resolved.programs.push_back(std::move(program));
    }
  }
  return resolved;
}
