#include "digest/md5.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

constexpr std::size_t kBlockBytes = kMd5BlockBytes;
// The message length in bits fills the last 8 bytes of the last block.
constexpr std::size_t kLengthOffset = kBlockBytes - 8;
constexpr std::uint8_t kPaddingMark = 0x80;

// The numbers from here to kStart are those of RFC 1321: its byte
// order, message word order, constants and shift counts.
// NOLINTBEGIN(readability-magic-numbers)

// Little-endian words, written so that the compiler makes each one move.
std::uint32_t Load32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8U |
         static_cast<std::uint32_t>(p[2]) << 16U | static_cast<std::uint32_t>(p[3]) << 24U;
}

void Store32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8U);
  p[2] = static_cast<std::uint8_t>(v >> 16U);
  p[3] = static_cast<std::uint8_t>(v >> 24U);
}

// The message length in bits, little-endian, as the last 8 bytes of a block.
void StoreBitLength(std::uint8_t* p, std::uint64_t bytes) {
  const std::uint64_t bits = bytes * 8;
  Store32(p, static_cast<std::uint32_t>(bits));
  Store32(p + 4, static_cast<std::uint32_t>(bits >> 32U));
}

std::uint32_t Rotl(std::uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// The four round functions, written so that each needs as few dependent
// operations on the freshest word (b) as the arithmetic allows: the terms
// without b are ready early, and G's two disjoint halves are added, not or-ed.
std::uint32_t F(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return d ^ (b & (c ^ d)); }
std::uint32_t G(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return (c & ~d) + (b & d); }
std::uint32_t H(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return b ^ (c ^ d); }
std::uint32_t I(std::uint32_t b, std::uint32_t c, std::uint32_t d) { return c ^ (b | ~d); }

// One step: a = b + ((a + f(b, c, d) + x + t) <<< s), with the sum of the
// terms known early (a, the message word, the constant) formed first.
template <std::uint32_t (*f)(std::uint32_t, std::uint32_t, std::uint32_t)>
void Step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d, std::uint32_t x,
          std::uint32_t t, int s) {
  a = b + Rotl(a + x + t + f(b, c, d), s);
}

