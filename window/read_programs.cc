#include "window/read_programs.h"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "driver/lower_case.h"
#include "firewall/vantorel_rule.h"
#include "handoff/absolute_path.h"

namespace {

// A program's file, known to be there or not, from a single look.
bool FileIsGone(const ItemPlatform& items, const std::u16string& program) {
  std::uint32_t error = 0;
  if (items.GetFileAttributesW(program.c_str(), &error) != kInvalidFileAttributes) return false;
  return error == kErrorFileNotFound || error == kErrorPathNotFound;
}

bool IsGoneError(std::uint32_t error) {
  return error == kErrorFileNotFound || error == kErrorPathNotFound;
}

// The programs of one folder, whose files are gone: the folder is listed
// once when it holds several of them, else each file is looked at.
void FindGone(const Platform& platform, const ItemPlatform& items,
              const std::vector<const FoundProgram*>& programs, std::vector<FoundProgram>* gone) {
  const std::u16string folder = FolderOf(programs.front()->rule.program);
  std::vector<FolderEntry> entries;
  const std::uint32_t error = programs.size() >= kListFolderFrom
                                  ? items.FindFirstFileExW(folder.c_str(), &entries)
                                  : kErrorFileNotFound;  // not listed
  std::set<std::u16string> names;
  if (programs.size() >= kListFolderFrom && error == 0) {
    for (const FolderEntry& entry : entries) names.insert(LowerWide(platform, entry.name));
  }
  for (const FoundProgram* program : programs) {
    const bool listed = programs.size() >= kListFolderFrom;
    bool missing = false;
    if (listed && error == 0) {
      missing = names.count(FileNameOf(program->key)) == 0;
    } else if (listed && IsGoneError(error)) {
      missing = true;  // the folder itself is gone
    } else {
      // Not listed, or the folder cannot be listed: the file itself is asked.
      missing = FileIsGone(items, program->rule.program);
    }
    if (missing) gone->push_back(FoundProgram{program->rule, program->key, true});
  }
}

}  // namespace

std::int32_t ReadPrograms(const Platform& platform, const ItemPlatform& items,
                          const ShellPlatform& shell, const RuleWalk& walk,
                          const std::function<void(std::vector<FoundProgram>)>& deliver) {
  std::vector<FoundProgram> firsts;          // each program's first rule, in order
  std::set<std::u16string> seen;             // their keys
  std::vector<FoundProgram> batch;
  std::uint64_t last_delivery = shell.GetTickCount64();
  const auto hand_on = [&batch, &deliver, &last_delivery, &shell]() {
    if (batch.empty()) return;
    deliver(std::exchange(batch, {}));
    last_delivery = shell.GetTickCount64();
  };
  const std::int32_t result = walk([&](const ListedRule& rule) {
    if (IsVantorelRuleName(rule.name)) {
      FoundProgram found{rule, LowerWide(platform, rule.program), false};
      if (seen.insert(found.key).second) firsts.push_back(found);
      batch.push_back(std::move(found));
    }
    if (batch.size() >= kBatchPrograms ||
        (!batch.empty() && shell.GetTickCount64() - last_delivery >= kBatchMs)) {
      hand_on();
    }
  });
  hand_on();
  // Then whose files are gone, folder by folder (by the folder's lower-cased
  // path); a path that is not absolute names no file to look at.
  std::map<std::u16string, std::vector<const FoundProgram*>> folders;
  for (const FoundProgram& program : firsts) {
    if (IsAbsolutePath(program.rule.program)) folders[FolderOf(program.key)].push_back(&program);
  }
  std::vector<FoundProgram> gone;
  for (const auto& [folder, programs] : folders) FindGone(platform, items, programs, &gone);
  if (!gone.empty()) deliver(std::move(gone));
  return result;
}
