// One block of a module's string table as Windows stores it (RT_STRING).
#ifndef VANTOREL_TEXTS_STRING_BLOCK_H_
#define VANTOREL_TEXTS_STRING_BLOCK_H_

#include <cstddef>
#include <cstdint>
#include <string>

// A block holds the strings of IDs 16 * (block - 1) to 16 * block - 1.
constexpr std::size_t kStringsPerBlock = 16;

// The block number (for FindResourceExW) and the index within it of a
// string ID.
std::uint32_t StringBlockOf(std::uint32_t id);
std::size_t StringIndexOf(std::uint32_t id);

// The string at index (0 to 15) of a block's bytes: 16 strings in a row,
// each a 16-bit length then that many UTF-16 units, little-endian. Empty
// when the string is (length 0, which is how a table lacks it), when the
// index is past 15, or when the block ends before the string does.
std::u16string StringInBlock(const unsigned char* bytes, std::size_t size, std::size_t index);

#endif  // VANTOREL_TEXTS_STRING_BLOCK_H_
