// What the installer hands its package custom actions: the package's family
// and version, the installed package file and the install folder, in the
// custom action's data as "<family>|<version>|<package file>|<folder>".
#ifndef VANTOREL_SETUP_PACKAGE_REQUEST_H_
#define VANTOREL_SETUP_PACKAGE_REQUEST_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/package_platform.h"

struct PackageRequest {
  std::u16string family;
  PackageVersion version{};
  std::u16string package_path;
  std::u16string folder;
};

// The request the data names; none where a part is missing or empty, the
// version is not four numbers of 0 to 65535, or a path is not absolute.
std::optional<PackageRequest> ParsePackageRequest(std::u16string_view data);

// A local path ("C:\Program Files\x") as a file URI
// ("file:///C:/Program%20Files/x"): backslashes become slashes, and every
// character but letters, digits and -._~/: is percent-encoded as UTF-8.
std::u16string FileUri(std::u16string_view path);

// "1.0.0.1".
std::u16string VersionText(const PackageVersion& version);

#endif  // VANTOREL_SETUP_PACKAGE_REQUEST_H_
