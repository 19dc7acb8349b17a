// A stand-in file system for the companion's look at dropped items
// (platform/item_platform.h).
//
// FakeItemPlatform() is a table whose entries act on the one FakeItems state
// returned by Items(); ResetItems() empties it: every path is then missing.
// Paths are matched exactly, except by GetFileAttributesW, FindFirstFileW
// and FindFirstFileExW, which find a file or folder in any case of its
// ASCII letters (the exact one first), as a file system that ignores case
// does.
#ifndef VANTOREL_TESTS_SUPPORT_FAKE_ITEM_PLATFORM_H_
#define VANTOREL_TESTS_SUPPORT_FAKE_ITEM_PLATFORM_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/item_platform.h"

struct FakeItem {
  std::uint32_t attributes = 0x80;  // FILE_ATTRIBUTE_NORMAL; kInvalidFileAttributes: see error
  std::uint32_t error = 0;          // GetFileAttributesW's error when attributes are invalid
  std::string bytes;                // the file's content
  std::uint32_t read_error = 0;     // when not 0, ReadFile fails with it
  std::int32_t link_result = -1;    // IShellLinkW_GetPath's HRESULT; E_FAIL-like by default
  std::u16string link_target;
  std::uint64_t folder_index = 0;   // a folder's identity; 0: one of its own, made from its path
  std::uint64_t folder_id_high = 0; // the upper half of its 128-bit file ID
  std::uint64_t volume = 1;         // its volume's serial number
  std::uint32_t list_error = 0;     // when not 0, FindFirstFileExW fails with it
  std::uint32_t identity_error = 0; // when not 0, GetFileInformationByHandle fails with it
  std::u16string long_path = {};    // GetLongPathNameW's answer; empty: the path itself (whose
                                    // last name is FindFirstFileW's answer)
  bool listed = true;               // false: another name of a file (8.3), not in its folder's list
};

struct FakeItems {
  std::map<std::u16string, FakeItem> files;  // by exact path; missing: ERROR_FILE_NOT_FOUND
  std::vector<std::string> calls;            // names of the operations called, in order
  std::vector<std::u16string> looked_at;     // every path asked about, in order
  std::vector<std::u16string> handles;       // the folder of each handle given, in order
  std::vector<bool> handles_open;            // whether each is still open
};

FakeItems& Items();
void ResetItems();
// The folders whose handles are open now, in the order they were given.
std::vector<std::u16string> FakeHeldFolders();
const ItemPlatform& FakeItemPlatform();

// Contents for FakeItem::bytes: a minimal program image (an "MZ" header whose
// e_lfanew is nt_offset, "PE\0\0" there), and a text file.
std::string ProgramImage(std::uint32_t nt_offset = 0x80);
std::string TextFile();

// The folders' entries are the files whose path is the folder's, a "\" and
// a name without "\", in the paths' order.

// Adds files to Items(): a program image, a text file, a folder, and a
// shortcut leading to target.
void AddProgram(const std::u16string& path);
void AddText(const std::u16string& path);
void AddFolder(const std::u16string& path);
void AddShortcut(const std::u16string& path, const std::u16string& target);
// Adds another name (an 8.3 short name, a trailing dot) by which the file
// long_path, already added, is reached: the same file to every look, but
// not in its folder's list.
void AddAlias(const std::u16string& alias, const std::u16string& long_path);

#endif  // VANTOREL_TESTS_SUPPORT_FAKE_ITEM_PLATFORM_H_
