// A path as the file system spells it, each folder on the way asked for
// once while the window reads the rules.
#ifndef VANTOREL_WINDOW_SPELLED_PATH_H_
#define VANTOREL_WINDOW_SPELLED_PATH_H_

#include <cstdint>
#include <map>
#include <string>

#include "platform/item_platform.h"

// The paths spelled so far (and the folders on their way), by the path as
// it was asked for, letter for letter.
using Spellings = std::map<std::u16string, std::u16string>;

// canonical (a path in CanonicalPath's form) with each name after its root
// as the file system spells it, in full and in its real case
// (ItemPlatform::FindFirstFileW), and a drive's letter in capitals. A name
// is asked for only where spellings does not already hold the path up to
// it; what is asked is kept there. 0 with the path in *spelled, else the
// Win32 error of the first name that could not be looked up.
std::uint32_t SpelledPath(const ItemPlatform& items, const std::u16string& canonical,
                          Spellings& spellings, std::u16string* spelled);

#endif  // VANTOREL_WINDOW_SPELLED_PATH_H_
