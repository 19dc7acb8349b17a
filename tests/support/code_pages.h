// Small stand-ins for two ANSI code pages and for the system's lower-case
// mapping, for tests of the flow that must not depend on the machine.
//
// 1252 is the whole Western European code page. 932 is a few characters of
// the Japanese one, enough to show double-byte behaviour: ASCII, halfwidth
// katakana, and double-byte characters whose second byte is a backslash (0x5C)
// or a letter. Both best-fit characters they lack when asked to (no
// kNoBestFitChars): fullwidth ASCII and a few letters to their ASCII
// look-alikes, U+00A5 (yen) to a backslash in 932; everything else becomes
// '?' with used_default set. 932 also converts U+00AC to the bytes of
// U+FFE2 without saying so, as real tables do for a few characters: only a
// round trip shows it.
#ifndef VANTOREL_TESTS_SUPPORT_CODE_PAGES_H_
#define VANTOREL_TESTS_SUPPORT_CODE_PAGES_H_

#include <cstdint>

enum class FakeCodePage { k1252, k932 };

// As WideCharToMultiByte for the ANSI code page.
int FakeWideToAnsi(FakeCodePage code_page, std::uint32_t flags, const char16_t* text, int length,
                   char* bytes, int size, bool* used_default);

// As MultiByteToWideChar for the ANSI code page; bytes without a character
// become U+30FB in 932 (Windows' default), as they are in 1252.
int FakeAnsiToWide(FakeCodePage code_page, const char* bytes, int length, char16_t* text, int size);

// The lower case of one unit, as CharLowerBuffW has it for the letters the
// tests use (ASCII, Latin-1, Latin Extended-A, Cyrillic, fullwidth and Roman
// numerals); other units stay as they are.
char16_t FakeLower(char16_t unit);

#endif  // VANTOREL_TESTS_SUPPORT_CODE_PAGES_H_
