#include "window/read_programs.h"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "driver/lower_case.h"
#include "firewall/vantorel_rule.h"
#include "firewall/canonical_path.h"
#include "firewall/program_identity.h"
#include "window/spelled_path.h"

namespace {

constexpr std::size_t kMaxPath = 260;  // MAX_PATH: longer paths are shown as their rules name them

bool IsGoneError(std::uint32_t error) {
  return error == kErrorFileNotFound || error == kErrorPathNotFound;
}

// Whether a volume's root answers (a drive that is there, a share that is
// reached), asked once for each root.
bool RootAnswers(const ItemPlatform& items, const std::u16string& root,
                 std::map<std::u16string, bool>& roots) {
  const auto [at, added] = roots.emplace(root, false);
  if (added) {
    std::uint32_t error = 0;
    at->second = items.GetFileAttributesW(root.c_str(), &error) != kInvalidFileAttributes;
  }
  return at->second;
}

// The path of a file that is there as the file system spells it, each
// name in full and in its real case; empty where it cannot be spelled.
std::u16string OnDisk(const ItemPlatform& items, const std::u16string& canonical,
                      Spellings& spellings) {
  std::u16string spelled;
  if (canonical.size() >= kMaxPath || SpelledPath(items, canonical, spellings, &spelled) != 0) {
    return std::u16string();
  }
  return spelled;
}

// name in folder; a drive's root ends in its separator already.
std::u16string JoinedPath(const std::u16string& folder, const std::u16string& name) {
  return folder.back() == u'\\' ? folder + name : folder + u'\\' + name;
}

// What the look at one folder's programs says: each gone, or not to be
// looked at now, or there, with its path as it is on disk. The folder is
// listed once when it holds several of them, by its name on disk (which
// the file system finds at once); a file the list shows is there, by the
// name the list gives. Any other is looked at itself: gone only when
// Windows says the file or its folder does not exist and the volume's root
// answers; any other answer cannot tell.
void LookAtFolder(const Platform& platform, const ItemPlatform& items,
                  const std::vector<const FoundProgram*>& programs, Spellings& spellings,
                  std::map<std::u16string, bool>& roots, std::vector<FoundProgram>* looked_at) {
  const std::u16string first = CanonicalPath(programs.front()->rule.program).value();
  std::map<std::u16string, std::u16string> names;  // lower-cased: as the list gives it
  std::u16string folder_on_disk;
  if (programs.size() >= kListFolderFrom) {
    const std::u16string folder = FolderOf(first);
    folder_on_disk = OnDisk(items, folder, spellings);
    std::vector<FolderEntry> entries;
    if (items.FindFirstFileExW(VerbatimForm(folder_on_disk.empty() ? folder : folder_on_disk).c_str(),
                               &entries) == 0) {
      for (const FolderEntry& entry : entries) names.emplace(LowerWide(platform, entry.name), entry.name);
    }
  }
  for (const FoundProgram* program : programs) {
    FoundProgram looked{program->rule, program->key, false, false};
    looked.repeats_rule = true;
    const auto listed = names.find(FileNameOf(program->key));
    if (listed != names.end()) {
      if (!folder_on_disk.empty()) looked.shown = JoinedPath(folder_on_disk, listed->second);
      looked_at->push_back(std::move(looked));
      continue;
    }
    // Not listed, not in the list (an 8.3 name is not), or no list. Asked
    // by its folder's name on disk where its path names the folder the
    // same way letter for letter, which the file system then finds at once.
    const std::u16string path = CanonicalPath(program->rule.program).value();
    const bool same_folder = !folder_on_disk.empty() && FolderOf(path) == FolderOf(first);
    const std::u16string asked =
        same_folder ? JoinedPath(folder_on_disk, FileNameOf(path)) : VerbatimForm(path);
    std::uint32_t error = 0;
    if (items.GetFileAttributesW(asked.c_str(), &error) != kInvalidFileAttributes) {
      looked.shown = OnDisk(items, path, spellings);
    } else if (IsGoneError(error) && RootAnswers(items, RootOf(path), roots)) {
      looked.missing = true;
    } else {
      looked.unavailable = true;
    }
    looked_at->push_back(std::move(looked));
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
  std::map<std::u16string, std::u16string> long_keys;  // of keys that may hold an 8.3 name
  const auto key_of = [&](const std::u16string& program) {
    std::u16string key = ProgramKey(platform, program);
    // Only a path with a "~" may hold an 8.3 name: asked once for its long one.
    if (key.find(u'~') == std::u16string::npos) return key;
    const auto [at, added] = long_keys.emplace(key, std::u16string());
    if (added) at->second = LongProgramKey(platform, items, program);
    return at->second;
  };
  std::map<std::u16string, std::u16string> others;  // by key: the first other rule that blocks
  const std::int32_t result = walk([&](const ListedRule& rule) {
    if (IsVantorelRuleName(rule.name)) {
      FoundProgram found{rule, key_of(rule.program), false, false};
      if (seen.insert(found.key).second) firsts.push_back(found);
      batch.push_back(std::move(found));
    } else if (rule.effect != RuleEffect::kSwitchedOff) {
      others.emplace(key_of(rule.program), rule.name);
    }
    if (batch.size() >= kBatchPrograms ||
        (!batch.empty() && shell.GetTickCount64() - last_delivery >= kBatchMs)) {
      hand_on();
    }
  });
  hand_on();
  // The programs another's rule blocks too.
  std::vector<FoundProgram> also;
  for (const FoundProgram& program : firsts) {
    const auto other = others.find(program.key);
    if (other == others.end()) continue;
    FoundProgram found = program;
    found.other_rule = other->second;
    found.repeats_rule = true;
    also.push_back(std::move(found));
  }
  if (!also.empty()) deliver(std::move(also));
  // Then whose files are gone, folder by folder (by the folder's key); a
  // path without a canonical form names no file to look at.
  std::map<std::u16string, std::vector<const FoundProgram*>> folders;
  for (const FoundProgram& program : firsts) {
    if (CanonicalPath(program.rule.program)) folders[FolderOf(program.key)].push_back(&program);
  }
  std::vector<FoundProgram> looked;
  std::map<std::u16string, bool> roots;
  Spellings spellings;
  for (const auto& [folder, programs] : folders) {
    LookAtFolder(platform, items, programs, spellings, roots, &looked);
  }
  if (!looked.empty()) deliver(std::move(looked));
  return result;
}
