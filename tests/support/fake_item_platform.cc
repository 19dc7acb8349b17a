#include "tests/support/fake_item_platform.h"

#include <algorithm>
#include <cstring>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "tests/support/alloc_probe.h"

namespace {

FakeItems state;

constexpr std::uint32_t kFileNotFound = 2;  // ERROR_FILE_NOT_FOUND
constexpr std::uint32_t kPathNotFound = 3;  // ERROR_PATH_NOT_FOUND

// ASCII letters folded: the names the tests give differ in case only there.
bool SameName(const std::u16string& a, const std::u16string& b) {
  const auto fold = [](char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
  };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [&fold](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

// The file of path in any case of its ASCII letters, the exact one first.
std::map<std::u16string, FakeItem>::iterator FindAnyCase(const std::u16string& path) {
  const auto exact = state.files.find(path);
  if (exact != state.files.end()) return exact;
  return std::find_if(state.files.begin(), state.files.end(),
                      [&path](const auto& file) { return SameName(file.first, path); });
}

std::uint32_t Attributes(const char16_t* path, std::uint32_t* error) {
  AllocProbePause pause;
  state.calls.emplace_back("GetFileAttributesW");
  state.looked_at.emplace_back(path);
  const auto found = FindAnyCase(path);
  if (found == state.files.end()) {
    *error = kFileNotFound;
    return kInvalidFileAttributes;
  }
  if (found->second.attributes == kInvalidFileAttributes) *error = found->second.error;
  return found->second.attributes;
}

std::uint32_t Read(const char16_t* path, std::uint64_t offset, std::uint8_t* buffer,
                   std::uint32_t size, std::uint32_t* read) {
  AllocProbePause pause;
  state.calls.emplace_back("ReadFile");
  state.looked_at.emplace_back(path);
  const auto found = state.files.find(path);
  if (found == state.files.end()) return kFileNotFound;
  const FakeItem& item = found->second;
  if (item.read_error != 0) return item.read_error;
  // The comparison comes first because the sizes are unsigned and the difference would wrap. An
  // offset at or past the end reads 0 bytes and still succeeds; a 100-byte file read at offset 90
  // with size 64 gives 10.
  const std::uint64_t available = offset < item.bytes.size() ? item.bytes.size() - offset : 0;
  *read = static_cast<std::uint32_t>(std::min<std::uint64_t>(available, size));
  if (*read != 0) std::memcpy(buffer, item.bytes.data() + offset, *read);
  return 0;
}

std::int32_t LinkPath(const char16_t* path, std::u16string* target) {
  AllocProbePause pause;
  state.calls.emplace_back("IShellLinkW_GetPath");
  state.looked_at.emplace_back(path);
  const auto found = state.files.find(path);
  if (found == state.files.end()) return -1;
  // A failing result leaves the caller's string as it was.
  if (found->second.link_result >= 0) *target = found->second.link_target;
  return found->second.link_result;
}

std::uint32_t Entries(const char16_t* folder, std::vector<FolderEntry>* entries) {
  AllocProbePause pause;
  state.calls.emplace_back("FindFirstFileExW");
  state.looked_at.emplace_back(folder);
  const auto found = FindAnyCase(folder);
  if (found == state.files.end()) return kPathNotFound;
  if (found->second.list_error != 0) return found->second.list_error;
  std::u16string prefix(found->first);
  if (prefix.empty() || prefix.back() != u'\\') prefix += u'\\';
  for (auto it = state.files.upper_bound(prefix); it != state.files.end(); ++it) {
    const std::u16string& path = it->first;
    if (path.compare(0, prefix.size(), prefix) != 0) break;
    const std::u16string name = path.substr(prefix.size());
    if (name.find(u'\\') == std::u16string::npos && it->second.listed) {
      entries->push_back(FolderEntry{name, it->second.attributes});
    }
  }
  return 0;
}

std::uint32_t LongPath(const char16_t* path, std::u16string* long_path) {
  AllocProbePause pause;
  state.calls.emplace_back("GetLongPathNameW");
  state.looked_at.emplace_back(path);
  const auto found = state.files.find(path);
  if (found == state.files.end()) return kFileNotFound;
  if (found->second.attributes == kInvalidFileAttributes) return found->second.error;
  *long_path = found->second.long_path.empty() ? found->first : found->second.long_path;
  return 0;
}

// As a file system that ignores case: the file of that path in any case (the
// exact one first), named as it is spelled, or as its long path where it is
// another name of a file.
std::uint32_t FoundName(const char16_t* path, std::u16string* name) {
  AllocProbePause pause;
  state.calls.emplace_back("FindFirstFileW");
  state.looked_at.emplace_back(path);
  const auto found = FindAnyCase(path);
  if (found == state.files.end()) return kFileNotFound;
  if (found->second.attributes == kInvalidFileAttributes) return found->second.error;
  const std::u16string& spelled =
      found->second.long_path.empty() ? found->first : found->second.long_path;
  *name = spelled.substr(spelled.find_last_of(u'\\') + 1);
  return 0;
}

// Handles are their place in handles, counted from 1.
std::uint32_t Identity(const char16_t* folder, FolderIdentity* identity, void** handle) {
  AllocProbePause pause;
  state.calls.emplace_back("GetFileInformationByHandleEx");
  state.looked_at.emplace_back(folder);
  const auto found = state.files.find(folder);
  if (found == state.files.end()) return kPathNotFound;
  if (found->second.identity_error != 0) return found->second.identity_error;
  if (found->second.attributes == kInvalidFileAttributes) return found->second.error;
  identity->volume = found->second.volume;
  identity->high = found->second.folder_id_high;
  identity->low = found->second.folder_index != 0 ? found->second.folder_index
                                                  : std::hash<std::u16string>()(found->first);
  state.handles.emplace_back(folder);
  state.handles_open.push_back(true);
  *handle = reinterpret_cast<void*>(state.handles.size());
  return 0;
}

void Close(void* handle) {
  AllocProbePause pause;
  state.calls.emplace_back("CloseHandle");
  const auto n = reinterpret_cast<std::uintptr_t>(handle);
  // Refuses null, a number beyond those given and a second close of the same handle.
  if (n == 0 || n > state.handles.size() || !state.handles_open[n - 1]) {
    throw std::logic_error("not an open handle the table gave");
  }
  // Marked rather than erased, since erasing would renumber the later handles.
  state.handles_open[n - 1] = false;
}

}  // namespace

FakeItems& Items() { return state; }

void ResetItems() { state = FakeItems{}; }

std::vector<std::u16string> FakeHeldFolders() {
  std::vector<std::u16string> held;
  for (std::size_t n = 0; n < state.handles.size(); ++n) {
    if (state.handles_open[n]) held.push_back(state.handles[n]);
  }
  return held;
}

const ItemPlatform& FakeItemPlatform() {
  static const ItemPlatform platform{Attributes, Read,      LinkPath, Entries,
                                     LongPath,   FoundName, Identity, Close};
  return platform;
}

std::string ProgramImage(std::uint32_t nt_offset) {
  std::string bytes(std::max<std::size_t>(nt_offset + 256, 64), '\0');
  bytes[0] = 'M';
  bytes[1] = 'Z';
  // Little-endian: 0x80 is stored as 80 00 00 00 at 0x3C to 0x3F.
  for (int i = 0; i < 4; ++i) bytes[0x3C + i] = static_cast<char>((nt_offset >> (8 * i)) & 0xFF);
  bytes.replace(nt_offset, 4, std::string("PE\0\0", 4));
  return bytes;
}

std::string TextFile() {
  return "MZ is how this text happens to begin, and it goes on for more than sixty-four bytes.\n";
}

// An existing item is reused: only its bytes change, and attributes or errors set earlier stay.
void AddProgram(const std::u16string& path) { state.files[path].bytes = ProgramImage(); }

void AddText(const std::u16string& path) { state.files[path].bytes = TextFile(); }

void AddFolder(const std::u16string& path) {
  state.files[path].attributes = kFileAttributeDirectory;
}

void AddShortcut(const std::u16string& path, const std::u16string& target) {
  FakeItem& item = state.files[path];
  // The explicit length keeps the three NULs after 'L'. Read as a little-endian number these four
  // bytes are 0x4C, or 76, which is also the length of the whole content.
  item.bytes = std::string("L\0\0\0", 4) + std::string(72, '\x01');
  item.link_result = 0;
  item.link_target = target;
}

void AddAlias(const std::u16string& alias, const std::u16string& long_path) {
  FakeItem item = state.files.at(long_path);
  if (item.folder_index == 0) item.folder_index = std::hash<std::u16string>()(long_path);
  state.files[long_path].folder_index = item.folder_index;
  item.long_path = long_path;
  item.listed = false;
  state.files[alias] = item;
}
