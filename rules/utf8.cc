/*
 * Converts UTF-16 to UTF-8 in one pass: Utf8Of turns the units into code points, joining surrogate
 * pairs and replacing lone surrogates, and Append writes each code point as one to four bytes.
 */
#include "rules/utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kHighFirst = 0xD800, kHighLast = 0xDBFF;
constexpr char32_t kLowFirst = 0xDC00, kLowLast = 0xDFFF;
constexpr char32_t kFirstSupplementary = 0x10000;
constexpr int kPairShift = 10;  // bits the high surrogate carries

// Lead bytes and the first code point that needs 2, 3 and 4 bytes.
constexpr char32_t kLead2 = 0xC0, kLead3 = 0xE0, kLead4 = 0xF0;
constexpr char32_t kFirst2 = 0x80, kFirst3 = 0x800;
// A continuation byte: 10xxxxxx, six bits of the code point.
constexpr char32_t kContinuation = 0x80, kSixBits = 0x3F;
constexpr int kBitsPerByte = 6;

bool IsHighSurrogate(char16_t unit) { return unit >= kHighFirst && unit <= kHighLast; }
bool IsLowSurrogate(char16_t unit) { return unit >= kLowFirst && unit <= kLowLast; }

// The lead byte takes the bits above the continuation bytes. U+0142 needs one continuation: 0xC0 |
// 5 gives 0xC5, then 0x80 | 2 gives 0x82. Below 0x80 the code is its own single byte.
void Append(std::string& bytes, char32_t code) {
  int continuations = 0;
  char32_t lead = code;
  if (code >= kFirstSupplementary) {
    continuations = 3;
    lead = kLead4 | (code >> (3 * kBitsPerByte));
  } else if (code >= kFirst3) {
    continuations = 2;
    lead = kLead3 | (code >> (2 * kBitsPerByte));
  } else if (code >= kFirst2) {
    continuations = 1;
    lead = kLead2 | (code >> kBitsPerByte);
  }
  bytes.push_back(static_cast<char>(lead));
  for (int i = continuations - 1; i >= 0; --i) {
    bytes.push_back(static_cast<char>(kContinuation | ((code >> (i * kBitsPerByte)) & kSixBits)));
  }
}

}  // namespace

std::string Utf8Of(std::u16string_view text) {
  std::string bytes;
  // Three bytes per unit is the upper bound, since a pair's four bytes come from two units.
  bytes.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // The length is tested before the next unit is read, so a high surrogate at the end counts as
    // lone.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // For 0xD83D 0xDE00 this is 0x10000 + 0xF400 + 0x200 = 0x1F600.
      Append(bytes, kFirstSupplementary + ((unit - kHighFirst) << kPairShift) + (text[i + 1] - kLowFirst));
      ++i;
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
      Append(bytes, kReplacement);
    } else {
      Append(bytes, unit);
    }
  }
  return bytes;
}
