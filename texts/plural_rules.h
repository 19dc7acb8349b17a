// Which plural form a count takes in a language, by CLDR's cardinal rules
// for whole numbers.
#ifndef VANTOREL_TEXTS_PLURAL_RULES_H_
#define VANTOREL_TEXTS_PLURAL_RULES_H_

#include <cstdint>
#include <vector>

// The forms a message may have; a string ID of a plural message is its
// base ID plus the form's value.
enum class PluralForm : std::uint8_t { kOne = 0, kFew = 1, kMany = 2, kOther = 3 };

// The form that count takes in the language (a Windows primary language ID,
// the low ten bits of a LANGID). A language without a rule of its own takes
// English's.
PluralForm PluralFormOf(std::uint16_t language, std::uint64_t count);

// Every form a whole number can take in the language, in the order of
// PluralForm.
std::vector<PluralForm> PluralFormsOf(std::uint16_t language);

#endif  // VANTOREL_TEXTS_PLURAL_RULES_H_
