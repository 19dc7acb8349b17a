#include "shell/module_path.h"

std::u16string ModulePath(const Platform& platform) {
  // A path that fills the buffer may have been cut short: try a larger one,
  // up to the longest path Windows has.
  constexpr std::uint32_t kLongestPath = 32768;
  std::u16string path;
  for (std::uint32_t size = kMaxPath; size < 2 * kLongestPath; size *= 2) {
    path.resize(size);
    const std::uint32_t length = platform.GetModuleFileNameW(path.data(), size);
    if (length < size) {
      path.resize(length);
      return path;
    }
  }
  return std::u16string();
}
