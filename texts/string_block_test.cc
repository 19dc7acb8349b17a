#include "texts/string_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A block's bytes for the strings, as a resource compiler lays them out.
std::vector<unsigned char> Block(const std::vector<std::u16string>& strings) {
  std::vector<unsigned char> bytes;
  const auto unit = [&bytes](char16_t value) {
    bytes.push_back(static_cast<unsigned char>(value & 0xFF));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
  };
  for (const std::u16string& text : strings) {
    unit(static_cast<char16_t>(text.size()));
    for (const char16_t value : text) unit(value);
  }
  return bytes;
}

TEST(StringBlock, IdsToBlocks) {
  const struct {
    std::uint32_t id;
    std::uint32_t block;
    std::size_t index;
  } cases[] = {{0, 1, 0}, {15, 1, 15}, {16, 2, 0}, {100, 7, 4}, {351, 22, 15}, {65535, 4096, 15}};
  for (const auto& c : cases) {
    EXPECT_EQ(StringBlockOf(c.id), c.block) << c.id;
    EXPECT_EQ(StringIndexOf(c.id), c.index) << c.id;
  }
}

TEST(StringBlock, EachStringByIndex) {
  std::vector<std::u16string> strings(16);
  strings[0] = u"first";
  strings[4] = u"Netzwerkzugriff für Programme";
  strings[5] = std::u16string(u"a\0b", 3);
  strings[9] = u"プログラム 😀";
  strings[15] = u"last";
  const std::vector<unsigned char> bytes = Block(strings);
  for (std::size_t index = 0; index < 16; ++index) {
    EXPECT_EQ(StringInBlock(bytes.data(), bytes.size(), index), strings[index]) << index;
  }
  EXPECT_EQ(StringInBlock(bytes.data(), bytes.size(), 16), u"");
}

// Whatever a block's bytes hold, nothing is read past their end: a string
// the block cuts off is missing, and so is every one after it.
TEST(StringBlock, TruncatedBlocks) {
  const std::vector<unsigned char> whole = Block({u"ab", u"", u"cde"});
  const struct {
    std::size_t size;
    std::vector<std::u16string> strings;  // at indexes 0, 1, 2
  } cases[] = {
      {0, {u"", u"", u""}},
      {1, {u"", u"", u""}},             // half a length
      {5, {u"", u"", u""}},             // "ab" cut after one unit
      {6, {u"ab", u"", u""}},
      {8, {u"ab", u"", u""}},           // the third string's length only
      {13, {u"ab", u"", u""}},          // the third cut in the middle of a unit
      {whole.size(), {u"ab", u"", u"cde"}},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> bytes(whole.begin(),
                                           whole.begin() + static_cast<std::ptrdiff_t>(c.size));
    for (std::size_t index = 0; index < 3; ++index) {
      EXPECT_EQ(StringInBlock(bytes.data(), bytes.size(), index), c.strings[index])
          << c.size << " bytes, index " << index;
    }
  }
  const std::vector<unsigned char> too_long = {0xFF, 0xFF, 'a', 0};  // claims 65535 units
  EXPECT_EQ(StringInBlock(too_long.data(), too_long.size(), 0), u"");
  EXPECT_EQ(StringInBlock(nullptr, 0, 0), u"");
}

}  // namespace
