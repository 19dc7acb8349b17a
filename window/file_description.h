// Which of a program file's version texts the window shows as its
// description.
#ifndef VANTOREL_WINDOW_FILE_DESCRIPTION_H_
#define VANTOREL_WINDOW_FILE_DESCRIPTION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window_platform.h"

// The most UTF-16 units of a description the window keeps: more than a
// list's cell shows.
constexpr std::size_t kMostDescriptionUnits = 260;

// The FileDescription of the translation that best fits the user's UI
// language (a LANGID): that language itself, then its table's language as
// the window's texts fall back (for Chinese, the script's), then any of the
// same primary language, else the first listed; ties go to the first
// listed, and a translation without a description is passed over. Control
// characters (a tab or line break would split the copied row) read as
// blanks, blanks at either end are dropped, and the text is cut to
// kMostDescriptionUnits (never inside a surrogate pair). Empty when none
// has a description.
std::u16string DescriptionFor(const std::vector<VersionTranslation>& translations,
                              std::uint16_t ui_language);

#endif  // VANTOREL_WINDOW_FILE_DESCRIPTION_H_
