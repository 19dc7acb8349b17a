// The programs found in one selected folder, as they travel to the worker
// and back into its report: a run of consecutive entries of a list.
#ifndef VANTOREL_HANDOFF_FOLDER_GROUP_H_
#define VANTOREL_HANDOFF_FOLDER_GROUP_H_

#include <cstddef>
#include <string>

struct FolderGroup {
  std::u16string folder;       // as selected
  std::size_t unreadable = 0;  // entries in it that could not be read
  std::size_t first = 0;       // its programs: entries [first, first + count) of the list
  std::size_t count = 0;
  std::size_t again = 0;       // folders in it skipped: the walk had been in them already
  bool operator==(const FolderGroup& other) const {
    return folder == other.folder && unreadable == other.unreadable && first == other.first &&
           count == other.count && again == other.again;
  }
};

#endif  // VANTOREL_HANDOFF_FOLDER_GROUP_H_
