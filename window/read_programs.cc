#include "window/read_programs.h"

#include <map>
#include <string>
#include <utility>

#include "driver/lower_case.h"
#include "handoff/absolute_path.h"

namespace {

bool FileIsGone(const ItemPlatform& items, const std::u16string& program) {
  if (!IsAbsolutePath(program)) return false;
  std::uint32_t error = 0;
  if (items.GetFileAttributesW(program.c_str(), &error) != kInvalidFileAttributes) return false;
  return error == kErrorFileNotFound || error == kErrorPathNotFound;
}

}  // namespace

std::int32_t ReadPrograms(const Platform& platform, const ItemPlatform& items,
                          const ShellPlatform& shell, const RuleWalk& walk,
                          const std::function<void(std::vector<FoundProgram>)>& deliver) {
  std::map<std::u16string, bool> missing;  // by key, each program looked at once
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
      const auto [at, added] = missing.emplace(found.key, false);
      if (added) at->second = FileIsGone(items, rule.program);
      found.missing = at->second;
      batch.push_back(std::move(found));
    }
    if (batch.size() >= kBatchPrograms ||
        (!batch.empty() && shell.GetTickCount64() - last_delivery >= kBatchMs)) {
      hand_on();
    }
  });
  hand_on();
  return result;
}
