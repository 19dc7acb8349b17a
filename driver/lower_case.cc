#include "driver/lower_case.h"

#include <stdexcept>

std::u16string LowerWide(const Platform& platform, std::u16string_view text) {
  std::u16string lower(text);
  if (lower.empty()) return lower;
  const auto length = static_cast<std::uint32_t>(lower.size());
  // A partial result would be a different path; never name a rule after it.
  if (platform.CharLowerBuffW(lower.data(), length) != length) {
    throw std::runtime_error("Vantorel could not lower-case its arguments. No firewall rule was changed.");
  }
  return lower;
}
