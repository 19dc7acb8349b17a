/*
 * Finds a string in a block by stepping over the length-prefixed strings before it. Each read is
 * preceded by a check of the bytes left, which keeps offset at or below size, so size - offset
 * cannot wrap.
 */
#include "texts/string_block.h"

namespace {

constexpr std::size_t kUnitBytes = 2;
constexpr unsigned kBitsPerByte = 8;

char16_t UnitAt(const unsigned char* bytes, std::size_t offset) {
  return static_cast<char16_t>(bytes[offset] | (bytes[offset + 1] << kBitsPerByte));
}

}  // namespace

// Block numbers start at 1: ID 100 is in block 100 / 16 + 1 = 7, at index 4.
std::uint32_t StringBlockOf(std::uint32_t id) { return id / kStringsPerBlock + 1; }

std::size_t StringIndexOf(std::uint32_t id) { return id % kStringsPerBlock; }

// A size, then an index: the header's order.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::u16string StringInBlock(const unsigned char* bytes, std::size_t size, std::size_t index) {
  if (bytes == nullptr || index >= kStringsPerBlock) return std::u16string();
  std::size_t offset = 0;
  for (std::size_t n = 0;; ++n) {
    if (size - offset < kUnitBytes) return std::u16string();
    const std::size_t length = UnitAt(bytes, offset);
    offset += kUnitBytes;
    // Half a unit does not count: 3 bytes left hold 3 / 2 = 1 unit, so a length of 3 fails.
    if ((size - offset) / kUnitBytes < length) return std::u16string();
    if (n == index) {
      std::u16string text(length, u'\0');
      for (std::size_t unit = 0; unit < length; ++unit) {
        text[unit] = UnitAt(bytes, offset + unit * kUnitBytes);
      }
      return text;
    }
    offset += length * kUnitBytes;
  }
}
