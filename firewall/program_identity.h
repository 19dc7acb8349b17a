// Which file a program's path stands for, however it is spelled: the one
// test the worker, the window and Explorer's side share of whether two
// paths name one program.
#ifndef VANTOREL_FIREWALL_PROGRAM_IDENTITY_H_
#define VANTOREL_FIREWALL_PROGRAM_IDENTITY_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/item_platform.h"
#include "platform/platform.h"

struct ProgramIdentity {
  std::u16string key;                  // ProgramKey of the path, its names in full where it exists
  std::optional<FolderIdentity> file;  // the file's volume and ID, where it exists and answers
};

// The path's identity: its canonical path (CanonicalPath) with each name in
// full (GetLongPathNameW) where the file exists, lower-cased, and the file's
// identity (GetFileInformationByHandleEx, its handle closed again). A path
// without a canonical form is its lower-cased text and nothing more.
ProgramIdentity IdentifyProgram(const Platform& platform, const ItemPlatform& items,
                                std::u16string_view path);

// The identity's key alone: ProgramKey with each name in full where the file
// exists (GetLongPathNameW), without opening the file.
std::u16string LongProgramKey(const Platform& platform, const ItemPlatform& items,
                              std::u16string_view path);

// Whether two identities are one program: the same key, or both files
// there with one identity.
bool SameProgram(const ProgramIdentity& one, const ProgramIdentity& other);

#endif  // VANTOREL_FIREWALL_PROGRAM_IDENTITY_H_
