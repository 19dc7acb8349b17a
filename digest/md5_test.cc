/*
 * Checks MD5 by both routes, the one-shot Md5OfBytes and the sequence Md5Init, Md5Update,
 * Md5Final. Known digests pin down the one-shot result, which the piecewise test then takes as its
 * expected value, so that test relies on the first one. The others cover empty updates, the
 * cleared context and the hexadecimal text.
 */
#include "digest/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(std::string_view text) { return DigestHex(Md5OfBytes(text)); }

TEST(Md5, KnownDigests) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // The 62-byte message has no room for the length after its padding mark, so its tail takes two
  // blocks. At 64 bytes the tail holds only the mark and the length.
  const Case cases[] = {
      // The test suite of RFC 1321.
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
       "0",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Lengths around the padding boundaries: the length field fits in the
      // last block up to 55 bytes and needs a block of its own from 56 on.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
      // High bytes must be taken as unsigned.
      {"c:\\caf\xe9\\\xe9t\xe9.exe", "12f25e3a7d21e08df373644e5b14dd7e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(c.message), c.digest) << "message of " << c.message.size() << " bytes";
  }
}

// Every split of a message into pieces must give the one-shot digest,
// whatever is waiting in the buffer when the next piece arrives.
TEST(Md5, PiecesGiveTheOneShotDigest) {
  std::string message;
  // 131 is odd, so the bytes take all 256 values before repeating (7, 138, 13, ...) and
  // neighbouring blocks differ. 1000 bytes make 15 blocks and a tail of 40.
  for (int i = 0; i < 1000; ++i) message.push_back(static_cast<char>((i * 131 + 7) & 0xff));
  const Md5Digest expected = Md5OfBytes(message);

  // In {63, 2, 127, 5} the 2 completes a block and leaves 1 byte waiting, which 127 brings to
  // exactly two blocks. A pattern needs a non-zero entry, or the loop below would not end.
  const std::size_t piece_patterns[][4] = {
      {1, 1, 1, 1}, {3, 61, 64, 1}, {63, 2, 127, 5}, {64, 64, 0, 64}, {0, 200, 7, 13}, {65, 0, 0, 1}};
  for (const auto& pattern : piece_patterns) {
    Md5Context context;
    Md5Init(context);
    std::size_t at = 0;
    for (int i = 0; at < message.size(); ++i) {
      std::size_t take = pattern[i % 4];
      if (take > message.size() - at) take = message.size() - at;
      Md5Update(context, message.data() + at, take);
      at += take;
    }
    EXPECT_EQ(Md5Final(context), expected)
        << "pieces " << pattern[0] << "," << pattern[1] << "," << pattern[2] << "," << pattern[3];
  }
}

TEST(Md5, EmptyUpdatesChangeNothing) {
  Md5Context context;
  Md5Init(context);
  Md5Update(context, "ab", 2);
  Md5Update(context, nullptr, 0);
  Md5Update(context, "c", 1);
  Md5Update(context, "", 0);
  EXPECT_EQ(DigestHex(Md5Final(context)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5, FinalZeroesTheContext) {
  Md5Context context;
  Md5Init(context);
  // 38 bytes are less than a block, so they still wait in the buffer when Md5Final runs.
  Md5Update(context, "secret path bytes that must not linger", 38);
  Md5Final(context);
  for (std::uint32_t word : context.state) EXPECT_EQ(word, 0u);
  for (std::uint8_t byte : context.buffer) EXPECT_EQ(byte, 0u);
  EXPECT_EQ(context.buffered, 0u);
  EXPECT_EQ(context.compressed, 0u);
}

// 0x01 must keep its leading zero, and 0x0f beside 0x10 shows swapped halves.
TEST(DigestHex, HighHalfFirstInLowerCase) {
  const Md5Digest digest = {0x00, 0x01, 0x0f, 0x10, 0x9a, 0xab, 0xf0, 0xff,
                            0x12, 0x34, 0x56, 0x78, 0xbc, 0xcd, 0xde, 0xef};
  EXPECT_EQ(DigestHex(digest), "00010f109aabf0ff12345678bccddeef");
}

}  // namespace
