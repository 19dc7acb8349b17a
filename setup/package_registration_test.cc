#include "setup/package_registration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_package_platform.h"

namespace {

constexpr char16_t kFamily[] = u"Vantorel_h1ghqzat2wpb0";
constexpr char16_t kFullName[] = u"Vantorel_1.0.0.1_neutral__h1ghqzat2wpb0";
constexpr std::int32_t kAccessDenied = static_cast<std::int32_t>(0x80070005);
constexpr std::int32_t kClassNotRegistered = static_cast<std::int32_t>(0x80040154);
constexpr std::int32_t kDeploymentFailed = static_cast<std::int32_t>(0x80073CF9);

class PackageRegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPackageManager(); }

  static PackageRequest Request() {
    return PackageRequest{kFamily, {1, 0, 0, 1},
                          u"C:\\Program Files (x86)\\Vantorel\\Vantorel-sparse.msix",
                          u"C:\\Program Files (x86)\\Vantorel\\"};
  }

  static std::u16string Stage() {
    return u"StagePackageByUriAsync(file:///C:/Program%20Files%20%28x86%29/Vantorel/"
           u"Vantorel-sparse.msix, file:///C:/Program%20Files%20%28x86%29/Vantorel/)";
  }
  static std::u16string Find() {
    return std::u16string(u"FindPackagesByPackageFamilyName(") + kFamily + u")";
  }
  static std::u16string Provision() {
    return std::u16string(u"ProvisionPackageForAllUsersAsync(") + kFamily + u")";
  }
  static std::u16string Deprovision() {
    return std::u16string(u"DeprovisionPackageForAllUsersAsync(") + kFamily + u")";
  }
  static std::u16string Remove() {
    return std::u16string(u"RemovePackageAsync(") + kFullName + u")";
  }
};

TEST_F(PackageRegistrationTest, StagesWithTheInstallFolderThenProvisionsForAllUsers) {
  EXPECT_EQ(RegisterPackage(FakePackagePlatform(), Request()), PackageOutcome::kRegistered);
  EXPECT_EQ(PackageManager().calls, (std::vector<std::u16string>{Find(), Stage(), Provision()}));
  EXPECT_EQ(PackageManager().log,
            (std::vector<std::u16string>{
                u"Vantorel: the package Vantorel_h1ghqzat2wpb0 1.0.0.1 is registered for all "
                u"users, with its files in C:\\Program Files (x86)\\Vantorel\\."}));
}

TEST_F(PackageRegistrationTest, TheSameVersionAlreadyThereIsOnlyProvisionedAgain) {
  PackageManager().installed = InstalledPackage{true, kFullName, {1, 0, 0, 1}, {}};
  EXPECT_EQ(RegisterPackage(FakePackagePlatform(), Request()), PackageOutcome::kAlreadyRegistered);
  EXPECT_EQ(PackageManager().calls, (std::vector<std::u16string>{Find(), Provision()}));
  ASSERT_EQ(PackageManager().log.size(), 1U);
  EXPECT_NE(PackageManager().log[0].find(u"was registered already for all users"),
            std::u16string::npos);
}

TEST_F(PackageRegistrationTest, AnotherVersionThereIsStagedOver) {
  // An earlier release's package, which this one updates in place.
  PackageManager().installed = InstalledPackage{
      true, u"Vantorel_1.0.0.0_neutral__h1ghqzat2wpb0", {1, 0, 0, 0}, {}};
  EXPECT_EQ(RegisterPackage(FakePackagePlatform(), Request()), PackageOutcome::kRegistered);
  EXPECT_EQ(PackageManager().calls, (std::vector<std::u16string>{Find(), Stage(), Provision()}));
}

TEST_F(PackageRegistrationTest, OlderWindowsIsLeftAlone) {
  for (const std::uint32_t build : {19045U, 21999U, 7601U}) {
    ResetPackageManager();
    PackageManager().build = build;
    EXPECT_EQ(RegisterPackage(FakePackagePlatform(), Request()), PackageOutcome::kNotWindows11);
    EXPECT_TRUE(PackageManager().calls.empty());
    ASSERT_EQ(PackageManager().log.size(), 1U);
    const std::string digits = std::to_string(build);
    EXPECT_EQ(PackageManager().log[0],
              u"Vantorel: Windows build " + std::u16string(digits.begin(), digits.end()) +
                  u" is older than Windows 11: the package Vantorel_h1ghqzat2wpb0 1.0.0.1 is "
                  u"not registered; Explorer has the classic entries.");
  }
  // Windows 11's first build registers.
  ResetPackageManager();
  PackageManager().build = kWindows11Build;
  EXPECT_EQ(RegisterPackage(FakePackagePlatform(), Request()), PackageOutcome::kRegistered);
}

