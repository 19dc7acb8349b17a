#include "window/spelled_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_item_platform.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class SpelledPathTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetItems();
    AddFolder(u"C:\\Program Files");
    AddAlias(u"C:\\PROGRA~1", u"C:\\Program Files");
    AddFolder(u"C:\\Program Files\\Example Editor");
    AddProgram(u"C:\\Program Files\\Example Editor\\Editor Of Texts.exe");
    AddProgram(u"C:\\Program Files\\Example Editor\\Helper.EXE");
    AddFolder(u"C:\\Program Files\\Other");
    AddProgram(u"C:\\Program Files\\Other\\Other.exe");
    AddProgram(u"C:\\Root.exe");
    AddFolder(u"\\\\server\\share\\Tools");
    AddProgram(u"\\\\server\\share\\Tools\\Tool.exe");
  }
};

// Each name after the root as the file system spells it, an 8.3 name in
// full; a drive's letter in capitals, a share's root as given. A name that
// is not there gives its error and no path.
TEST_F(SpelledPathTest, EachNameAsTheFileSystemSpellsIt) {
  constexpr std::uint32_t kFileNotFound = 2;
  const struct {
    std::u16string asked;
    std::uint32_t error;
    std::u16string spelled;
  } cases[] = {
      {u"c:\\program files\\example editor\\editor of texts.exe", 0,
       u"C:\\Program Files\\Example Editor\\Editor Of Texts.exe"},
      {u"C:\\PROGRA~1\\EXAMPLE EDITOR\\helper.exe", 0,
       u"C:\\Program Files\\Example Editor\\Helper.EXE"},
      {u"c:\\program files\\example editor", 0, u"C:\\Program Files\\Example Editor"},
      {u"c:\\root.exe", 0, u"C:\\Root.exe"},
      {u"\\\\SERVER\\Share\\tools\\tool.exe", 0, u"\\\\SERVER\\Share\\Tools\\Tool.exe"},
      {u"c:\\program files\\example editor\\gone.exe", kFileNotFound, u"(untouched)"},
      {u"c:\\gone\\editor of texts.exe", kFileNotFound, u"(untouched)"},
  };
  for (const auto& c : cases) {
    Spellings spellings;
    std::u16string spelled = u"(untouched)";
    EXPECT_EQ(SpelledPath(FakeItemPlatform(), c.asked, spellings, &spelled), c.error)
        << Narrow(c.asked);
    EXPECT_EQ(spelled, c.spelled) << Narrow(c.asked);
  }
}

// A folder spelled once is not asked for again by the next path through
// it, whether that path ends there or goes on; a path asked in other
// letters is asked anew, and a name not found is not kept.
TEST_F(SpelledPathTest, EachFolderIsAskedForOnce) {
  Spellings spellings;
  std::u16string spelled;
  const std::u16string asked[] = {
      u"c:\\program files\\example editor\\editor of texts.exe",
      u"c:\\program files\\example editor\\helper.exe",
      u"c:\\program files\\example editor\\gone.exe",
      u"c:\\program files\\example editor\\gone.exe",
      u"c:\\program files\\other\\other.exe",
      u"c:\\program files\\example editor",
      u"C:\\Program Files\\Other\\Other.exe",
  };
  for (const std::u16string& path : asked) SpelledPath(FakeItemPlatform(), path, spellings, &spelled);
  const std::vector<std::u16string> looked_at = {
      u"C:\\program files",
      u"C:\\Program Files\\example editor",
      u"C:\\Program Files\\Example Editor\\editor of texts.exe",
      u"C:\\Program Files\\Example Editor\\helper.exe",
      u"C:\\Program Files\\Example Editor\\gone.exe",
      u"C:\\Program Files\\Example Editor\\gone.exe",
      u"C:\\Program Files\\other",
      u"C:\\Program Files\\Other\\other.exe",
      u"C:\\Program Files",
      u"C:\\Program Files\\Other",
      u"C:\\Program Files\\Other\\Other.exe",
  };
  EXPECT_EQ(Items().looked_at, looked_at);
  EXPECT_EQ(spellings.at(u"c:\\program files\\other"), u"C:\\Program Files\\Other");
}

}  // namespace
