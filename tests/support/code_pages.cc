#include "tests/support/code_pages.h"

#include <string>

#include "platform/platform.h"

namespace {

// Code page 1252's bytes 0x80 to 0x9F; the five without a character map to
// the control unit of the same value, as Windows maps them.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

struct DoubleByte {
  char16_t unit;
  unsigned char lead, trail;
};

constexpr DoubleByte k932Pairs[] = {
    {0x65E5, 0x93, 0xFA},  // 日
    {0x672C, 0x96, 0x7B},  // 本
    {0x8868, 0x95, 0x5C},  // 表, second byte a backslash
    {0x30BD, 0x83, 0x5C},  // ソ, second byte a backslash
    {0xFF21, 0x82, 0x60},  // Ａ
    {0xFF30, 0x82, 0x6F},  // Ｐ
    {0xFF41, 0x82, 0x81},  // ａ
    {0xFF50, 0x82, 0x90},  // ｐ
    {0x2160, 0x87, 0x54},  // Ⅰ (its lower case ⅰ is missing here)
    {0xFFE2, 0x81, 0xCA},  // ￢
};
constexpr char16_t k932Unknown = 0x30FB;

bool IsLead932(unsigned char byte) { return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0; }

// The exact bytes of unit, or an empty string.
std::string ExactBytes(FakeCodePage code_page, char16_t unit) {
  if (unit < 0x80) return std::string(1, static_cast<char>(unit));
  if (code_page == FakeCodePage::k1252) {
    if (unit >= 0xA0 && unit <= 0xFF) return std::string(1, static_cast<char>(unit));
    for (int i = 0; i < 32; ++i) {
      if (k1252High[i] == unit) return std::string(1, static_cast<char>(0x80 + i));
    }
    return std::string();
  }
  if (unit >= 0xFF61 && unit <= 0xFF9F) return std::string(1, static_cast<char>(unit - 0xFF61 + 0xA1));
  for (const DoubleByte& pair : k932Pairs) {
    if (pair.unit == unit) return {static_cast<char>(pair.lead), static_cast<char>(pair.trail)};
  }
  if (unit == 0x00AC) return {static_cast<char>(0x81), static_cast<char>(0xCA)};  // silently ￢
  return std::string();
}

// The look-alike that best-fit conversion puts in place of unit, or 0.
char BestFit(FakeCodePage code_page, char16_t unit) {
  if (unit >= 0xFF01 && unit <= 0xFF5E) return static_cast<char>(unit - 0xFF01 + 0x21);
  if (unit == 0x0141) return 'L';
  if (unit == 0x0142) return 'l';
  if (code_page == FakeCodePage::k932 && unit == 0x00A5) return '\\';
  return 0;
}

}  // namespace

int FakeWideToAnsi(FakeCodePage code_page, std::uint32_t flags, const char16_t* text, int length,
                   char* bytes, int size, bool* used_default) {
  std::string out;
  bool defaulted = false;
  for (int i = 0; i < length; ++i) {
    std::string exact = ExactBytes(code_page, text[i]);
    if (exact.empty()) {
      const char fit = (flags & kNoBestFitChars) != 0 ? 0 : BestFit(code_page, text[i]);
      if (fit == 0) defaulted = true;
      exact.assign(1, fit != 0 ? fit : '?');
    }
    out += exact;
  }
  if (used_default != nullptr) *used_default = defaulted;
  if (size == 0) return static_cast<int>(out.size());
  if (static_cast<int>(out.size()) > size) return 0;
  out.copy(bytes, out.size());
  return static_cast<int>(out.size());
}

int FakeAnsiToWide(FakeCodePage code_page, const char* bytes, int length, char16_t* text, int size) {
  std::u16string out;
  for (int i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out += static_cast<char16_t>(byte);
    } else if (code_page == FakeCodePage::k1252) {
      out += byte < 0xA0 ? k1252High[byte - 0x80] : static_cast<char16_t>(byte);
    } else if (byte >= 0xA1 && byte <= 0xDF) {
      out += static_cast<char16_t>(byte - 0xA1 + 0xFF61);
    } else if (IsLead932(byte) && i + 1 < length) {
      const auto trail = static_cast<unsigned char>(bytes[++i]);
      char16_t unit = k932Unknown;
      for (const DoubleByte& pair : k932Pairs) {
        if (pair.lead == byte && pair.trail == trail) unit = pair.unit;
      }
      out += unit;
    } else {
      out += k932Unknown;
    }
  }
  if (size == 0) return static_cast<int>(out.size());
  if (static_cast<int>(out.size()) > size) return 0;
  out.copy(text, out.size());
  return static_cast<int>(out.size());
}

char16_t FakeLower(char16_t unit) {
  const auto shift = [unit](char16_t by) { return static_cast<char16_t>(unit + by); };
  if (unit >= u'A' && unit <= u'Z') return shift(0x20);
  if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) return shift(0x20);  // À to Þ but ×
  if (unit >= 0x0100 && unit <= 0x0137 && unit % 2 == 0) return shift(1);  // Ā to ķ
  if (unit >= 0x0139 && unit <= 0x0148 && unit % 2 == 1) return shift(1);  // Ĺ to ň
  if (unit >= 0x014A && unit <= 0x0177 && unit % 2 == 0) return shift(1);  // Ŋ to ŷ
  if (unit == 0x0178) return 0x00FF;                                        // Ÿ
  if (unit == 0x0179 || unit == 0x017B || unit == 0x017D) return shift(1);  // Ź Ż Ž
  if (unit >= 0x0410 && unit <= 0x042F) return shift(0x20);                 // А to Я
  if (unit >= 0x2160 && unit <= 0x216F) return shift(0x10);                 // Ⅰ to Ⅿ
  if (unit >= 0xFF21 && unit <= 0xFF3A) return shift(0x20);                 // Ａ to Ｚ
  return unit;
}
