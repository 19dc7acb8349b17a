#include "setup/package_registration.h"

#include <string>

namespace {

constexpr char16_t kPrefix[] = u"Vantorel: ";
constexpr unsigned kHexDigits = 8;
constexpr unsigned kNibble = 4;
constexpr std::uint32_t kLowNibble = 0xF;
constexpr std::uint32_t kDecimal = 10;

std::u16string Hex(std::int32_t error) {
  const auto bits = static_cast<std::uint32_t>(error);
  std::u16string text = u"0x";
  for (unsigned i = kHexDigits; i-- > 0;) {
    text += u"0123456789ABCDEF"[(bits >> (i * kNibble)) & kLowNibble];
  }
  return text;
}

std::u16string Decimal(std::uint32_t value) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % kDecimal));
    value /= kDecimal;
  } while (value != 0);
  return digits;
}

void Log(const PackagePlatform& platform, const std::u16string& line) {
  platform.MsiProcessMessage(kPrefix + line);
}

// Logs a refused step with Windows' error and text; returns kRefused.
PackageOutcome Refused(const PackagePlatform& platform, const std::u16string& step,
                       const PackageResult& result) {
  std::u16string line = step + u" was refused (" + Hex(result.error) + u")";
  if (!result.text.empty()) line += u": " + result.text;
  Log(platform, line);
  return PackageOutcome::kRefused;
}

std::u16string Named(const PackageRequest& request) {
  return u"the package " + request.family + u" " + VersionText(request.version);
}

}  // namespace

PackageOutcome RegisterPackage(const PackagePlatform& platform, const PackageRequest& request) {
  const std::uint32_t build = platform.RtlGetVersion();
  if (build < kWindows11Build) {
    Log(platform, u"Windows build " + Decimal(build) + u" is older than Windows 11: " +
                      Named(request) + u" is not registered; Explorer has the classic entries.");
    return PackageOutcome::kNotWindows11;
  }
  const InstalledPackage installed = platform.FindPackagesByPackageFamilyName(request.family);
  if (!installed.lookup.succeeded()) {
    // Staging would say more, and it does not depend on the look.
    Refused(platform, u"looking for " + request.family, installed.lookup);
  }
  const bool already = installed.found && installed.version == request.version;
  if (!already) {
    const PackageResult staged = platform.StagePackageByUriAsync(FileUri(request.package_path),
                                                                 FileUri(request.folder));
    if (!staged.succeeded()) return Refused(platform, u"staging " + Named(request), staged);
  }
  const PackageResult provisioned = platform.ProvisionPackageForAllUsersAsync(request.family);
  if (!provisioned.succeeded()) {
    return Refused(platform, u"provisioning " + Named(request) + u" for all users", provisioned);
  }
  Log(platform, Named(request) + (already ? u" was registered already" : u" is registered") +
                    u" for all users, with its files in " + request.folder + u".");
  return already ? PackageOutcome::kAlreadyRegistered : PackageOutcome::kRegistered;
}

PackageOutcome RemovePackage(const PackagePlatform& platform, const PackageRequest& request) {
  const InstalledPackage installed = platform.FindPackagesByPackageFamilyName(request.family);
  if (!installed.lookup.succeeded()) {
    return Refused(platform, u"looking for " + request.family, installed.lookup);
  }
  if (!installed.found) {
    Log(platform, u"no package of " + request.family + u" is registered: nothing to remove.");
    return PackageOutcome::kNotRegistered;
  }
  // Deprovisioned first, so that no user who signs in meanwhile gets it back.
  const PackageResult deprovisioned = platform.DeprovisionPackageForAllUsersAsync(request.family);
  if (!deprovisioned.succeeded()) {
    Refused(platform, u"deprovisioning " + request.family, deprovisioned);
  }
  const PackageResult removed = platform.RemovePackageAsync(installed.full_name);
  if (!removed.succeeded()) return Refused(platform, u"removing " + installed.full_name, removed);
  Log(platform, installed.full_name + u" is removed for all users.");
  return PackageOutcome::kRemoved;
}
