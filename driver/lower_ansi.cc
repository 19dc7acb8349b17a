/*
 * Lower-cases a copy in place, so the caller's text stays as it was.
 */
#include "driver/lower_ansi.h"

std::string LowerAnsi(const Platform& platform, std::string_view text) {
  std::string lower(text);
  if (!lower.empty()) {
    platform.CharLowerBuffA(lower.data(), static_cast<std::uint32_t>(lower.size()));
  }
  return lower;
}
