// The operations through which the companion, running as the user, looks at
// the items of a dropped selection before it elevates (shell/resolve_items).
//
// Like the other tables, each entry keeps the name of the Windows function
// it stands for and promises only what the companion needs of it.
#ifndef VANTOREL_PLATFORM_ITEM_PLATFORM_H_
#define VANTOREL_PLATFORM_ITEM_PLATFORM_H_

#include <cstdint>
#include <string>
#include <vector>

// One entry of a folder, as FindNextFileW gives it.
struct FolderEntry {
  std::u16string name;         // the entry's own name, without its folder
  std::uint32_t attributes = 0;  // its FILE_ATTRIBUTE_* bits
};

// What a folder is, whatever path reaches it: its volume's serial number and
// its file ID, 128 bits where the volume has them (ReFS reuses the low 64).
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t high = 0;  // the upper 64 bits of the file ID; 0 for a 64-bit index
  std::uint64_t low = 0;
  bool operator<(const FolderIdentity& other) const {
    if (volume != other.volume) return volume < other.volume;
    return high != other.high ? high < other.high : low < other.low;
  }
};

struct ItemPlatform {
  // The FILE_ATTRIBUTE_* bits of path; kInvalidFileAttributes when they
  // cannot be read, with the Win32 error in *error.
  std::uint32_t (*GetFileAttributesW)(const char16_t* path, std::uint32_t* error);
  // Reads up to size bytes of the file path from offset, the file opened for
  // reading only and shared for reading, writing and deleting. 0 with the
  // number of bytes read in *read (fewer at the end of the file), else the
  // Win32 error.
  std::uint32_t (*ReadFile)(const char16_t* path, std::uint64_t offset, std::uint8_t* buffer,
                            std::uint32_t size, std::uint32_t* read);
  // The file-system path a shortcut file (.lnk) leads to, as it stores it
  // (IShellLinkW loaded through IPersistFile, then GetPath), environment
  // strings expanded; the link is not resolved, so nothing is searched and
  // no window is shown. An HRESULT; on success *target is the path, empty
  // when the shortcut leads to no file-system path.
  std::int32_t (*IShellLinkW_GetPath)(const char16_t* path, std::u16string* target);
  // The entries of folder (FindFirstFileExW on "<folder>\*", then
  // FindNextFileW), without "." and "..", in the order the file system gives
  // them. 0, else the Win32 error (an empty folder is no error).
  std::uint32_t (*FindFirstFileExW)(const char16_t* folder, std::vector<FolderEntry>* entries);
  // The path with each of its names in full (GetLongPathNameW: an 8.3 short
  // name becomes the long one; a long name keeps the case it was asked in),
  // for a file or folder that exists; paths of MAX_PATH units or more are
  // asked with the "\\?\" prefix, given back without it. 0, else the Win32
  // error.
  std::uint32_t (*GetLongPathNameW)(const char16_t* path, std::u16string* long_path);
  // The last name of path as the file system spells it, in full and in its
  // real case (FindFirstFileW on the path itself: a long name for an 8.3
  // one), for a file or folder that exists; paths of MAX_PATH units or more
  // are asked with the "\\?\" prefix. 0, else the Win32 error
  // (ERROR_INVALID_NAME for a path holding a wildcard, which would match
  // other names).
  std::uint32_t (*FindFirstFileW)(const char16_t* path, std::u16string* name);
  // The identity of folder (or of a file), the same for every path that
  // reaches it, from the folder opened for its attributes only (FILE_FLAG_BACKUP_SEMANTICS),
  // shared for everything: GetFileInformationByHandleEx's FileIdInfo (the
  // 128-bit file ID and the 64-bit volume serial) where the system and the
  // volume give it, else GetFileInformationByHandle's 64-bit index and
  // 32-bit serial. 0 with the folder's handle in *handle, which the caller
  // keeps open (CloseHandle) while the identity must stay this folder's: a
  // deleted folder's ID may pass to a new one. Else the Win32 error.
  std::uint32_t (*GetFileInformationByHandleEx)(const char16_t* folder, FolderIdentity* identity,
                                                void** handle);
  // Closes a handle the table gave.
  void (*CloseHandle)(void* handle);
};

// Windows' values for the codes and flags the resolution uses.
constexpr std::uint32_t kInvalidFileAttributes = 0xFFFFFFFF;  // INVALID_FILE_ATTRIBUTES
constexpr std::uint32_t kFileAttributeDirectory = 0x10;       // FILE_ATTRIBUTE_DIRECTORY
constexpr std::uint32_t kFileAttributeReparsePoint = 0x400;   // FILE_ATTRIBUTE_REPARSE_POINT
constexpr std::uint32_t kErrorPathNotFound = 3;               // ERROR_PATH_NOT_FOUND
constexpr std::uint32_t kErrorInvalidName = 123;              // ERROR_INVALID_NAME

#endif  // VANTOREL_PLATFORM_ITEM_PLATFORM_H_
