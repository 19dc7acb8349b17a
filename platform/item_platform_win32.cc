#include "platform/item_platform_win32.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>
#include <string_view>

#include "platform/wide_win32.h"

namespace {

// The longest path Windows knows, with its NUL.
constexpr DWORD kLongestPath = 32768;

std::uint32_t Attributes(const char16_t* path, std::uint32_t* error) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path));
  if (attributes == INVALID_FILE_ATTRIBUTES) *error = ::GetLastError();
  return attributes;
}

// Shared for everything, so that a program that is running, being written or
// being deleted can still be looked at, and nothing is held against others.
std::uint32_t Read(const char16_t* path, std::uint64_t offset, std::uint8_t* buffer,
                   std::uint32_t size, std::uint32_t* read) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE file = ::CreateFileW(Wide(path), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError();
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  DWORD done = 0;
  DWORD error = ERROR_SUCCESS;
  if (::SetFilePointerEx(file, position, nullptr, FILE_BEGIN) == FALSE ||
      ::ReadFile(file, buffer, size, &done, nullptr) == FALSE) {
    error = ::GetLastError();
  }
  ::CloseHandle(file);
  // Past the end of the file is no error: nothing is read there.
  if (error == ERROR_NEGATIVE_SEEK || error == ERROR_HANDLE_EOF) {
    error = ERROR_SUCCESS;
    done = 0;
  }
  *read = done;
  return error;
}

template <typename T>
void Let(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

// GetPath without Resolve: Resolve may search the disks or the network for a
// moved target and track links, which the user did not ask for; the path the
// shortcut stores is what it stands for. GetPath gives it expanded where the
// shortcut keeps it with environment strings; what still holds a "%" is
// expanded here, in the user's environment.
HRESULT LinkPath(IShellLinkW* link, const char16_t* path, std::u16string* target) {
  IPersistFile* file = nullptr;
  HRESULT result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
  if (SUCCEEDED(result)) result = file->Load(Wide(path), STGM_READ);
  Let(file);
  if (FAILED(result)) return result;
  std::u16string stored(kLongestPath, u'\0');
  result = link->GetPath(Wide(stored.data()), static_cast<int>(kLongestPath), nullptr, 0);
  if (FAILED(result)) return result;
  stored.resize(stored.find(u'\0'));  // S_FALSE: no file-system path, left empty
  if (stored.find(u'%') != std::u16string::npos) {
    std::u16string expanded(kLongestPath, u'\0');
    const DWORD length = ::ExpandEnvironmentStringsW(Wide(stored.c_str()), Wide(expanded.data()),
                                                     kLongestPath);
    if (length == 0 || length > kLongestPath) return HRESULT_FROM_WIN32(::GetLastError());
    expanded.resize(length - 1);
    stored = std::move(expanded);
  }
  *target = std::move(stored);
  return S_OK;
}

std::int32_t ShortcutTarget(const char16_t* path, std::u16string* target) {
  const HRESULT initialized = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(initialized) && initialized != RPC_E_CHANGED_MODE) return initialized;
  IShellLinkW* link = nullptr;
  HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IShellLinkW, reinterpret_cast<void**>(&link));
  if (SUCCEEDED(result)) {
    try {
      result = LinkPath(link, path, target);
    } catch (...) {
      Let(link);
      if (SUCCEEDED(initialized)) ::CoUninitialize();
      throw;
    }
  }
  Let(link);
  if (SUCCEEDED(initialized)) ::CoUninitialize();
  return result;
}

// Paths of MAX_PATH units or more reach the file system only with the
// "\\?\" prefix; the path is full and canonical already.
constexpr std::u16string_view kVerbatim = u"\\\\?\\";
constexpr std::u16string_view kVerbatimUnc = u"\\\\?\\UNC\\";

std::u16string Verbatim(const std::u16string& path) {
  if (path.size() < MAX_PATH || path.compare(0, kVerbatim.size(), kVerbatim) == 0) return path;
  if (path.compare(0, 2, u"\\\\") == 0) return std::u16string(kVerbatimUnc) + path.substr(2);
  return std::u16string(kVerbatim) + path;
}

