#include "window/spelled_path.h"

#include "firewall/canonical_path.h"

std::uint32_t SpelledPath(const ItemPlatform& items, const std::u16string& canonical,
                          Spellings& spellings, std::u16string* spelled) {
  const std::size_t names = RootOf(canonical).size();
  // From the longest part of the path spelled before: most programs share
  // their folder, or all but its last name, with one looked at already.
  std::size_t done = canonical.size();
  auto known = spellings.find(canonical);
  while (known == spellings.end() && done > names) {
    done = canonical.rfind(u'\\', done - 1);
    if (done == std::u16string::npos || done < names) {
      done = names;
      break;
    }
    known = spellings.find(canonical.substr(0, done));
  }
  std::u16string path;
  if (known != spellings.end()) {
    path = known->second;
  } else {
    path = canonical.substr(0, names);
    // The drive's letter as Explorer shows it; Windows keeps the one given.
    if (path.size() >= 2 && path[1] == u':' && path[0] >= u'a' && path[0] <= u'z') {
      path[0] = static_cast<char16_t>(path[0] - (u'a' - u'A'));
    }
  }
  // Then each name after it, as the file system gives it.
  std::size_t start = done == names ? names : done + 1;
  while (start < canonical.size()) {
    std::size_t end = canonical.find(u'\\', start);
    if (end == std::u16string::npos) end = canonical.size();
    if (!path.empty() && path.back() != u'\\') path += u'\\';
    const std::u16string asked = path + canonical.substr(start, end - start);
    std::u16string name;
    const std::uint32_t error = items.FindFirstFileW(asked.c_str(), &name);
    if (error != 0) return error;
    path += name;
    spellings.emplace(canonical.substr(0, end), path);
    start = end + 1;
  }
  *spelled = std::move(path);
  return 0;
}
