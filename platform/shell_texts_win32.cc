#include "platform/shell_texts_win32.h"

#include <windows.h>

#include "platform/wide_win32.h"

namespace {

// RT_STRING in its wide form, whatever UNICODE says.
const LPCWSTR kStringType = MAKEINTRESOURCEW(6);

constexpr int kSeparatorSize = 8;  // LOCALE_SDECIMAL and LOCALE_STHOUSAND hold up to 4 characters
constexpr int kGroupingSize = 16;
constexpr int kNumberSize = 64;    // a 64-bit number with a separator between every two digits

// A locale number by LOCALE_RETURN_NUMBER; 0 when it cannot be read.
UINT LocaleNumber(LCTYPE type) {
  DWORD value = 0;
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&value), sizeof value / sizeof(WCHAR)) == 0) {
    return 0;
  }
  return value;
}

// LOCALE_SGROUPING ("3;0", "3;2;0", "3") as NUMBERFMTW's Grouping (3, 32,
// 30): its digits, where a last 0 repeats the group before it and its
// absence means no repeat.
UINT Grouping(const wchar_t* text) {
  constexpr UINT kBase = 10;
  UINT grouping = 0;
  wchar_t last = L'\0';
  for (const wchar_t* at = text; *at != L'\0'; ++at) {
    if (*at < L'0' || *at > L'9') continue;
    grouping = grouping * kBase + static_cast<UINT>(*at - L'0');
    last = *at;
  }
  return last == L'0' ? grouping / kBase : grouping * kBase;
}

}  // namespace

std::uint16_t UserUiLanguageWin32() { return ::GetUserDefaultUILanguage(); }

const unsigned char* StringBlockWin32(std::uint32_t block, std::uint16_t language,
                                      std::size_t* size) {
  const HMODULE module = ::GetModuleHandleW(nullptr);
  const HRSRC found = ::FindResourceExW(module, kStringType,
                                        MAKEINTRESOURCEW(block), language);
  if (found == nullptr) return nullptr;
  const HGLOBAL loaded = ::LoadResource(module, found);
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr) return nullptr;
  *size = ::SizeofResource(module, found);
  return static_cast<const unsigned char*>(bytes);
}

bool NumberFormatWin32(const char16_t* digits, std::u16string* formatted) {
  wchar_t decimal[kSeparatorSize] = L".";
  wchar_t thousand[kSeparatorSize] = L",";
  wchar_t grouping[kGroupingSize] = L"3;0";
  if (::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, decimal, kSeparatorSize) == 0 ||
      ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, thousand, kSeparatorSize) == 0 ||
      ::GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SGROUPING, grouping, kGroupingSize) == 0) {
    return false;
  }
  NUMBERFMTW format{};
  format.NumDigits = 0;  // whole numbers
  format.LeadingZero = LocaleNumber(LOCALE_ILZERO);
  format.Grouping = Grouping(grouping);
  format.lpDecimalSep = decimal;
  format.lpThousandSep = thousand;
  format.NegativeOrder = LocaleNumber(LOCALE_INEGNUMBER);
  wchar_t text[kNumberSize];
  const int length = ::GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, Wide(digits), &format, text,
                                         kNumberSize);
  if (length <= 1) return false;
  formatted->assign(reinterpret_cast<const char16_t*>(text), static_cast<std::size_t>(length - 1));
  return true;
}
