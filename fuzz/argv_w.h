// How CommandLineToArgvW (and the Microsoft C runtime) split a command line
// into argv: the reading netsh.exe gives the command line it is started with.
#ifndef VANTOREL_FUZZ_ARGV_W_H_
#define VANTOREL_FUZZ_ARGV_W_H_

#include <string>
#include <string_view>
#include <vector>

// Splits text, program name first:
// - the program name runs to the next double quote when it starts with one,
//   else to the first space or tab; backslashes in it are literal;
// - after it, spaces and tabs outside double quotes separate arguments;
// - 2N backslashes before a double quote give N backslashes, and the quote
//   starts or ends a quoted part; 2N+1 give N backslashes and a literal quote;
// - backslashes anywhere else are literal;
// - inside a quoted part, two double quotes give one literal double quote and
//   the part goes on.
std::vector<std::u16string> SplitArgvW(std::u16string_view text);

#endif  // VANTOREL_FUZZ_ARGV_W_H_
