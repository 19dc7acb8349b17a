/*
 * Turns a path into a key that its spellings share and, where the file answers, the file's own
 * identity, so that SameProgram can match by text first and by file second. A path without a
 * canonical form never reaches the file system.
 */
#include "firewall/program_identity.h"

#include "driver/lower_case.h"
#include "firewall/canonical_path.h"

namespace {

std::u16string LongKeyOf(const Platform& platform, const ItemPlatform& items,
                         const std::u16string& canonical) {
  std::u16string full;
  // The long form is made canonical again: a path the file system spells
  // otherwise still gets the key its spellings share.
  std::optional<std::u16string> long_form;
  if (items.GetLongPathNameW(canonical.c_str(), &full) == 0) long_form = CanonicalPath(full);
  // The canonical path serves both when the call fails and when the long form has no canonical
  // form of its own.
  return LowerWide(platform, long_form ? *long_form : canonical);
}

}  // namespace

std::u16string LongProgramKey(const Platform& platform, const ItemPlatform& items,
                              std::u16string_view path) {
  const std::optional<std::u16string> canonical = CanonicalPath(path);
  return canonical ? LongKeyOf(platform, items, *canonical) : LowerWide(platform, path);
}

ProgramIdentity IdentifyProgram(const Platform& platform, const ItemPlatform& items,
                                std::u16string_view path) {
  const std::optional<std::u16string> canonical = CanonicalPath(path);
  if (!canonical) return ProgramIdentity{LowerWide(platform, path), std::nullopt};
  ProgramIdentity identity{LongKeyOf(platform, items, *canonical), std::nullopt};
  FolderIdentity file;
  void* handle = nullptr;
  if (items.GetFileInformationByHandleEx(canonical->c_str(), &file, &handle) == 0) {
    items.CloseHandle(handle);
    identity.file = file;
  }
  return identity;
}

bool SameProgram(const ProgramIdentity& one, const ProgramIdentity& other) {
  if (one.key == other.key) return true;
  // Neither being less than the other counts as equal. If either side has no file identity, only
  // the keys can match.
  return one.file && other.file && !(*one.file < *other.file) && !(*other.file < *one.file);
}
