#include "texts/plain_text.h"

#include <algorithm>
#include <map>

#include "rules/rule_name.h"
#include "texts/messages.h"

namespace {

// Windows ignores letter case in file names; ASCII folding is enough to
// tell which names to tell apart by their folder.
std::u16string FoldedAscii(std::u16string_view text) {
  std::u16string folded(text);
  std::transform(folded.begin(), folded.end(), folded.begin(), [](char16_t unit) {
    // Units outside A to Z pass unchanged, so names that differ only in the case of a letter such
    // as Ł count as different.
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
  });
  return folded;
}

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

// The path without its file name and the separator before it; a root such
// as "C:\" keeps its separator.
std::u16string_view FolderPart(std::u16string_view path, std::u16string_view name) {
  // The cut goes by length alone, so name must be the tail of path.
  std::u16string_view folder = path.substr(0, path.size() - name.size());
  // A separator after a colon or another separator stays, and the size test keeps a lone one:
  // "C:\A\" becomes "C:\A", while "C:\" is left whole.
  if (folder.size() > 1 && IsSeparator(folder.back()) && folder[folder.size() - 2] != u':' &&
      !IsSeparator(folder[folder.size() - 2])) {
    folder.remove_suffix(1);
  }
  return folder;
}

}  // namespace

std::u16string JoinedWithAnd(const Messages& messages, const std::vector<std::u16string>& parts) {
  if (parts.empty()) return std::u16string();
  if (parts.size() == 2) return Text(messages, IDS_LIST_TWO, {parts[0], parts[1]});
  std::u16string text = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // The text so far is the first insertion of the next pattern: for a, b, c the middle pattern
    // joins a and b at i = 1, then the end pattern joins that result and c at i = 2.
    text = Text(messages, i + 1 == parts.size() ? IDS_LIST_END : IDS_LIST_MIDDLE, {text, parts[i]});
  }
  return text;
}

std::u16string JoinedWithMore(const Messages& messages, const std::vector<std::u16string>& parts,
                              std::size_t named) {
  if (parts.size() <= named) return JoinedWithAnd(messages, parts);
  std::u16string more = CountText(messages, IDS_AND_MORE_ONE, parts.size() - named);
  if (named == 0) return more;
  std::u16string text = parts[0];
  for (std::size_t i = 1; i < named; ++i) text = Text(messages, IDS_LIST_MIDDLE, {text, parts[i]});
  return Text(messages, IDS_LIST_REST, {text, more});
}

std::vector<std::u16string> ShownNames(const Messages& messages,
                                       const std::vector<std::u16string>& paths) {
  std::map<std::u16string, std::size_t> uses;
  for (const std::u16string& path : paths) ++uses[FoldedAscii(FileNamePart(path))];
  std::vector<std::u16string> names;
  names.reserve(paths.size());
  for (const std::u16string& path : paths) {
    const std::u16string_view name = FileNamePart(path);
    const std::u16string_view folder = FolderPart(path, name);
    if (name.empty()) {
      names.emplace_back(path);
    } else if (uses[FoldedAscii(name)] > 1 && !folder.empty()) {
      names.push_back(
          Text(messages, IDS_NAME_IN_FOLDER, {std::u16string(name), std::u16string(folder)}));
    } else {
      names.emplace_back(name);
    }
  }
  return names;
}

std::u16string WithoutAccessKey(std::u16string_view label) {
  std::u16string named;
  for (std::size_t i = 0; i < label.size(); ++i) {
    constexpr std::size_t kBracketedKey = 4;  // "(&B)"
    if (label.substr(i, 2) == u"(&" && i + kBracketedKey <= label.size() &&
        label[i + kBracketedKey - 1] == u')') {
      i += kBracketedKey - 1;
      continue;
    }
    if (label[i] == u'&' && i + 1 < label.size()) ++i;
    named.push_back(label[i]);
  }
  return named;
}
