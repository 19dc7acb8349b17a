// A program's path made full and canonical as Win32 makes it, from the text
// alone: the one spelling of a path that Vantorel compares programs by.
#ifndef VANTOREL_FIREWALL_CANONICAL_PATH_H_
#define VANTOREL_FIREWALL_CANONICAL_PATH_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// "X:\..." or "\\server\share\..." with "\" for every "/", runs of
// separators as one, "." and ".." taken out (never above the drive or the
// share), one trailing dot of each folder's name and the trailing dots and
// blanks of the last name dropped, as Win32 does before it opens a path.
// "\\.\X:\" and "\\.\UNC\" paths go the same way; a "\\?\" or "\\?\UNC\"
// path, which Win32 passes on unchanged, loses its prefix only where the
// rest is canonical already. Letter case is kept. Nothing for a path that
// is not full ("app.exe", "C:app.exe", "\app.exe", "%VAR%\app.exe"), a bare
// root, an NT path ("\??\"), another device path, or a name holding a unit
// no file name may hold (a control character, " < > | * ?).
std::optional<std::u16string> CanonicalPath(std::u16string_view path);

// The root of a canonical path: "X:\", "\\server\share\", or either after
// the "\\?\" (or "\\?\UNC\") prefix it kept.
std::u16string RootOf(std::u16string_view canonical);

// A canonical path as it reaches the file system whatever its length: with
// the "\\?\" (or "\\?\UNC\") prefix from MAX_PATH units on.
std::u16string VerbatimForm(std::u16string_view canonical);

// The key Vantorel compares programs by when it does not look at the file:
// the canonical path lower-cased (LowerWide), or the text itself
// lower-cased where it has no canonical form.
std::u16string ProgramKey(const Platform& platform, std::u16string_view path);

#endif  // VANTOREL_FIREWALL_CANONICAL_PATH_H_
