// Fuzzes MD5: a message fed to Md5Update in pieces of fuzzer-chosen lengths
// must give the one-shot Md5OfBytes digest, which must be OpenSSL's; the
// context must be all zero after Md5Final; DigestHex must spell the digest.
#include <fuzzer/FuzzedDataProvider.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "digest/md5.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "md5_pieces_fuzz: %s\n", what);
    std::abort();
  }
}

bool AllZero(const Md5Context& context) {
  Md5Context zero;
  std::memset(&zero, 0, sizeof zero);
  return std::memcmp(context.state, zero.state, sizeof zero.state) == 0 &&
         std::memcmp(context.buffer, zero.buffer, sizeof zero.buffer) == 0 &&
         context.buffered == 0 && context.compressed == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  // Piece lengths come from the end of the input, the message is the rest.
  std::vector<std::size_t> pieces(provider.ConsumeIntegralInRange<std::size_t>(0, 24));
  std::generate(pieces.begin(), pieces.end(),
                [&provider] { return provider.ConsumeIntegralInRange<std::size_t>(0, 200); });
  const std::vector<std::uint8_t> bytes = provider.ConsumeRemainingBytes<std::uint8_t>();
  const std::string message(bytes.begin(), bytes.end());

  Md5Context context;
  Md5Init(context);
  std::size_t fed = 0;
  for (std::size_t piece : pieces) {
    const std::size_t length = piece < message.size() - fed ? piece : message.size() - fed;
    Md5Update(context, message.data() + fed, length);
    fed += length;
  }
  if (fed < message.size()) Md5Update(context, message.data() + fed, message.size() - fed);
  const Md5Digest in_pieces = Md5Final(context);
  Require(AllZero(context), "Md5Final left the context non-zero");

  const Md5Digest one_shot = Md5OfBytes(message);
  Require(in_pieces == one_shot, "pieces and one shot differ");

  unsigned char expected[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  Require(EVP_Digest(message.data(), message.size(), expected, &length, EVP_md5(), nullptr) == 1 &&
              length == 16,
          "OpenSSL's MD5 failed");
  Require(std::memcmp(one_shot.data(), expected, 16) == 0, "the digest is not OpenSSL's");

  char hex[33];
  for (std::size_t i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", one_shot[i]);
  Require(DigestHex(one_shot) == std::string_view(hex, 32), "DigestHex does not spell the digest");
  return 0;
}
