#include "explorer/resolve_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_item_platform.h"
#include "tests/support/fake_platform.h"

namespace {

using Paths = std::vector<std::u16string>;

ResolvedItems Resolve(const Paths& paths) {
  ResetFake();
  return ResolveItems(FakePlatform(), FakeItemPlatform(), paths);
}

// "<reason>|<path>" for each refusal, to compare a whole list at once.
std::vector<std::u16string> Refusals(const ResolvedItems& resolved) {
  std::vector<std::u16string> refusals;
  for (const PathOutcome& outcome : resolved.refused) {
    const char16_t* word = u"?";
    switch (outcome.end) {
      case PathEnd::kRefusedFolder: word = u"folder"; break;
      case PathEnd::kRefusedMissing: word = u"missing"; break;
      case PathEnd::kRefusedNotProgram: word = u"notprogram"; break;
      case PathEnd::kRefusedShortcut: word = u"shortcut"; break;
      case PathEnd::kRefusedUnreadable: word = u"unreadable"; break;
      default: break;
    }
    refusals.push_back(word + (u"|" + outcome.path));
  }
  return refusals;
}

TEST(NtHeaderOffset, ReadsTheDosHeader) {
  const std::string image = ProgramImage(0x12345678 & 0xFFF);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.data());
  EXPECT_EQ(NtHeaderOffset(bytes, 64), std::optional<std::uint32_t>(0x678));
  EXPECT_EQ(NtHeaderOffset(bytes, 63), std::nullopt);  // shorter than a DOS header
  std::string high = image;
  high.replace(0x3C, 4, std::string("\x04\x03\x02\x81", 4));  // every byte counts, unsigned
  EXPECT_EQ(NtHeaderOffset(reinterpret_cast<const std::uint8_t*>(high.data()), 64),
            std::optional<std::uint32_t>(0x81020304));
  for (const char* start : {"ZM", "mz", "M\0"}) {
    std::string other = image;
    other.replace(0, 2, start, 2);
    EXPECT_EQ(NtHeaderOffset(reinterpret_cast<const std::uint8_t*>(other.data()), 64),
              std::nullopt)
        << start;
  }
}

// Every reason an item is refused, and what counts as a program whatever its
// extension.
TEST(ResolveItems, EachItemByWhatItIs) {
  ResetItems();
  AddProgram(u"C:\\Apps\\Tool.exe");
  AddProgram(u"C:\\Apps\\saver.scr");
  AddProgram(u"C:\\Apps\\no extension");
  AddText(u"C:\\Apps\\readme.txt");
  AddText(u"C:\\Apps\\fake.exe");  // the extension says program, the bytes do not
  AddFolder(u"C:\\Apps\\Folder.exe");
  Items().files[u"C:\\Apps\\tiny.exe"].bytes = "MZ";
  Items().files[u"C:\\Apps\\empty.exe"].bytes = "";
  Items().files[u"C:\\Apps\\no pe.exe"].bytes = ProgramImage(0x80).replace(0x80, 2, "NE");
  // e_lfanew past the end of the file, or leaving less than the signature.
  std::string past = ProgramImage(0x80);
  past.replace(0x3C, 4, std::string("\x00\x10\x00\x00", 4));
  Items().files[u"C:\\Apps\\past.exe"].bytes = past;
  Items().files[u"C:\\Apps\\cut.exe"].bytes = ProgramImage(0x80).substr(0, 0x82);
  Items().files[u"C:\\Apps\\locked.exe"].read_error = 32;  // ERROR_SHARING_VIOLATION
  Items().files[u"C:\\Apps\\denied.exe"] = FakeItem{kInvalidFileAttributes, 5, "", 0, -1, u""};
  Items().files[u"Z:\\gone\\x.exe"] = FakeItem{kInvalidFileAttributes, kErrorPathNotFound, "", 0,
                                               -1, u""};

  const ResolvedItems resolved = Resolve(
      {u"C:\\Apps\\Tool.exe", u"C:\\Apps\\readme.txt", u"C:\\Apps\\saver.scr",
       u"C:\\Apps\\Folder.exe", u"C:\\Apps\\missing.exe", u"C:\\Apps\\no extension",
       u"C:\\Apps\\fake.exe", u"C:\\Apps\\tiny.exe", u"C:\\Apps\\empty.exe",
       u"C:\\Apps\\no pe.exe", u"C:\\Apps\\past.exe", u"C:\\Apps\\cut.exe",
       u"C:\\Apps\\locked.exe", u"C:\\Apps\\denied.exe", u"Z:\\gone\\x.exe"});
  EXPECT_EQ(resolved.programs,
            (Paths{u"C:\\Apps\\Tool.exe", u"C:\\Apps\\saver.scr", u"C:\\Apps\\no extension"}));
  EXPECT_EQ(Refusals(resolved),
            (Paths{u"notprogram|C:\\Apps\\readme.txt", u"folder|C:\\Apps\\Folder.exe",
                   u"missing|C:\\Apps\\missing.exe", u"notprogram|C:\\Apps\\fake.exe",
                   u"notprogram|C:\\Apps\\tiny.exe", u"notprogram|C:\\Apps\\empty.exe",
                   u"notprogram|C:\\Apps\\no pe.exe", u"notprogram|C:\\Apps\\past.exe",
                   u"notprogram|C:\\Apps\\cut.exe", u"unreadable|C:\\Apps\\locked.exe",
                   u"unreadable|C:\\Apps\\denied.exe", u"missing|Z:\\gone\\x.exe"}));
  // The signature is read where e_lfanew points, not at a fixed place.
  ResetItems();
  Items().files[u"C:\\far.exe"].bytes = ProgramImage(0x3000);
  EXPECT_EQ(Resolve({u"C:\\far.exe"}).programs, Paths{u"C:\\far.exe"});
}

