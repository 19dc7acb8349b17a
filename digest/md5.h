// MD5 (RFC 1321) over byte strings, and the digest's hexadecimal text.
#ifndef VANTOREL_DIGEST_MD5_H_
#define VANTOREL_DIGEST_MD5_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// MD5 works on 64-byte blocks and gives a 16-byte digest.
constexpr std::size_t kMd5BlockBytes = 64;
constexpr std::size_t kMd5DigestBytes = 16;

struct Md5Context {
  std::uint32_t state[4];    // chaining words A, B, C, D
  std::uint8_t buffer[kMd5BlockBytes];  // bytes waiting for a full block
  std::uint32_t buffered;    // how many bytes of buffer are waiting
  std::uint64_t compressed;  // bytes already run through the compression
};

using Md5Digest = std::array<std::uint8_t, kMd5DigestBytes>;

// Puts context into the starting state of RFC 1321.
void Md5Init(Md5Context& context);
// Feeds length bytes; any split of a message into pieces gives one digest.
void Md5Update(Md5Context& context, const void* bytes, std::size_t length);
// Pads the message, returns its digest and sets every field of context to 0.
Md5Digest Md5Final(Md5Context& context);
// The digest of exactly the bytes of text.
Md5Digest Md5OfBytes(std::string_view text);
// 32 lower-case hexadecimal digits, high half of each byte first.
std::string DigestHex(const Md5Digest& digest);
// Writes the 32 digits of DigestHex(digest) to text, which has room for them.
void WriteDigestHex(const Md5Digest& digest, char* text);

#endif  // VANTOREL_DIGEST_MD5_H_
