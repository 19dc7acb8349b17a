#include "setup/package_request.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PackageRequestTest, ReadsTheFourParts) {
  const std::optional<PackageRequest> request = ParsePackageRequest(
      u"Vantorel_h1ghqzat2wpb0|1.0.65535.1|C:\\Program Files (x86)\\Vantorel\\"
      u"Vantorel-sparse.msix|C:\\Program Files (x86)\\Vantorel\\");
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->family, u"Vantorel_h1ghqzat2wpb0");
  EXPECT_EQ(request->version, (PackageVersion{1, 0, 65535, 1}));
  EXPECT_EQ(request->package_path, u"C:\\Program Files (x86)\\Vantorel\\Vantorel-sparse.msix");
  EXPECT_EQ(request->folder, u"C:\\Program Files (x86)\\Vantorel\\");
  // An install folder on a share.
  EXPECT_TRUE(ParsePackageRequest(u"F_x|1.0.0.1|\\\\server\\apps\\V.msix|\\\\server\\apps\\"));
}

TEST(PackageRequestTest, RefusesWhatIsNotARequest) {
  for (const std::u16string data : {
           u"", u"F_x|1.0.0.1|C:\\V\\V.msix",                 // a part missing
           u"F_x|1.0.0.1|C:\\V\\V.msix|C:\\V\\|more",          // one too many
           u"|1.0.0.1|C:\\V\\V.msix|C:\\V\\",                  // no family
           u"F_x|1.0.0|C:\\V\\V.msix|C:\\V\\",                 // three fields
           u"F_x|1.0.0.65536|C:\\V\\V.msix|C:\\V\\",           // past 16 bits
           u"F_x|1..0.1|C:\\V\\V.msix|C:\\V\\",                // an empty field
           u"F_x|1.0.0.1a|C:\\V\\V.msix|C:\\V\\",              // not a number
           u"F_x|1.0.0.1|V.msix|C:\\V\\",                      // a relative path
           u"F_x|1.0.0.1|C:\\V\\V.msix|",                      // no folder
           u"F_x|1.0.0.1|C:V.msix|C:\\V\\",                    // a drive's current folder
       }) {
    EXPECT_FALSE(ParsePackageRequest(data).has_value()) << std::string(data.begin(), data.end());
  }
}

TEST(PackageRequestTest, FileUriEncodesWhatAUriMayNotHold) {
  const struct {
    std::u16string path;
    std::u16string uri;
  } cases[] = {
      {u"C:\\Program Files (x86)\\Vantorel\\",
       u"file:///C:/Program%20Files%20%28x86%29/Vantorel/"},
      {u"C:\\Vantorel\\Vantorel-sparse.msix", u"file:///C:/Vantorel/Vantorel-sparse.msix"},
      // Letters outside ASCII as UTF-8, a character past 16 bits from its
      // surrogate pair, and the characters a URI gives a meaning to.
      {u"D:\\Łukasz\\日本\\\U0001F600#%?&", u"file:///D:/%C5%81ukasz/%E6%97%A5%E6%9C%AC/"
                                              u"%F0%9F%98%80%23%25%3F%26"},
      {u"\\\\server\\apps\\Vantorel\\", u"file://server/apps/Vantorel/"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(FileUri(each.path), each.uri);
  }
}

TEST(PackageRequestTest, VersionText) {
  EXPECT_EQ(VersionText({1, 0, 0, 1}), u"1.0.0.1");
  EXPECT_EQ(VersionText({65535, 10, 0, 302}), u"65535.10.0.302");
}

}  // namespace
