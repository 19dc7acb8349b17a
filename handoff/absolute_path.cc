/*
 * Judges by a path's characters alone, without asking the file system, whether something follows a
 * drive root or a UNC share.
 */
#include "handoff/absolute_path.h"

#include <cstddef>

namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

bool IsDriveLetter(char16_t unit) {
  return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z');
}

// The end of the non-empty name that starts at from, or npos when there is
// none there.
std::size_t NameEnd(std::u16string_view path, std::size_t from) {
  std::size_t end = from;
  while (end < path.size() && !IsSeparator(path[end])) ++end;
  return end > from ? end : std::u16string_view::npos;
}

}  // namespace

bool IsAbsolutePath(std::u16string_view path) {
  if (path.size() > 3 && IsDriveLetter(path[0]) && path[1] == u':' && IsSeparator(path[2])) {
    return true;
  }
  if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return false;
  const std::size_t server = NameEnd(path, 2);
  if (server == std::u16string_view::npos || server == path.size()) return false;
  const std::size_t share = NameEnd(path, server + 1);
  // share is the index of the separator after the share, or the size when none follows. For
  // \\s\h\a, of 7 units, it is 5, and 6 < 7 leaves one unit for a name.
  return share != std::u16string_view::npos && share + 1 < path.size();
}