TEST(ResolveItems, ShortcutsStandForTheirProgram) {
  const struct {
    const char* name;
    std::u16string target;  // where C:\Links\It.lnk leads
    bool program;
  } cases[] = {
      {"to a program", u"C:\\Apps\\Tool.exe", true},
      {"to a program without extension", u"C:\\Apps\\no extension", true},
      {"to a folder", u"C:\\Apps", false},
      {"to a missing file", u"C:\\Apps\\gone.exe", false},
      {"to a text file", u"C:\\Apps\\readme.txt", false},
      {"to another shortcut", u"C:\\Links\\Other.LNK", false},
      {"to a shortcut that is an image", u"C:\\Apps\\image.lnk", false},
      {"to no file-system path", u"", false},
      // Programs a relative path might reach (from the companion's current
      // folder) are there: only the path's form refuses them.
      {"to a relative path", u"Apps\\Tool.exe", false},
      {"to a relative path of a two-letter folder", u"ab\\tool.exe", false},
      {"to a path from the root of the current drive", u"\\tool.exe", false},
      {"to a drive without a backslash", u"C:Tool.exe", false},
      {"to a UNC path", u"\\\\server\\share\\tool.exe", true},
  };
  for (const auto& c : cases) {
    ResetItems();
    for (const char16_t* reached : {u"Apps\\Tool.exe", u"ab\\tool.exe", u"\\tool.exe",
                                    u"C:Tool.exe", u"\\\\server\\share\\tool.exe"}) {
      AddProgram(reached);
    }
    AddProgram(u"C:\\Apps\\Tool.exe");
    AddProgram(u"C:\\Apps\\no extension");
    AddProgram(u"C:\\Apps\\image.lnk");
    AddText(u"C:\\Apps\\readme.txt");
    AddFolder(u"C:\\Apps");
    AddShortcut(u"C:\\Links\\Other.LNK", u"C:\\Apps\\Tool.exe");
    AddShortcut(u"C:\\Links\\It.lnk", c.target);
    const ResolvedItems resolved = Resolve({u"C:\\Links\\It.lnk"});
    if (c.program) {
      EXPECT_EQ(resolved.programs, Paths{c.target}) << c.name;
      EXPECT_TRUE(resolved.refused.empty()) << c.name;
    } else {
      EXPECT_TRUE(resolved.programs.empty()) << c.name;
      EXPECT_EQ(Refusals(resolved), Paths{u"shortcut|C:\\Links\\It.lnk"}) << c.name;
    }
  }

  // A broken link (IShellLinkW cannot load it), and a shortcut that cannot
  // itself be found or read, or is a folder.
  ResetItems();
  AddShortcut(u"C:\\Links\\Broken.lnk", u"C:\\Apps\\Tool.exe");
  Items().files[u"C:\\Links\\Broken.lnk"].link_result = static_cast<std::int32_t>(0x80070057);
  AddShortcut(u"C:\\Links\\Locked.lnk", u"C:\\Apps\\Tool.exe");
  Items().files[u"C:\\Links\\Locked.lnk"].read_error = 32;
  AddFolder(u"C:\\Links\\Folder.lnk");
  EXPECT_EQ(Refusals(Resolve({u"C:\\Links\\Broken.lnk", u"C:\\Links\\Gone.lnk",
                              u"C:\\Links\\Locked.lnk", u"C:\\Links\\Folder.lnk"})),
            (Paths{u"shortcut|C:\\Links\\Broken.lnk", u"missing|C:\\Links\\Gone.lnk",
                   u"unreadable|C:\\Links\\Locked.lnk", u"folder|C:\\Links\\Folder.lnk"}));
  // Only the shortcut itself is asked what it leads to, never a program.
  EXPECT_EQ(std::count(Items().calls.begin(), Items().calls.end(), "IShellLinkW_GetPath"), 1);
}

