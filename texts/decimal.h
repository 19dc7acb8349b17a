// A whole number in plain decimal digits, for codes, numbers in names and
// counts that the locale cannot format.
#ifndef VANTOREL_TEXTS_DECIMAL_H_
#define VANTOREL_TEXTS_DECIMAL_H_

#include <cstdint>
#include <string>

// The decimal digits of value, without sign or grouping.
std::u16string Decimal(std::uint64_t value);

#endif  // VANTOREL_TEXTS_DECIMAL_H_
