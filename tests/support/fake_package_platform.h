// A stand-in for Windows' package manager (platform/package_platform.h).
//
// FakePackagePlatform() acts on the one FakePackageManager state returned by
// PackageManager(); ResetPackageManager() puts it back to Windows 11 with no
// package of the family, where every operation succeeds. Operations that
// succeed change what the look finds, as Windows' would: staging leaves the
// staged version there, removing leaves nothing.
#ifndef VANTOREL_TESTS_SUPPORT_FAKE_PACKAGE_PLATFORM_H_
#define VANTOREL_TESTS_SUPPORT_FAKE_PACKAGE_PLATFORM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/package_platform.h"

struct FakePackageManager {
  // What the machine answers.
  std::uint32_t build = 22631;
  InstalledPackage installed;     // what the look finds
  PackageResult lookup_result;    // a failure makes the look fail
  PackageResult stage_result;     // each operation's answer
  PackageResult provision_result;
  PackageResult deprovision_result;
  PackageResult remove_result;
  // The version staging leaves, and the full name a staged package gets.
  PackageVersion staged_version{1, 0, 0, 1};
  std::u16string staged_full_name = u"Vantorel_1.0.0.1_neutral__h1ghqzat2wpb0";
  // What the registration did: each operation as "Name(arguments)", in order.
  std::vector<std::u16string> calls;
  std::vector<std::u16string> log;  // the installer log's lines
};

FakePackageManager& PackageManager();
void ResetPackageManager();
const PackagePlatform& FakePackagePlatform();

#endif  // VANTOREL_TESTS_SUPPORT_FAKE_PACKAGE_PLATFORM_H_
