// Lower-casing of UTF-16 strings by the system's mapping.
#ifndef VANTOREL_DRIVER_LOWER_CASE_H_
#define VANTOREL_DRIVER_LOWER_CASE_H_

#include <string>
#include <string_view>

#include "platform/platform.h"

// A new string of the same length, every unit put through CharLowerBuffW;
// the empty string without a platform call. Throws std::runtime_error when
// the system lower-cases fewer units than it was given.
std::u16string LowerWide(const Platform& platform, std::u16string_view text);

#endif  // VANTOREL_DRIVER_LOWER_CASE_H_
