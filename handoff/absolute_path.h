// Which paths the elevated worker takes as naming one file wherever it runs.
#ifndef VANTOREL_HANDOFF_ABSOLUTE_PATH_H_
#define VANTOREL_HANDOFF_ABSOLUTE_PATH_H_

#include <string_view>

// True for a drive letter, a colon and a separator ("C:\..."), or a UNC
// path with server, share and a name in it ("\\server\share\..."); the
// separators being backslashes or slashes, as Windows takes them. False for
// relative paths ("app.exe", "C:app.exe", "\app.exe") and bare roots.
bool IsAbsolutePath(std::u16string_view path);

#endif  // VANTOREL_HANDOFF_ABSOLUTE_PATH_H_