// Runs count 64-byte blocks through the compression function.
void Compress(std::uint32_t state[4], const std::uint8_t* block, std::size_t count) {
  std::uint32_t a = state[0];
  std::uint32_t b = state[1];
  std::uint32_t c = state[2];
  std::uint32_t d = state[3];
  for (; count > 0; --count, block += kBlockBytes) {
    std::uint32_t x[16];
    for (std::size_t i = 0; i < 16; ++i) x[i] = Load32(block + 4 * i);
    const std::uint32_t a0 = a;
    const std::uint32_t b0 = b;
    const std::uint32_t c0 = c;
    const std::uint32_t d0 = d;

    Step<F>(a, b, c, d, x[0], 0xd76aa478, 7);
    Step<F>(d, a, b, c, x[1], 0xe8c7b756, 12);
    Step<F>(c, d, a, b, x[2], 0x242070db, 17);
    Step<F>(b, c, d, a, x[3], 0xc1bdceee, 22);
    Step<F>(a, b, c, d, x[4], 0xf57c0faf, 7);
    Step<F>(d, a, b, c, x[5], 0x4787c62a, 12);
    Step<F>(c, d, a, b, x[6], 0xa8304613, 17);
    Step<F>(b, c, d, a, x[7], 0xfd469501, 22);
    Step<F>(a, b, c, d, x[8], 0x698098d8, 7);
    Step<F>(d, a, b, c, x[9], 0x8b44f7af, 12);
    Step<F>(c, d, a, b, x[10], 0xffff5bb1, 17);
    Step<F>(b, c, d, a, x[11], 0x895cd7be, 22);
    Step<F>(a, b, c, d, x[12], 0x6b901122, 7);
    Step<F>(d, a, b, c, x[13], 0xfd987193, 12);
    Step<F>(c, d, a, b, x[14], 0xa679438e, 17);
    Step<F>(b, c, d, a, x[15], 0x49b40821, 22);

    Step<G>(a, b, c, d, x[1], 0xf61e2562, 5);
    Step<G>(d, a, b, c, x[6], 0xc040b340, 9);
    Step<G>(c, d, a, b, x[11], 0x265e5a51, 14);
    Step<G>(b, c, d, a, x[0], 0xe9b6c7aa, 20);
    Step<G>(a, b, c, d, x[5], 0xd62f105d, 5);
    Step<G>(d, a, b, c, x[10], 0x02441453, 9);
    Step<G>(c, d, a, b, x[15], 0xd8a1e681, 14);
    Step<G>(b, c, d, a, x[4], 0xe7d3fbc8, 20);
    Step<G>(a, b, c, d, x[9], 0x21e1cde6, 5);
    Step<G>(d, a, b, c, x[14], 0xc33707d6, 9);
    Step<G>(c, d, a, b, x[3], 0xf4d50d87, 14);
    Step<G>(b, c, d, a, x[8], 0x455a14ed, 20);
    Step<G>(a, b, c, d, x[13], 0xa9e3e905, 5);
    Step<G>(d, a, b, c, x[2], 0xfcefa3f8, 9);
    Step<G>(c, d, a, b, x[7], 0x676f02d9, 14);
    Step<G>(b, c, d, a, x[12], 0x8d2a4c8a, 20);

    Step<H>(a, b, c, d, x[5], 0xfffa3942, 4);
    Step<H>(d, a, b, c, x[8], 0x8771f681, 11);
    Step<H>(c, d, a, b, x[11], 0x6d9d6122, 16);
    Step<H>(b, c, d, a, x[14], 0xfde5380c, 23);
    Step<H>(a, b, c, d, x[1], 0xa4beea44, 4);
    Step<H>(d, a, b, c, x[4], 0x4bdecfa9, 11);
    Step<H>(c, d, a, b, x[7], 0xf6bb4b60, 16);
    Step<H>(b, c, d, a, x[10], 0xbebfbc70, 23);
    Step<H>(a, b, c, d, x[13], 0x289b7ec6, 4);
    Step<H>(d, a, b, c, x[0], 0xeaa127fa, 11);
    Step<H>(c, d, a, b, x[3], 0xd4ef3085, 16);
    Step<H>(b, c, d, a, x[6], 0x04881d05, 23);
    Step<H>(a, b, c, d, x[9], 0xd9d4d039, 4);
    Step<H>(d, a, b, c, x[12], 0xe6db99e5, 11);
    Step<H>(c, d, a, b, x[15], 0x1fa27cf8, 16);
    Step<H>(b, c, d, a, x[2], 0xc4ac5665, 23);

    Step<I>(a, b, c, d, x[0], 0xf4292244, 6);
    Step<I>(d, a, b, c, x[7], 0x432aff97, 10);
    Step<I>(c, d, a, b, x[14], 0xab9423a7, 15);
    Step<I>(b, c, d, a, x[5], 0xfc93a039, 21);
    Step<I>(a, b, c, d, x[12], 0x655b59c3, 6);
    Step<I>(d, a, b, c, x[3], 0x8f0ccc92, 10);
    Step<I>(c, d, a, b, x[10], 0xffeff47d, 15);
    Step<I>(b, c, d, a, x[1], 0x85845dd1, 21);
    Step<I>(a, b, c, d, x[8], 0x6fa87e4f, 6);
    Step<I>(d, a, b, c, x[15], 0xfe2ce6e0, 10);
    Step<I>(c, d, a, b, x[6], 0xa3014314, 15);
    Step<I>(b, c, d, a, x[13], 0x4e0811a1, 21);
    Step<I>(a, b, c, d, x[4], 0xf7537e82, 6);
    Step<I>(d, a, b, c, x[11], 0xbd3af235, 10);
    Step<I>(c, d, a, b, x[2], 0x2ad7d2bb, 15);
    Step<I>(b, c, d, a, x[9], 0xeb86d391, 21);

    a += a0;
    b += b0;
    c += c0;
    d += d0;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

constexpr std::uint32_t kStart[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
// NOLINTEND(readability-magic-numbers)

// Pads the tail of a message of total bytes (rest: its last total % 64
// bytes), runs the one or two final blocks and returns the digest.
Md5Digest Finish(std::uint32_t state[4], const std::uint8_t* rest, std::uint64_t total) {
  const std::size_t rest_bytes = total % kBlockBytes;
  std::uint8_t tail[2 * kBlockBytes] = {};
  if (rest_bytes > 0) std::memcpy(tail, rest, rest_bytes);
  tail[rest_bytes] = kPaddingMark;
  const std::size_t blocks = rest_bytes < kLengthOffset ? 1 : 2;
  StoreBitLength(tail + (blocks - 1) * kBlockBytes + kLengthOffset, total);
  Compress(state, tail, blocks);

  Md5Digest digest;
  for (std::size_t i = 0; i < 4; ++i) Store32(digest.data() + 4 * i, state[i]);
  return digest;
}

}  // namespace

void Md5Init(Md5Context& context) {
  context = Md5Context{};
  std::copy(std::begin(kStart), std::end(kStart), context.state);
}

void Md5Update(Md5Context& context, const void* bytes, std::size_t length) {
  if (length == 0) return;  // bytes may then be null, which memcpy must not see
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  if (context.buffered > 0) {
    const std::size_t room = kBlockBytes - context.buffered;
    const std::size_t take = length < room ? length : room;
    std::memcpy(context.buffer + context.buffered, in, take);
    context.buffered += static_cast<std::uint32_t>(take);
    in += take;
    length -= take;
    if (context.buffered < kBlockBytes) return;
    Compress(context.state, context.buffer, 1);
    context.compressed += kBlockBytes;
    context.buffered = 0;
  }
  const std::size_t blocks = length / kBlockBytes;
  if (blocks > 0) {
    Compress(context.state, in, blocks);
    context.compressed += kBlockBytes * static_cast<std::uint64_t>(blocks);
    in += kBlockBytes * blocks;
    length -= kBlockBytes * blocks;
  }
  if (length > 0) {
    std::memcpy(context.buffer, in, length);
    context.buffered = static_cast<std::uint32_t>(length);
  }
}

Md5Digest Md5Final(Md5Context& context) {
  const Md5Digest digest =
      Finish(context.state, context.buffer, context.compressed + context.buffered);
  context = Md5Context{};
  return digest;
}

// The whole blocks straight from text, then the tail: no context, no copy.
Md5Digest Md5OfBytes(std::string_view text) {
  std::uint32_t state[4] = {kStart[0], kStart[1], kStart[2], kStart[3]};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t blocks = text.size() / kBlockBytes;
  if (blocks > 0) Compress(state, bytes, blocks);
  const std::size_t whole = blocks * kBlockBytes;
  return Finish(state, whole < text.size() ? bytes + whole : nullptr, text.size());
}

void WriteDigestHex(const Md5Digest& digest, char* text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  constexpr unsigned kLowHalf = 0x0f;
  for (const std::uint8_t byte : digest) {
    *text++ = kDigits[byte >> 4U];
    *text++ = kDigits[byte & kLowHalf];
  }
}

std::string DigestHex(const Md5Digest& digest) {
  std::string text(2 * digest.size(), '0');
  WriteDigestHex(digest, text.data());
  return text;
}
