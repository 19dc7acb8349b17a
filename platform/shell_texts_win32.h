// The companion's text entries of its platform table: UI language, string
// table blocks and number formats, from Windows.
#ifndef VANTOREL_PLATFORM_SHELL_TEXTS_WIN32_H_
#define VANTOREL_PLATFORM_SHELL_TEXTS_WIN32_H_

#include <cstddef>
#include <cstdint>
#include <string>

// As ShellPlatform's GetUserDefaultUILanguage, FindResourceExW and
// GetNumberFormatEx (platform/shell_platform.h).
std::uint16_t UserUiLanguageWin32();
const unsigned char* StringBlockWin32(std::uint32_t block, std::uint16_t language,
                                      std::size_t* size);
bool NumberFormatWin32(const char16_t* digits, std::u16string* formatted);

#endif  // VANTOREL_PLATFORM_SHELL_TEXTS_WIN32_H_
