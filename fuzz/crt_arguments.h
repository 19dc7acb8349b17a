// How a program built on the Microsoft C runtime splits its command line into
// argv: the reading netsh.exe gives the argument text it is started with.
#ifndef VANTOREL_FUZZ_CRT_ARGUMENTS_H_
#define VANTOREL_FUZZ_CRT_ARGUMENTS_H_

#include <string>
#include <string_view>
#include <vector>

// Splits text as the Microsoft C runtime does for every argument after the
// program name (the rules of the runtimes since Visual C++ 2008 and the UCRT):
// - spaces and tabs outside double quotes separate arguments;
// - 2N backslashes before a double quote give N backslashes, and the quote
//   starts or ends a quoted part; 2N+1 give N backslashes and a literal quote;
// - backslashes anywhere else are literal;
// - inside a quoted part, two double quotes give one literal double quote and
//   the part goes on (older runtimes ended it there).
std::vector<std::string> SplitCrtArguments(std::string_view text);

#endif  // VANTOREL_FUZZ_CRT_ARGUMENTS_H_
