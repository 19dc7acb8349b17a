// Conversions between UTF-16 and the system's ANSI code page that never put a
// look-alike in place of a character.
#ifndef VANTOREL_RULES_ANSI_TEXT_H_
#define VANTOREL_RULES_ANSI_TEXT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// The bytes of text in the ANSI code page when the code page holds it
// exactly: no best-fit look-alike, no default character, and the bytes
// convert back to the same text. Nothing otherwise.
std::optional<std::string> ExactAnsi(const Platform& platform, std::u16string_view text);

// ANSI bytes as UTF-16. Throws std::runtime_error when the system cannot
// convert them.
std::u16string WidenAnsi(const Platform& platform, std::string_view bytes);

#endif  // VANTOREL_RULES_ANSI_TEXT_H_
