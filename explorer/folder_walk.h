// The programs in a selected folder and its subfolders, collected as the
// user before anything is elevated, since the firewall has no folder rule.
#ifndef VANTOREL_EXPLORER_FOLDER_WALK_H_
#define VANTOREL_EXPLORER_FOLDER_WALK_H_

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/item_platform.h"

// The most programs one selection's folders may hold: thousands of rules
// slow the firewall down.
constexpr std::size_t kFolderProgramLimit = 1000;
// How many entries of one folder the walk looks at between two questions to
// keep_going: a folder of many files takes long to read.
constexpr std::size_t kEntriesBetweenLooks = 32;

struct FolderFound {
  std::u16string folder;                 // as selected
  std::vector<std::u16string> programs;  // in the order met
  std::size_t unreadable = 0;            // folders and files in it that could not be read
  std::size_t again = 0;                 // folders in it skipped: the walk had been in them
};

struct FolderWalk {
  std::vector<FolderFound> folders;  // one per folder walked, in the selection's order
  std::size_t found = 0;             // programs found in all of them
  bool over_limit = false;           // more than the limit: the walk stopped there
  bool cancelled = false;            // keep_going said no: the walk stopped there
};

// Walks each folder and its subfolders, depth first (a folder's files before
// its subfolders, each in the order the file system gives them), and
// collects every program image (RefusalOfFile) whatever its name. Entries
// that are reparse points (junctions, symbolic links, mount points) are
// neither followed nor looked at, and a folder already entered (by its
// identity, so also through a link the file system does not mark) is not
// entered again, also across the selection's folders: it counts as again
// for the selected folder where it was met. Every entered folder's handle
// stays open until the walk ends. A folder that cannot be listed or
// identified, and a file that cannot be read, counts as unreadable. Stops
// once more than limit programs are found (found is then limit + 1), or
// when keep_going(found), asked before each folder is read and after every
// kEntriesBetweenLooks entries of one, says false.
FolderWalk WalkFolders(const ItemPlatform& items, const std::vector<std::u16string>& folders,
                       std::size_t limit, const std::function<bool(std::size_t)>& keep_going);

#endif  // VANTOREL_EXPLORER_FOLDER_WALK_H_
