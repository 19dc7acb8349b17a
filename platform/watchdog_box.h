// What the worker's watchdog hands to the process that shows its box
// (worker_platform.h): the caption, a null, then the text, as UTF-16 units
// on that process's standard input. Portable: the Windows watchdog
// (worker_platform_win32.cc) writes it and reads it back.
#ifndef VANTOREL_PLATFORM_WATCHDOG_BOX_H_
#define VANTOREL_PLATFORM_WATCHDOG_BOX_H_

#include <cstddef>
#include <optional>
#include <string>

// The most bytes a box's input may hold.
constexpr std::size_t kMostWatchdogBoxBytes = 65536 * sizeof(char16_t);

struct WatchdogBox {
  std::u16string caption;
  std::u16string text;
};

// The input for a box of that caption and text.
std::u16string WatchdogBoxInput(const std::u16string& caption, const std::u16string& text);

// The box the bytes read hold; none for bytes no watchdog wrote: cut short
// within a unit, more than kMostWatchdogBoxBytes, no null, an empty caption
// or text.
std::optional<WatchdogBox> ReadWatchdogBox(const std::string& bytes);

#endif  // VANTOREL_PLATFORM_WATCHDOG_BOX_H_
