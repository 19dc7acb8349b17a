// Windows' wide characters are UTF-16 units, as char16_t is: the portable
// code's strings pass to the W functions as they are.
#ifndef VANTOREL_PLATFORM_WIDE_WIN32_H_
#define VANTOREL_PLATFORM_WIDE_WIN32_H_

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds one UTF-16 unit");

inline wchar_t* Wide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }
inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

#endif  // VANTOREL_PLATFORM_WIDE_WIN32_H_
