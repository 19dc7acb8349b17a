// What counts as a program in a dropped selection, decided as the user (who
// sees the user's mapped drives) before anything is elevated.
#ifndef VANTOREL_EXPLORER_RESOLVE_ITEMS_H_
#define VANTOREL_EXPLORER_RESOLVE_ITEMS_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "handoff/path_outcome.h"
#include "platform/item_platform.h"
#include "platform/platform.h"

struct ResolvedItems {
  std::vector<std::u16string> programs;  // distinct programs, in the order first met
  std::vector<PathOutcome> refused;      // PathEnd::kRefused*, item by item, in order
};

// Where a program image's "PE\0\0" signature should be: e_lfanew of a DOS
// header that starts with "MZ"; nothing when header (the file's first size
// bytes) is shorter than a DOS header or has no "MZ".
std::optional<std::uint32_t> NtHeaderOffset(const std::uint8_t* header, std::size_t size);

// Nothing when the file path holds a program image (an "MZ" header whose
// e_lfanew leads to "PE\0\0", whatever its extension), else why not:
// kRefusedFolder, kRefusedMissing, kRefusedNotProgram or kRefusedUnreadable.
std::optional<PathEnd> RefusalOfFile(const ItemPlatform& items, const std::u16string& path);

// Sorts the selection's items: a program image (an "MZ" header whose e_lfanew
// leads to "PE\0\0", whatever its extension) is a program; a shortcut (.lnk)
// stands for the program it leads to, and is refused as kRefusedShortcut when
// that is no program (a folder, a shortcut, a missing or unreadable file, no
// absolute path, or a broken link). Anything else is refused: a folder,
// a missing file (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND), a file that
// cannot be read, one that is no program image. An item met a second time
// (the same lower-cased path) counts once, and so does a program (the same
// key, ProgramKey: the same program however its path is spelled).
// before_each, when given, is called before each item is looked at.
ResolvedItems ResolveItems(const Platform& platform, const ItemPlatform& items,
                           const std::vector<std::u16string>& paths,
                           const std::function<void()>& before_each = {});

#endif  // VANTOREL_EXPLORER_RESOLVE_ITEMS_H_
