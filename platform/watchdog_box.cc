#include "platform/watchdog_box.h"

// The caption first, as in the input.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters)
std::u16string WatchdogBoxInput(const std::u16string& caption, const std::u16string& text) {
  std::u16string input = caption;
  input.push_back(u'\0');
  input.append(text);
  return input;
}

std::optional<WatchdogBox> ReadWatchdogBox(const std::string& bytes) {
  constexpr int kByteBits = 8;
  if (bytes.size() % sizeof(char16_t) != 0 || bytes.size() > kMostWatchdogBoxBytes) {
    return std::nullopt;
  }
  std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
  for (std::size_t n = 0; n < units.size(); ++n) {  // little-endian, as Windows writes it
    units[n] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * n]) |
                                     static_cast<unsigned char>(bytes[2 * n + 1]) << kByteBits);
  }
  const std::size_t end_of_caption = units.find(u'\0');
  if (end_of_caption == std::u16string::npos || end_of_caption == 0 ||
      end_of_caption + 1 == units.size()) {
    return std::nullopt;
  }
  return WatchdogBox{units.substr(0, end_of_caption), units.substr(end_of_caption + 1)};
}
