// The file paths in a data object Explorer hands a drop target.
#ifndef VANTOREL_PLATFORM_SHELL_DROPPED_PATHS_WIN32_H_
#define VANTOREL_PLATFORM_SHELL_DROPPED_PATHS_WIN32_H_

#include <objidl.h>

#include <string>
#include <vector>

// The paths of its CF_HDROP list; where it has none, the file-system paths
// of its shell items (items without one are skipped). Empty when neither
// can be read.
std::vector<std::u16string> DroppedPaths(IDataObject* data);

#endif  // VANTOREL_PLATFORM_SHELL_DROPPED_PATHS_WIN32_H_
