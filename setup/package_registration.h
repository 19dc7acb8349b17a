// Registers the Windows 11 package for every user of the machine, and
// removes it again, as the installer's deferred custom actions do after the
// files are in place and before they go. Each step and its outcome is a line
// in the installer's log; nothing here fails the install, so that the
// classic context-menu entries keep working whatever the package manager
// says.
#ifndef VANTOREL_SETUP_PACKAGE_REGISTRATION_H_
#define VANTOREL_SETUP_PACKAGE_REGISTRATION_H_

#include <cstdint>

#include "platform/package_platform.h"
#include "setup/package_request.h"

// Windows 11's first build: the first Windows whose Explorer shows a
// packaged handler in its first context menu.
constexpr std::uint32_t kWindows11Build = 22000;

enum class PackageOutcome : std::uint8_t {
  kNotWindows11,       // an older Windows: nothing was done
  kRegistered,         // staged and provisioned for every user
  kAlreadyRegistered,  // this version was there; provisioned again
  kRefused,            // the package manager refused a step (logged)
  kRemoved,            // deprovisioned and removed for every user
  kNotRegistered,      // nothing to remove
};

// Stages the package with the install folder as its external location, then
// provisions it for all users; where this version is staged already, only
// provisions it.
PackageOutcome RegisterPackage(const PackagePlatform& platform, const PackageRequest& request);

// Takes the family's provisioning back and removes its package for every
// user, where Windows has one.
PackageOutcome RemovePackage(const PackagePlatform& platform, const PackageRequest& request);

#endif  // VANTOREL_SETUP_PACKAGE_REGISTRATION_H_
