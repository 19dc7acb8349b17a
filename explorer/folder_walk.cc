#include "explorer/folder_walk.h"

#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "explorer/resolve_items.h"

namespace {

std::u16string Joined(const std::u16string& folder, const std::u16string& name) {
  if (!folder.empty() && folder.back() == u'\\') return folder + name;
  return folder + u'\\' + name;
}

struct Walk {
  const ItemPlatform& items;
  std::size_t limit;
  const std::function<bool(std::size_t)>& keep_going;
  std::set<FolderIdentity> entered{};
  // The entered folders' handles, open until the walk ends: while a handle
  // is open, no other folder can come to have its identity.
  std::vector<void*> held{};
  FolderWalk result{};

  Walk(const ItemPlatform& items_, std::size_t limit_,
       const std::function<bool(std::size_t)>& keep_going_)
      : items(items_), limit(limit_), keep_going(keep_going_) {}
  ~Walk() {
    for (void* handle : held) items.CloseHandle(handle);
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  bool Stopped() const { return result.over_limit || result.cancelled; }

  // Enters the folder: false, counted, when it cannot be identified or the
  // walk has been in it already.
  bool Enter(const std::u16string& folder, FolderFound& found) {
    FolderIdentity identity;
    held.push_back(nullptr);  // the room first: a handle given is never lost
    if (items.GetFileInformationByHandleEx(folder.c_str(), &identity, &held.back()) != 0) {
      held.pop_back();
      ++found.unreadable;
      return false;
    }
    if (!entered.insert(identity).second) {
      items.CloseHandle(held.back());
      held.pop_back();
      ++found.again;
      return false;
    }
    return true;
  }

  // Collects the programs among one folder's entries and returns its
  // subfolders, in order; none when it was entered before or cannot be read.
  std::vector<std::u16string> Read(const std::u16string& folder, FolderFound& found) {
    std::vector<FolderEntry> entries;
    std::vector<std::u16string> subfolders;
    if (!Enter(folder, found)) return subfolders;
    if (items.FindFirstFileExW(folder.c_str(), &entries) != 0) {
      ++found.unreadable;
      return subfolders;
    }
    std::size_t looked_at = 0;
    for (const FolderEntry& entry : entries) {
      if (++looked_at % kEntriesBetweenLooks == 0 && !keep_going(result.found)) {
        result.cancelled = true;
        break;
      }
      if ((entry.attributes & kFileAttributeReparsePoint) != 0) continue;
      std::u16string path = Joined(folder, entry.name);
      if ((entry.attributes & kFileAttributeDirectory) != 0) {
        subfolders.push_back(std::move(path));
        continue;
      }
      const std::optional<PathEnd> refusal = RefusalOfFile(items, path);
      if (refusal == PathEnd::kRefusedUnreadable) ++found.unreadable;
      if (refusal) continue;
      if (++result.found > limit) {
        result.over_limit = true;
        break;
      }
      found.programs.push_back(std::move(path));
    }
    return subfolders;
  }

  // The folder's files, then its subfolders in order.
  void Tree(const std::u16string& root, FolderFound& found) {
    std::vector<std::u16string> pending{root};
    while (!pending.empty() && !Stopped()) {
      const std::u16string folder = std::move(pending.back());
      pending.pop_back();
      if (!keep_going(result.found)) {
        result.cancelled = true;
        return;
      }
      std::vector<std::u16string> subfolders = Read(folder, found);
      pending.insert(pending.end(), std::make_move_iterator(subfolders.rbegin()),
                     std::make_move_iterator(subfolders.rend()));
    }
  }
};

}  // namespace

FolderWalk WalkFolders(const ItemPlatform& items, const std::vector<std::u16string>& folders,
                       std::size_t limit, const std::function<bool(std::size_t)>& keep_going) {
  Walk walk(items, limit, keep_going);
  for (const std::u16string& folder : folders) {
    if (walk.Stopped()) break;
    walk.result.folders.push_back(FolderFound{folder, {}, 0, 0});
    walk.Tree(folder, walk.result.folders.back());
  }
  return walk.result;
}