// The answer fits MAX_PATH units mostly: asked once with room for that,
// again with the size Windows asks for where it does not.
std::uint32_t LongPath(const char16_t* path, std::u16string* long_path) {
  const std::u16string asked = Verbatim(path);
  std::u16string answer(MAX_PATH, u'\0');
  DWORD length = ::GetLongPathNameW(Wide(asked.c_str()), Wide(answer.data()), MAX_PATH);
  if (length >= MAX_PATH) {
    answer.assign(length, u'\0');
    const DWORD size = length;
    length = ::GetLongPathNameW(Wide(asked.c_str()), Wide(answer.data()), size);
    if (length >= size) return ERROR_INSUFFICIENT_BUFFER;  // renamed meanwhile: not this path
  }
  if (length == 0) return ::GetLastError();
  answer.resize(length);
  if (asked.size() != std::u16string(path).size()) {  // the prefix added goes again
    answer = answer.compare(0, kVerbatimUnc.size(), kVerbatimUnc) == 0
                 ? u"\\\\" + answer.substr(kVerbatimUnc.size())
                 : answer.substr(kVerbatim.size());
  }
  *long_path = std::move(answer);
  return ERROR_SUCCESS;
}

// The entry FindFirstFileW gives for the path itself: its name in full, as
// the file system spells it. A wildcard would find another name.
std::uint32_t FoundName(const char16_t* path, std::u16string* name) {
  const std::u16string asked = Verbatim(path);
  const std::size_t names = asked.compare(0, kVerbatim.size(), kVerbatim) == 0 ? kVerbatim.size() : 0;
  if (asked.find_first_of(u"*?", names) != std::u16string::npos) return ERROR_INVALID_NAME;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(Wide(asked.c_str()), &found);
  if (search == INVALID_HANDLE_VALUE) return ::GetLastError();
  ::FindClose(search);
  *name = reinterpret_cast<const char16_t*>(found.cFileName);
  return ERROR_SUCCESS;
}

// FindExInfoStandard, which Vista has too (FindExInfoBasic came with Windows 7).
std::uint32_t Entries(const char16_t* folder, std::vector<FolderEntry>* entries) {
  std::u16string pattern(folder);
  if (pattern.empty() || pattern.back() != u'\\') pattern += u'\\';
  pattern += u'*';
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW(Wide(pattern.c_str()), FindExInfoStandard, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;  // nothing in it
  }
  DWORD error = ERROR_SUCCESS;
  try {
    do {
      const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
      if (name == u"." || name == u"..") continue;
      entries->push_back(FolderEntry{name, found.dwFileAttributes});
    } while (::FindNextFileW(search, &found) != FALSE);
    error = ::GetLastError();
  } catch (...) {
    ::FindClose(search);
    throw;
  }
  ::FindClose(search);
  return error == ERROR_NO_MORE_FILES ? ERROR_SUCCESS : error;
}

// FILE_ID_INFO, which Windows gives from Windows 8 on (the headers show it
// only to programs that need Windows 8): the volume's 64-bit serial and the
// 128-bit file ID, lowest byte first.
constexpr std::size_t kFileIdBytes = 16;
struct FileIdInformation {
  ULONGLONG volume_serial;
  BYTE file_id[kFileIdBytes];
};
constexpr FILE_INFO_BY_HANDLE_CLASS kFileIdInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(18);

// The 128-bit ID where the volume has one; false where the system or the
// volume's file system does not give it.
bool FileId(HANDLE handle, FolderIdentity* identity) {
  FileIdInformation information{};
  if (::GetFileInformationByHandleEx(handle, kFileIdInfo, &information, sizeof information) ==
      FALSE) {
    return false;
  }
  constexpr unsigned kByteBits = 8;
  constexpr std::size_t kHalf = kFileIdBytes / 2;
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  for (std::size_t i = kHalf; i-- > 0;) {
    low = low << kByteBits | information.file_id[i];
    high = high << kByteBits | information.file_id[kHalf + i];
  }
  identity->volume = information.volume_serial;
  identity->high = high;
  identity->low = low;
  return true;
}

// Opened for its attributes only (no access to its content is needed), and
// shared for everything, so that nothing is held against others while the
// walk keeps it open.
std::uint32_t Identity(const char16_t* folder, FolderIdentity* identity, void** kept) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE handle = ::CreateFileW(Wide(folder), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
  if (!FileId(handle, identity)) {
    BY_HANDLE_FILE_INFORMATION information;
    if (::GetFileInformationByHandle(handle, &information) == FALSE) {
      const DWORD error = ::GetLastError();
      ::CloseHandle(handle);
      return error;
    }
    constexpr unsigned kHighShift = 32;
    identity->volume = information.dwVolumeSerialNumber;
    identity->high = 0;
    identity->low = static_cast<std::uint64_t>(information.nFileIndexHigh) << kHighShift |
                    information.nFileIndexLow;
  }
  *kept = handle;
  return ERROR_SUCCESS;
}

void Close(void* handle) { ::CloseHandle(static_cast<HANDLE>(handle)); }

}  // namespace

const ItemPlatform& ItemWin32Platform() {
  static const ItemPlatform platform{Attributes, Read,      ShortcutTarget, Entries,
                                     LongPath,   FoundName, Identity,       Close};
  return platform;
}
