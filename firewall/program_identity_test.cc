/*
 * Checks which paths count as one program and what the file system is asked on the way. The
 * fixture fills the fakes with a short-named alias, two hard links and a file on another volume
 * with the same ID. The first test compares pairs of paths in both directions; the second looks at
 * the key and at the recorded calls.
 */
#include "firewall/program_identity.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class ProgramIdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetFake();
    ResetItems();
    AddProgram(u"C:\\Apps\\LongName.exe");
    AddAlias(u"C:\\Apps\\LONGNA~1.EXE", u"C:\\Apps\\LongName.exe");
    AddProgram(u"C:\\Apps\\a.exe");
    // a.exe is a prefix of this name, so a comparison that stopped at the shorter text would
    // wrongly join the two in the pair below.
    AddProgram(u"C:\\Apps\\a.exe2");
    AddProgram(u"D:\\Links\\hard.exe");
    Items().files[u"D:\\Links\\hard.exe"].folder_index = 7;
    AddProgram(u"D:\\Links\\other.exe");
    Items().files[u"D:\\Links\\other.exe"].folder_index = 7;  // a hard link of hard.exe
    AddProgram(u"E:\\x.exe");
    Items().files[u"E:\\x.exe"].folder_index = 7;  // another volume's file of that ID
    Items().files[u"E:\\x.exe"].volume = 2;
  }
};

TEST_F(ProgramIdentityTest, OneFileHoweverSpelledTwoFilesApart) {
  const struct {
    std::u16string one;
    std::u16string other;
    bool same;
  } cases[] = {
      {u"C:\\Apps\\LongName.exe", u"c:/apps/longname.exe", true},
      {u"C:\\Apps\\LongName.exe", u"C:\\Apps\\LONGNA~1.EXE", true},
      {u"C:\\Apps\\LONGNA~1.EXE", u"\\\\?\\C:\\Apps\\LongName.exe", true},
      {u"C:\\Apps\\LongName.exe", u"C:\\Apps\\Old\\..\\LongName.exe.", true},
      {u"D:\\Links\\hard.exe", u"D:\\Links\\other.exe", true},  // one file ID
      {u"C:\\Apps\\gone.exe", u"C:/Apps/GONE.exe", true},       // neither there: by the path
      {u"C:\\Apps\\a.exe", u"C:\\Apps\\a.exe2", false},
      {u"C:\\Apps\\a.exe", u"C:\\Apps\\LongName.exe", false},
      {u"C:\\Apps\\gone.exe", u"C:\\Apps\\a.exe", false},
      {u"D:\\Links\\hard.exe", u"E:\\x.exe", false},  // one ID, two volumes
      {u"relative.exe", u"C:\\Apps\\relative.exe", false},
  };
  for (const auto& c : cases) {
    const ProgramIdentity one = IdentifyProgram(FakePlatform(), FakeItemPlatform(), c.one);
    const ProgramIdentity other = IdentifyProgram(FakePlatform(), FakeItemPlatform(), c.other);
    EXPECT_EQ(SameProgram(one, other), c.same) << Narrow(c.one) << " " << Narrow(c.other);
    // Asked again with the sides swapped, because the answer must not depend on which path comes
    // first.
    EXPECT_EQ(SameProgram(other, one), c.same) << Narrow(c.other) << " " << Narrow(c.one);
  }
  EXPECT_TRUE(FakeHeldFolders().empty());  // every handle closed again
}

// The key is the long form where the file is there; the file system is
// asked with the canonical path, and not at all without one.
TEST_F(ProgramIdentityTest, KeyAndWhatIsAsked) {
  const ProgramIdentity alias =
      IdentifyProgram(FakePlatform(), FakeItemPlatform(), u"C:/Apps/./LONGNA~1.EXE");
  EXPECT_EQ(alias.key, u"c:\\apps\\longname.exe");
  EXPECT_TRUE(alias.file.has_value());
  // Two entries, one from GetLongPathNameW and one from GetFileInformationByHandleEx: the "." is
  // gone, but the short name is still in place.
  EXPECT_EQ(Items().looked_at,
            (std::vector<std::u16string>{u"C:\\Apps\\LONGNA~1.EXE", u"C:\\Apps\\LONGNA~1.EXE"}));
  // No such file is added, so the key is just the lower-cased canonical path, which has lost the
  // trailing dot.
  const ProgramIdentity gone =
      IdentifyProgram(FakePlatform(), FakeItemPlatform(), u"C:\\Gone.EXE.");
  EXPECT_EQ(gone.key, u"c:\\gone.exe");
  EXPECT_FALSE(gone.file.has_value());
  // Clears the calls of the two lookups above, so that an empty list proves the next path asked
  // nothing.
  ResetItems();
  const ProgramIdentity odd = IdentifyProgram(FakePlatform(), FakeItemPlatform(), u"%TEMP%\\A.exe");
  EXPECT_EQ(odd.key, u"%temp%\\a.exe");
  EXPECT_TRUE(Items().calls.empty());
}

}  // namespace
