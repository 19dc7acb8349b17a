/*
 * Each package operation is recorded before its answer is chosen, so one that fails still appears
 * in the calls. The lambdas capture nothing and read the shared state when called, so a test may
 * change an answer at any moment, even after the table was built.
 */
#include "tests/support/fake_package_platform.h"

namespace {

FakePackageManager state;

PackagePlatform MakeTable() {
  PackagePlatform table{};
  table.RtlGetVersion = [] { return state.build; };
  table.FindPackagesByPackageFamilyName = [](const std::u16string& family) {
    state.calls.push_back(u"FindPackagesByPackageFamilyName(" + family + u")");
    // A failed look returns a fresh record holding just the failure, so a package still set in
    // installed does not show through.
    if (!state.lookup_result.succeeded()) {
      InstalledPackage failed;
      failed.lookup = state.lookup_result;
      return failed;
    }
    return state.installed;
  };
  table.StagePackageByUriAsync = [](const std::u16string& package_uri,
                                    const std::u16string& external_uri) {
    state.calls.push_back(u"StagePackageByUriAsync(" + package_uri + u", " + external_uri + u")");
    if (state.stage_result.succeeded()) {
      // Replaces whatever was installed, whatever its version; the URIs are recorded but do not
      // affect the result.
      state.installed = InstalledPackage{true, state.staged_full_name, state.staged_version, {}};
    }
    return state.stage_result;
  };
  table.ProvisionPackageForAllUsersAsync = [](const std::u16string& family) {
    state.calls.push_back(u"ProvisionPackageForAllUsersAsync(" + family + u")");
    return state.provision_result;
  };
  table.DeprovisionPackageForAllUsersAsync = [](const std::u16string& family) {
    state.calls.push_back(u"DeprovisionPackageForAllUsersAsync(" + family + u")");
    return state.deprovision_result;
  };
  table.RemovePackageAsync = [](const std::u16string& full_name) {
    state.calls.push_back(u"RemovePackageAsync(" + full_name + u")");
    if (state.remove_result.succeeded()) state.installed = InstalledPackage{};
    return state.remove_result;
  };
  table.MsiProcessMessage = [](const std::u16string& line) { state.log.push_back(line); };
  return table;
}

}  // namespace

FakePackageManager& PackageManager() { return state; }

// Assigns into the same object, so references from PackageManager() stay valid after a reset.
void ResetPackageManager() { state = FakePackageManager(); }

const PackagePlatform& FakePackagePlatform() {
  static const PackagePlatform table = MakeTable();
  return table;
}