// The same program twice is one rule: the same key, whether named directly
// or through a shortcut, however its path is spelled; the same refused item is named once.
TEST(ResolveItems, EachProgramOnce) {
  ResetItems();
  AddProgram(u"C:\\Apps\\Tool.exe");
  AddProgram(u"C:\\APPS\\TOOL.EXE");
  AddProgram(u"C:\\Éte\\Été.exe");
  AddProgram(u"C:\\ÉTE\\ÉTÉ.EXE");
  AddShortcut(u"C:\\Links\\Tool.lnk", u"C:\\APPS\\TOOL.EXE");
  AddShortcut(u"C:\\Links\\Tool again.lnk", u"C:\\Apps\\Tool.exe");
  AddProgram(u"C:\\Apps\\Old\\..\\Tool.exe.");
  AddShortcut(u"C:\\Links\\Tool spelled.lnk", u"C:\\Apps\\Old\\..\\Tool.exe.");
  AddText(u"C:\\readme.txt");
  AddText(u"C:\\README.TXT");
  const ResolvedItems resolved =
      Resolve({u"C:\\Links\\Tool.lnk", u"C:\\Apps\\Tool.exe", u"C:\\readme.txt", u"C:\\Éte\\Été.exe",
               u"C:\\APPS\\TOOL.EXE", u"C:\\Links\\Tool again.lnk", u"C:\\README.TXT",
               u"C:\\ÉTE\\ÉTÉ.EXE", u"C:\\Apps\\Tool.exe", u"C:\\Links\\Tool spelled.lnk"});
  // The first spelling met stands for the program.
  EXPECT_EQ(resolved.programs, (Paths{u"C:\\APPS\\TOOL.EXE", u"C:\\Éte\\Été.exe"}));
  EXPECT_EQ(Refusals(resolved), Paths{u"notprogram|C:\\readme.txt"});
}

TEST(ResolveItems, TheSelectionOfTheReport) {
  // Tool.exe, readme.txt, a shortcut to Tool.exe, a folder and Tool.exe
  // again: one program, two refusals.
  ResetItems();
  AddProgram(u"C:\\Apps\\Tool.exe");
  AddText(u"C:\\Apps\\readme.txt");
  AddShortcut(u"C:\\Apps\\Shortcut.lnk", u"C:\\Apps\\Tool.exe");
  AddFolder(u"C:\\Apps\\Folder");
  const ResolvedItems resolved =
      Resolve({u"C:\\Apps\\Tool.exe", u"C:\\Apps\\readme.txt", u"C:\\Apps\\Shortcut.lnk",
               u"C:\\Apps\\Folder", u"C:\\Apps\\Tool.exe"});
  EXPECT_EQ(resolved.programs, Paths{u"C:\\Apps\\Tool.exe"});
  EXPECT_EQ(Refusals(resolved),
            (Paths{u"notprogram|C:\\Apps\\readme.txt", u"folder|C:\\Apps\\Folder"}));
}

}  // namespace
