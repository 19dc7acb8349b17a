#include "shell/module_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_platform.h"

namespace {

// Windows cuts a path that does not fit and says so only by filling the
// buffer: the whole path comes back whatever its length.
TEST(ModulePath, WholePathAtAnyLength) {
  for (const std::size_t length : {std::size_t{1}, std::size_t{259}, std::size_t{260},
                                   std::size_t{261}, std::size_t{600}, std::size_t{32767}}) {
    ResetFake();
    Fake().own_path = u"C:\\" + std::u16string(length - 1, u'ß');
    Fake().own_path.resize(length);
    EXPECT_EQ(ModulePath(FakePlatform()), Fake().own_path) << length;
  }
}

TEST(ModulePath, FailureGivesEmpty) {
  ResetFake();
  Platform platform = FakePlatform();
  platform.GetModuleFileNameW = [](char16_t*, std::uint32_t) -> std::uint32_t { return 0; };
  EXPECT_EQ(ModulePath(platform), u"");
  platform.GetModuleFileNameW = [](char16_t*, std::uint32_t size) { return size; };  // never fits
  EXPECT_EQ(ModulePath(platform), u"");
}

}  // namespace
