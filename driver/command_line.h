// The argument list: the process command line split into UTF-16 strings.
//
// Splitting knows blanks and double quotes only. Units 1 to 32 separate
// arguments outside quotes; a quote flips quoting, two quotes in a row stand
// for nothing; backslashes are ordinary. No argument ever holds a quote.
#ifndef VANTOREL_DRIVER_COMMAND_LINE_H_
#define VANTOREL_DRIVER_COMMAND_LINE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Entry 0 is the executable's own path; entries 1 to n the arguments.
using ArgumentList = std::vector<std::u16string>;

// Splits a NUL-terminated command line. The first token (the program name as
// typed) is dropped and own_path stands in its place; empty tokens are kept.
ArgumentList SplitCommandLine(const char16_t* command_line, std::u16string_view own_path);

// True when the command line ends inside quotes, by the same rules: a quote
// left open, as a line cut short leaves it.
bool EndsInsideQuotes(const char16_t* command_line);

// n, the number of entries after entry 0.
std::size_t ArgumentCount(const ArgumentList& arguments);

// Entry i for 0 <= i <= n; the empty string for any other i.
const std::u16string& ArgumentAt(const ArgumentList& arguments, std::size_t i);

#endif  // VANTOREL_DRIVER_COMMAND_LINE_H_
