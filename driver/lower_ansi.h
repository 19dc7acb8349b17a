// Lower-casing of byte strings by the system's ANSI mapping.
#ifndef VANTOREL_DRIVER_LOWER_ANSI_H_
#define VANTOREL_DRIVER_LOWER_ANSI_H_

#include <string>
#include <string_view>

#include "driver/platform.h"

// A new string of the same length, every byte put through CharLowerBuffA;
// the empty string without a platform call.
std::string LowerAnsi(const Platform& platform, std::string_view text);

#endif  // VANTOREL_DRIVER_LOWER_ANSI_H_