TEST_F(PackageRegistrationTest, RefusalsAreLoggedWithWindowsErrorAndText) {
  struct Case {
    const char* name;
    PackageResult FakePackageManager::*step;
    std::vector<std::u16string> calls;
    std::u16string line;
  };
  const Case cases[] = {
      {"staging", &FakePackageManager::stage_result, {Find(), Stage()},
       u"Vantorel: staging the package Vantorel_h1ghqzat2wpb0 1.0.0.1 was refused "
       u"(0x80073CF9): the signature is not trusted"},
      {"provisioning", &FakePackageManager::provision_result, {Find(), Stage(), Provision()},
       u"Vantorel: provisioning the package Vantorel_h1ghqzat2wpb0 1.0.0.1 for all users was "
       u"refused (0x80073CF9): the signature is not trusted"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    ResetPackageManager();
    PackageManager().*each.step = PackageResult{kDeploymentFailed, u"the signature is not trusted"};
    EXPECT_EQ(RegisterPackage(FakePackagePlatform(), Request()), PackageOutcome::kRefused);
    EXPECT_EQ(PackageManager().calls, each.calls);
    EXPECT_EQ(PackageManager().log, std::vector<std::u16string>{each.line});
  }
}

TEST_F(PackageRegistrationTest, NoPackageManagerAtAllIsARefusal) {
  // Where Windows has no such class (as under Wine), every call fails alike,
  // the text empty.
  const PackageResult missing{kClassNotRegistered, u""};
  PackageManager().lookup_result = missing;
  PackageManager().stage_result = missing;
  EXPECT_EQ(RegisterPackage(FakePackagePlatform(), Request()), PackageOutcome::kRefused);
  EXPECT_EQ(PackageManager().calls, (std::vector<std::u16string>{Find(), Stage()}));
  EXPECT_EQ(PackageManager().log,
            (std::vector<std::u16string>{
                u"Vantorel: looking for Vantorel_h1ghqzat2wpb0 was refused (0x80040154)",
                u"Vantorel: staging the package Vantorel_h1ghqzat2wpb0 1.0.0.1 was refused "
                u"(0x80040154)"}));
}

TEST_F(PackageRegistrationTest, RemovalDeprovisionsThenRemovesForAllUsers) {
  PackageManager().installed = InstalledPackage{true, kFullName, {1, 0, 0, 1}, {}};
  EXPECT_EQ(RemovePackage(FakePackagePlatform(), Request()), PackageOutcome::kRemoved);
  EXPECT_EQ(PackageManager().calls,
            (std::vector<std::u16string>{Find(), Deprovision(), Remove()}));
  EXPECT_FALSE(PackageManager().installed.found);
  EXPECT_EQ(PackageManager().log,
            (std::vector<std::u16string>{
                u"Vantorel: Vantorel_1.0.0.1_neutral__h1ghqzat2wpb0 is removed for all users."}));
}

TEST_F(PackageRegistrationTest, RemovalOfNothingDoesNothing) {
  EXPECT_EQ(RemovePackage(FakePackagePlatform(), Request()), PackageOutcome::kNotRegistered);
  EXPECT_EQ(PackageManager().calls, std::vector<std::u16string>{Find()});
}

TEST_F(PackageRegistrationTest, RemovalGoesOnPastARefusedDeprovisioning) {
  // A package staged but never provisioned cannot be deprovisioned; it is
  // still removed.
  PackageManager().installed = InstalledPackage{true, kFullName, {1, 0, 0, 1}, {}};
  PackageManager().deprovision_result = PackageResult{kDeploymentFailed, u"not provisioned"};
  EXPECT_EQ(RemovePackage(FakePackagePlatform(), Request()), PackageOutcome::kRemoved);
  EXPECT_EQ(PackageManager().calls,
            (std::vector<std::u16string>{Find(), Deprovision(), Remove()}));
  ASSERT_EQ(PackageManager().log.size(), 2U);
  EXPECT_EQ(PackageManager().log[0],
            u"Vantorel: deprovisioning Vantorel_h1ghqzat2wpb0 was refused (0x80073CF9): "
            u"not provisioned");

  // A refused removal is said, and so is a failed look.
  ResetPackageManager();
  PackageManager().installed = InstalledPackage{true, kFullName, {1, 0, 0, 1}, {}};
  PackageManager().remove_result = PackageResult{kAccessDenied, u""};
  EXPECT_EQ(RemovePackage(FakePackagePlatform(), Request()), PackageOutcome::kRefused);
  EXPECT_EQ(PackageManager().log.back(),
            u"Vantorel: removing Vantorel_1.0.0.1_neutral__h1ghqzat2wpb0 was refused "
            u"(0x80070005)");
  ResetPackageManager();
  PackageManager().lookup_result = PackageResult{kAccessDenied, u""};
  EXPECT_EQ(RemovePackage(FakePackagePlatform(), Request()), PackageOutcome::kRefused);
  EXPECT_EQ(PackageManager().calls, std::vector<std::u16string>{Find()});
}

}  // namespace
