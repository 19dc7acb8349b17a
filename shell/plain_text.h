// Small pieces of the companion's English messages.
#ifndef VANTOREL_SHELL_PLAIN_TEXT_H_
#define VANTOREL_SHELL_PLAIN_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>

// The decimal digits of value.
std::u16string Decimal(std::uint64_t value);

// "1 program", "0 programs", "3 programs".
std::u16string Programs(std::size_t count);

#endif  // VANTOREL_SHELL_PLAIN_TEXT_H_
