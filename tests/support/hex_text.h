// The test programs' way of printing a text: its UTF-16 units' bytes as
// lower-case hex, lowest byte first, so that any text, blanks and line
// breaks included, stays one field of a line the tests' scripts split.
#ifndef VANTOREL_TESTS_SUPPORT_HEX_TEXT_H_
#define VANTOREL_TESTS_SUPPORT_HEX_TEXT_H_

#include <cstddef>
#include <string>

inline std::string Hex(const std::wstring& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size() * sizeof(wchar_t); ++i) {
    hex.push_back(kDigits[bytes[i] >> 4]);
    hex.push_back(kDigits[bytes[i] & 15]);
  }
  return hex;
}

// The same for a NUL-terminated text; null prints as nothing.
inline std::string Hex(const wchar_t* text) {
  return text == nullptr ? std::string() : Hex(std::wstring(text));
}

#endif  // VANTOREL_TESTS_SUPPORT_HEX_TEXT_H_
