/*
 * Converts text to and from the ANSI code page through the platform table, measuring with one call
 * and converting with a second; the way to ANSI then decodes the bytes again and compares.
 */
#include "rules/ansi_text.h"

#include <stdexcept>

std::optional<std::string> ExactAnsi(const Platform& platform, std::u16string_view text) {
  // A conversion of no characters returns 0, which the check below would take for a failure.
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  bool used_default = false;
  const int size = platform.WideCharToMultiByte(kCodePageAnsi, kNoBestFitChars, text.data(),
                                                length, nullptr, 0, &used_default);
  if (size <= 0 || used_default) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  const int written = platform.WideCharToMultiByte(kCodePageAnsi, kNoBestFitChars, text.data(),
                                                   length, bytes.data(), size, &used_default);
  if (written != size || used_default) return std::nullopt;
  // A character the code page lacks may still come out as other bytes
  // without the default character; only a round trip proves the bytes exact.
  std::u16string back(text.size(), u'\0');
  // back has room for exactly length units, so bytes that decode to more make the call fail and
  // bytes that decode to fewer give another count.
  const int units = platform.MultiByteToWideChar(kCodePageAnsi, 0, bytes.data(), size,
                                                 back.data(), length);
  if (units != length || back != text) return std::nullopt;
  return bytes;
}

std::u16string WidenAnsi(const Platform& platform, std::string_view bytes) {
  if (bytes.empty()) return std::u16string();
  const int length = static_cast<int>(bytes.size());
  const int size = platform.MultiByteToWideChar(kCodePageAnsi, 0, bytes.data(), length, nullptr, 0);
  std::u16string text(size > 0 ? static_cast<std::size_t>(size) : 0, u'\0');
  // A size of 0 or less ends the test before the second call, which must then write exactly the
  // units measured.
  if (size <= 0 ||
      platform.MultiByteToWideChar(kCodePageAnsi, 0, bytes.data(), length, text.data(), size) != size) {
    throw std::runtime_error("Vantorel could not convert a text from the ANSI code page. No firewall rule was changed.");
  }
  return text;
}
