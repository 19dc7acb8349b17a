// MD5 throughput: ours against OpenSSL's one-shot MD5() (assembly-backed) and
// against EVP_Digest, on a 1 MiB buffer and on path-sized inputs.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/md5.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "digest/md5.h"

namespace {

std::string Message(std::size_t size) {
  std::string text(size, '\0');
  std::uint32_t seed = 12345;
  for (char& byte : text) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 24);
  }
  return text;
}

void Ours(benchmark::State& state) {
  const std::string text = Message(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    Md5Digest digest = Md5OfBytes(text);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void OpenSslMd5(benchmark::State& state) {
  const std::string text = Message(static_cast<std::size_t>(state.range(0)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  unsigned char digest[MD5_DIGEST_LENGTH];
  for (auto _ : state) {
    // MD5() is deprecated in OpenSSL 3; it is still the direct, fastest path.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    MD5(bytes, text.size(), digest);
#pragma GCC diagnostic pop
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void OpenSslEvp(benchmark::State& state) {
  const std::string text = Message(static_cast<std::size_t>(state.range(0)));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
      state.SkipWithError("EVP_Digest failed");
      break;
    }
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

}  // namespace

// bench.sh runs the repetitions in random order, so that ours and OpenSSL's
// see the same state of the machine.
BENCHMARK(Ours)->Arg(64)->Arg(260)->Arg(1 << 20);
BENCHMARK(OpenSslMd5)->Arg(64)->Arg(260)->Arg(1 << 20);
BENCHMARK(OpenSslEvp)->Arg(64)->Arg(260)->Arg(1 << 20);

BENCHMARK_MAIN();
