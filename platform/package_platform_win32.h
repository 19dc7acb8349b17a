// The package platform table that calls Windows' package manager
// (Windows.Management.Deployment.PackageManager, through its ABI) and writes
// into the log of the installer session it is given.
#ifndef VANTOREL_PLATFORM_PACKAGE_PLATFORM_WIN32_H_
#define VANTOREL_PLATFORM_PACKAGE_PLATFORM_WIN32_H_

#include <cstdint>

#include "platform/package_platform.h"

// The table; its MsiProcessMessage writes to the session set last.
const PackagePlatform& Win32PackagePlatform();

// The installer session (an MSIHANDLE) whose log the table writes to.
void SetPackageLogSession(std::uint32_t session);

#endif  // VANTOREL_PLATFORM_PACKAGE_PLATFORM_WIN32_H_
