// UTF-8, the byte form in which paths outside the ANSI code page are hashed.
#ifndef VANTOREL_RULES_UTF8_H_
#define VANTOREL_RULES_UTF8_H_

#include <string>
#include <string_view>

// The UTF-8 bytes of text; a lone surrogate becomes U+FFFD, as Windows'
// WideCharToMultiByte(CP_UTF8, 0, ...) has it.
std::string Utf8Of(std::u16string_view text);

#endif  // VANTOREL_RULES_UTF8_H_
