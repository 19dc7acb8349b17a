// The companion's own small message formatter (total, unlike FormatMessage).
#ifndef VANTOREL_TEXTS_INSERTIONS_H_
#define VANTOREL_TEXTS_INSERTIONS_H_

#include <string>
#include <string_view>
#include <vector>

// pattern with each %1 to %9 replaced by that insertion (%1 is
// insertions[0]) and each %% by one percent sign. A number without an
// insertion, and a % before anything else or at the end, stay as written;
// an insertion's own text is never read for more.
std::u16string Inserted(std::u16string_view pattern, const std::vector<std::u16string>& insertions);

#endif  // VANTOREL_TEXTS_INSERTIONS_H_
