#include "firewall/canonical_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/fake_platform.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// Spellings Win32 opens as one path give one canonical path.
TEST(CanonicalPath, SpellingsOfOnePath) {
  const struct {
    std::u16string path;
    std::u16string canonical;
  } cases[] = {
      {u"C:\\Apps\\tool.exe", u"C:\\Apps\\tool.exe"},
      {u"C:/Apps/tool.exe", u"C:\\Apps\\tool.exe"},
      {u"C:\\Apps\\\\tool.exe", u"C:\\Apps\\tool.exe"},
      {u"C:\\\\Apps//\\tool.exe", u"C:\\Apps\\tool.exe"},
      {u"C:\\Apps\\.\\tool.exe", u"C:\\Apps\\tool.exe"},
      {u"C:\\Apps\\Old\\..\\tool.exe", u"C:\\Apps\\tool.exe"},
      {u"C:\\..\\..\\Apps\\tool.exe", u"C:\\Apps\\tool.exe"},  // never above the drive
      {u"C:\\Apps\\tool.exe.", u"C:\\Apps\\tool.exe"},
      {u"C:\\Apps\\tool.exe. . ", u"C:\\Apps\\tool.exe"},
      {u"C:\\Apps.\\tool.exe", u"C:\\Apps\\tool.exe"},  // one dot of a folder's name
      {u"C:\\Apps\\tool.exe\\.", u"C:\\Apps\\tool.exe"},
      {u"\\\\?\\C:\\Apps\\tool.exe", u"C:\\Apps\\tool.exe"},
      {u"\\\\.\\C:\\Apps\\..\\Apps\\tool.exe", u"C:\\Apps\\tool.exe"},
      {u"//?/C:/Apps/tool.exe.", u"C:\\Apps\\tool.exe"},  // slashes: a device path, made canonical
      {u"\\\\server\\share\\Apps\\tool.exe", u"\\\\server\\share\\Apps\\tool.exe"},
      {u"//server/share/Apps//tool.exe", u"\\\\server\\share\\Apps\\tool.exe"},
      {u"\\\\server\\share\\..\\tool.exe",
       u"\\\\server\\share\\tool.exe"},  // never above the share
      {u"\\\\?\\UNC\\server\\share\\Apps\\tool.exe", u"\\\\server\\share\\Apps\\tool.exe"},
      {u"\\\\?\\unc\\server\\share\\tool.exe", u"\\\\server\\share\\tool.exe"},
      {u"\\\\.\\UNC\\server\\share\\x\\..\\tool.exe", u"\\\\server\\share\\tool.exe"},
      {u"C:\\Apps\\LONG~13C.EXE", u"C:\\Apps\\LONG~13C.EXE"},  // the file system knows the rest
      {u"C:\\Program Files\\%VAR%\\a b.exe", u"C:\\Program Files\\%VAR%\\a b.exe"},
      {u"C:\\Apps\\...\\tool.exe", u"C:\\Apps\\...\\tool.exe"},  // "..." is a name
      {u"C:\\Apps\\tool.exe\\", u"C:\\Apps\\tool.exe\\"},        // a folder stays one
      // A verbatim path the file system reads otherwise than Win32 keeps its prefix.
      {u"\\\\?\\C:\\Apps\\tool.exe.", u"\\\\?\\C:\\Apps\\tool.exe."},
      {u"\\\\?\\C:\\Apps\\..\\tool.exe", u"\\\\?\\C:\\Apps\\..\\tool.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CanonicalPath(c.path), std::optional<std::u16string>(c.canonical)) << Narrow(c.path);
  }
}

// Paths that are no full path of a file have no canonical form.
TEST(CanonicalPath, NoneForWhatIsNoFullPath) {
  const std::u16string cases[] = {
      u"",
      u"tool.exe",
      u"C:tool.exe",
      u"\\Apps\\tool.exe",
      u"%ProgramFiles%\\tool.exe",
      u"C:\\",
      u"C:\\..",
      u"C:\\Apps\\..\\",
      u"\\\\server",
      u"\\\\server\\share",
      u"\\\\server\\\\share\\tool.exe",
      u"\\??\\C:\\Apps\\tool.exe",
      u"\\\\.\\PhysicalDrive0",
      u"\\\\.\\pipe\\tool",
      u"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}\\tool.exe",
      u"\\\\?\\C:/Apps/tool.exe",  // "/" is no separator there, and no name may hold it
      u"\"C:\\Apps\\tool.exe\"",
      u"C:\\Apps\\\"tool\".exe",
      u"C:\\Apps\\to\tol.exe",
      u"C:\\Apps\\tool?.exe",
      u"C:\\Apps\\*.exe",
      u"C:\\Apps\\a|b.exe",
      u"\\\\ser<ver\\share\\tool.exe",
  };
  for (const std::u16string& path : cases) {
    EXPECT_EQ(CanonicalPath(path), std::nullopt) << Narrow(path);
  }
}

// Paths that only look alike stay apart.
TEST(CanonicalPath, TwoPathsThatLookAlike) {
  const struct {
    std::u16string one;
    std::u16string other;
  } cases[] = {
      {u"C:\\Apps\\a.exe", u"C:\\Apps\\a.exe2"},
      {u"C:\\a\\b.exe", u"C:\\ab.exe"},
      {u"C:\\a\\b.exe", u"D:\\a\\b.exe"},
      {u"\\\\server\\share\\a.exe", u"\\\\server\\other\\a.exe"},
      {u"\\\\server\\share\\a.exe", u"\\\\other\\share\\a.exe"},
      {u"\\\\server\\share\\a.exe", u"\\\\servershare\\a.exe"},
      {u"C:\\Apps\\a .exe", u"C:\\Apps\\a.exe"},
      {u"C:\\Apps\\a..exe", u"C:\\Apps\\a.exe"},
      {u"C:\\Apps \\a.exe", u"C:\\Apps\\a.exe"},   // a folder's blank stays
      {u"C:\\Apps..\\a.exe", u"C:\\Apps\\a.exe"},  // only one dot goes
      {u"\\\\?\\C:\\Apps\\a.exe.", u"C:\\Apps\\a.exe"},
      {u"C:\\Apps\\a.exe\\", u"C:\\Apps\\a.exe"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(CanonicalPath(c.one), CanonicalPath(c.other))
        << Narrow(c.one) << " " << Narrow(c.other);
  }
}

// Very long texts and every unit are taken without harm.
TEST(CanonicalPath, LongAndOddTexts) {
  std::u16string longest = u"C:\\";
  while (longest.size() < 32767) longest += u"abcdefg\\";
  longest.resize(32767);
  ASSERT_TRUE(CanonicalPath(longest).has_value());
  EXPECT_EQ(CanonicalPath(longest)->substr(0, 11), u"C:\\abcdefg\\");
  std::u16string dots = u"C:\\";
  for (int i = 0; i < 10000; ++i) dots += u"..\\";
  EXPECT_EQ(CanonicalPath(dots + u"a.exe"), std::optional<std::u16string>(u"C:\\a.exe"));
  for (char16_t unit = 0; unit < 0x80; ++unit) {
    (void)CanonicalPath(std::u16string(u"C:\\a") + unit + u"b");
    (void)CanonicalPath(std::u16string(u"\\\\?\\") + unit);
  }
}

TEST(CanonicalPath, RootAndVerbatimForm) {
  const struct {
    std::u16string canonical;
    std::u16string root;
  } roots[] = {
      {u"C:\\Apps\\tool.exe", u"C:\\"},
      {u"\\\\server\\share\\Apps\\tool.exe", u"\\\\server\\share\\"},
      {u"\\\\?\\C:\\Apps\\tool.exe.", u"\\\\?\\C:\\"},
      {u"\\\\?\\UNC\\server\\share\\..\\tool.exe", u"\\\\?\\UNC\\server\\share\\"},
  };
  for (const auto& c : roots) EXPECT_EQ(RootOf(c.canonical), c.root) << Narrow(c.canonical);
  const std::u16string name(300, u'a');
  EXPECT_EQ(VerbatimForm(u"C:\\" + name), u"\\\\?\\C:\\" + name);
  EXPECT_EQ(VerbatimForm(u"\\\\server\\share\\" + name), u"\\\\?\\UNC\\server\\share\\" + name);
  EXPECT_EQ(VerbatimForm(u"C:\\a.exe"), u"C:\\a.exe");
  EXPECT_EQ(VerbatimForm(u"\\\\?\\C:\\" + name + u"."), u"\\\\?\\C:\\" + name + u".");
}

// The key is the canonical path lower-cased by the system, or the text
// lower-cased.
TEST(ProgramKey, CanonicalThenLowerCased) {
  ResetFake();
  EXPECT_EQ(ProgramKey(FakePlatform(), u"C:/Apps/Tool.EXE."), u"c:\\apps\\tool.exe");
  EXPECT_EQ(ProgramKey(FakePlatform(), u"\\\\?\\C:\\Apps\\Tool.exe"), u"c:\\apps\\tool.exe");
  EXPECT_EQ(ProgramKey(FakePlatform(), u"Relative/Tool.EXE"), u"relative/tool.exe");
}

}  // namespace
