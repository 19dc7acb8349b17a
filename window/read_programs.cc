#include "window/read_programs.h"

#include <map>
#include <set>
#include <string>
#include <utility>

#include "driver/lower_case.h"
#include "firewall/vantorel_rule.h"
#include "firewall/canonical_path.h"
#include "firewall/program_identity.h"

namespace {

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

// The programs of one folder whose files are gone, or cannot be looked at
// now. The folder is listed once when it holds several of them; a file the
// list shows is there. Any other is looked at itself: gone only when
// Windows says the file or its folder does not exist and the volume's root
// answers; any other answer cannot tell.
void FindGone(const Platform& platform, const ItemPlatform& items,
              const std::vector<const FoundProgram*>& programs,
              std::map<std::u16string, bool>& roots, std::vector<FoundProgram>* gone) {
  const std::u16string first = CanonicalPath(programs.front()->rule.program).value();
  std::set<std::u16string> names;
  if (programs.size() >= kListFolderFrom) {
    std::vector<FolderEntry> entries;
    if (items.FindFirstFileExW(VerbatimForm(FolderOf(first)).c_str(), &entries) == 0) {
      for (const FolderEntry& entry : entries) names.insert(LowerWide(platform, entry.name));
    }
  }
  for (const FoundProgram* program : programs) {
    if (names.count(FileNameOf(program->key)) != 0) continue;
    // Not listed, not in the list (an 8.3 name is not), or no list.
    const std::u16string path = CanonicalPath(program->rule.program).value();
    std::uint32_t error = 0;
    if (items.GetFileAttributesW(VerbatimForm(path).c_str(), &error) != kInvalidFileAttributes) {
      continue;
    }
    FoundProgram looked{program->rule, program->key, false, false};
    if (IsGoneError(error) && RootAnswers(items, RootOf(path), roots)) {
      looked.missing = true;
    } else {
      looked.unavailable = true;
    }
    gone->push_back(std::move(looked));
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
    also.push_back(std::move(found));
  }
  if (!also.empty()) deliver(std::move(also));
  // Then whose files are gone, folder by folder (by the folder's key); a
  // path without a canonical form names no file to look at.
  std::map<std::u16string, std::vector<const FoundProgram*>> folders;
  for (const FoundProgram& program : firsts) {
    if (CanonicalPath(program.rule.program)) folders[FolderOf(program.key)].push_back(&program);
  }
  std::vector<FoundProgram> gone;
  std::map<std::u16string, bool> roots;
  for (const auto& [folder, programs] : folders) FindGone(platform, items, programs, roots, &gone);
  if (!gone.empty()) deliver(std::move(gone));
  return result;
}
