/*
 * Collects digits from the lowest up, then reverses them.
 */
#include "texts/decimal.h"

#include <algorithm>

std::u16string Decimal(std::uint64_t value) {
  constexpr std::uint64_t kBase = 10;
  std::u16string digits;
  // Runs once even for 0, which gives "0".
  do {
    digits.push_back(static_cast<char16_t>(u'0' + value % kBase));
    value /= kBase;
  } while (value != 0);
  std::reverse(digits.begin(), digits.end());
  return digits;
}
