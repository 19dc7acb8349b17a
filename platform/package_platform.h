// The operations through which the installer's custom action
// (VantorelSetup.dll) registers the Windows 11 package: the build of
// Windows, Windows' package manager (Windows.Management.Deployment), and the
// installer's log.
//
// As in the other tables, each entry keeps the name of the Windows function
// it stands for and promises only what the registration needs of it. The
// package manager's operations wait until Windows has finished them.
#ifndef VANTOREL_PLATFORM_PACKAGE_PLATFORM_H_
#define VANTOREL_PLATFORM_PACKAGE_PLATFORM_H_

#include <array>
#include <cstdint>
#include <string>

// A package version's four fields: major, minor, build, revision.
using PackageVersion = std::array<std::uint16_t, 4>;

// How one of the package manager's operations ended: its HRESULT (0 when it
// succeeded) and the text Windows gave with a failure.
struct PackageResult {
  std::int32_t error = 0;
  std::u16string text;

  bool succeeded() const { return error == 0; }
};

// The package of a family as Windows has it, for any user or staged.
struct InstalledPackage {
  bool found = false;
  std::u16string full_name;
  PackageVersion version{};
  PackageResult lookup;  // a failure of the look itself (found is false then)
};

struct PackagePlatform {
  // The build number of the running Windows (not one a compatibility shim
  // makes up).
  std::uint32_t (*RtlGetVersion)();
  // The package of the family, if there is one.
  InstalledPackage (*FindPackagesByPackageFamilyName)(const std::u16string& family);
  // Stages the package at package_uri for the machine, its files in the
  // folder at external_uri (a package with external location).
  PackageResult (*StagePackageByUriAsync)(const std::u16string& package_uri,
                                          const std::u16string& external_uri);
  // Provisions the staged family for every user, present and future.
  PackageResult (*ProvisionPackageForAllUsersAsync)(const std::u16string& family);
  // Takes the family's provisioning back.
  PackageResult (*DeprovisionPackageForAllUsersAsync)(const std::u16string& family);
  // Removes the package for every user (RemovalOptions.RemoveForAllUsers).
  PackageResult (*RemovePackageAsync)(const std::u16string& full_name);
  // Writes a line into the installer's log.
  void (*MsiProcessMessage)(const std::u16string& line);
};

#endif  // VANTOREL_PLATFORM_PACKAGE_PLATFORM_H_
