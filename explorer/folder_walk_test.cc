#include "explorer/folder_walk.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "tests/support/fake_item_platform.h"

namespace {

using Paths = std::vector<std::u16string>;
constexpr std::uint32_t kAccessDenied = 5;  // ERROR_ACCESS_DENIED

FolderWalk Walk(const Paths& folders, std::size_t limit = kFolderProgramLimit) {
  return WalkFolders(FakeItemPlatform(), folders, limit, [](std::size_t) { return true; });
}

// A tree with programs at three depths, a program without extension, a text
// file, a junction and a Unix-style link back to the top (no reparse point,
// only the same identity), a link to a file, and what cannot be read.
void AddTree() {
  ResetItems();
  AddFolder(u"C:\\App");
  Items().files[u"C:\\App"].folder_index = 7;
  AddProgram(u"C:\\App\\Tool.exe");
  AddProgram(u"C:\\App\\helper");
  AddText(u"C:\\App\\readme.exe");
  AddProgram(u"C:\\App\\linked.exe");
  Items().files[u"C:\\App\\linked.exe"].attributes |= kFileAttributeReparsePoint;
  AddProgram(u"C:\\App\\locked.exe");
  Items().files[u"C:\\App\\locked.exe"].read_error = kAccessDenied;
  AddFolder(u"C:\\App\\junction");
  Items().files[u"C:\\App\\junction"].attributes |= kFileAttributeReparsePoint;
  AddProgram(u"C:\\App\\junction\\Elsewhere.exe");
  AddFolder(u"C:\\App\\sub");
  AddProgram(u"C:\\App\\sub\\Updater.exe");
  AddFolder(u"C:\\App\\sub\\closed");
  Items().files[u"C:\\App\\sub\\closed"].list_error = kAccessDenied;
  AddProgram(u"C:\\App\\sub\\closed\\Hidden.exe");
  AddFolder(u"C:\\App\\sub\\deep");
  AddProgram(u"C:\\App\\sub\\deep\\Crash.exe");
  AddFolder(u"C:\\App\\sub\\up");  // the top again, under another path
  Items().files[u"C:\\App\\sub\\up"].folder_index = 7;
  AddProgram(u"C:\\App\\sub\\up\\Tool.exe");
}

TEST(WalkFolders, CollectsProgramsAtEveryDepthWithoutFollowingLinks) {
  AddTree();
  const FolderWalk walk = Walk({u"C:\\App"});
  ASSERT_EQ(walk.folders.size(), 1u);
  EXPECT_EQ(walk.folders[0].folder, u"C:\\App");
  EXPECT_EQ(walk.folders[0].programs,
            (Paths{u"C:\\App\\Tool.exe", u"C:\\App\\helper", u"C:\\App\\sub\\Updater.exe",
                   u"C:\\App\\sub\\deep\\Crash.exe"}));
  EXPECT_EQ(walk.folders[0].unreadable, 2u);  // locked.exe and the closed folder
  EXPECT_EQ(walk.folders[0].again, 1u);       // the top again, as sub\\up
  EXPECT_EQ(walk.found, 4u);
  EXPECT_FALSE(walk.over_limit);
  EXPECT_FALSE(walk.cancelled);
  // Neither the junction nor the linked file is looked at, nor the folder
  // reached twice listed again.
  for (const std::u16string& path : Items().looked_at) {
    EXPECT_EQ(path.find(u"C:\\App\\junction"), std::u16string::npos);
    EXPECT_EQ(path.find(u"linked"), std::u16string::npos);
    EXPECT_EQ(path.find(u"C:\\App\\sub\\up\\"), std::u16string::npos);
  }
}

// A folder already walked, selected again under its own or another path,
// adds nothing; one that cannot be read at all is counted.
TEST(WalkFolders, EntersEachFolderOnceAcrossTheSelection) {
  AddTree();
  AddFolder(u"D:\\Gone");
  Items().files[u"D:\\Gone"].identity_error = kAccessDenied;
  const FolderWalk walk = Walk({u"C:\\App", u"C:\\App\\sub", u"C:\\App\\sub\\up", u"D:\\Gone",
                                u"D:\\Missing"});
  ASSERT_EQ(walk.folders.size(), 5u);
  EXPECT_EQ(walk.folders[0].programs.size(), 4u);
  EXPECT_TRUE(walk.folders[1].programs.empty());
  EXPECT_TRUE(walk.folders[2].programs.empty());
  EXPECT_EQ(walk.folders[1].unreadable + walk.folders[2].unreadable, 0u);
  EXPECT_EQ(walk.folders[3].unreadable, 1u);
  EXPECT_EQ(walk.folders[4].unreadable, 1u);
  EXPECT_EQ(walk.found, 4u);
  // Skipped, and said so: each selected again, never silently.
  EXPECT_EQ(walk.folders[0].again, 1u);
  EXPECT_EQ(walk.folders[1].again, 1u);
  EXPECT_EQ(walk.folders[2].again, 1u);
  EXPECT_EQ(walk.folders[3].again + walk.folders[4].again, 0u);
}

// Two folders are one only when their whole identity is: the volume and all
// 128 bits of the file ID (ReFS gives IDs whose low 64 bits repeat).
TEST(WalkFolders, IdentityIsTheWholeFileIdOnItsVolume) {
  const struct {
    const char* name;
    std::uint64_t high;  // of the second folder; the first's is 1
    std::uint64_t low;   // of the second folder; the first's is 5
    std::size_t programs;
  } cases[] = {
      {"the same folder", 1, 5, 1},
      {"the same low half", 2, 5, 2},
      {"the same high half", 1, 6, 2},
  };
  for (const auto& c : cases) {
    ResetItems();
    AddFolder(u"D:\\One");
    Items().files[u"D:\\One"].folder_id_high = 1;
    Items().files[u"D:\\One"].folder_index = 5;
    AddProgram(u"D:\\One\\a.exe");
    AddFolder(u"D:\\One\\Two");
    Items().files[u"D:\\One\\Two"].folder_id_high = c.high;
    Items().files[u"D:\\One\\Two"].folder_index = c.low;
    AddProgram(u"D:\\One\\Two\\b.exe");
    const FolderWalk walk = Walk({u"D:\\One"});
    EXPECT_EQ(walk.folders.at(0).programs.size(), c.programs) << c.name;
    EXPECT_EQ(walk.folders.at(0).again, 2 - c.programs) << c.name;
  }
}

// Every folder entered stays open until the walk ends, so that its identity
// cannot pass to another folder meanwhile; then all are closed, also when
// the walk ends on a fault. One met again is closed at once.
TEST(WalkFolders, EnteredFoldersStayOpenUntilTheEnd) {
  AddTree();
  std::vector<Paths> held;
  WalkFolders(FakeItemPlatform(), {u"C:\\App"}, kFolderProgramLimit, [&held](std::size_t) {
    held.push_back(FakeHeldFolders());
    return true;
  });
  ASSERT_GE(held.size(), 4u);
  // Before the last folder, sub\\up (the top again): all four entered.
  EXPECT_EQ(held.back(), (Paths{u"C:\\App", u"C:\\App\\sub", u"C:\\App\\sub\\closed",
                                u"C:\\App\\sub\\deep"}));
  for (std::size_t n = 1; n < held.size(); ++n) {
    EXPECT_GE(held[n].size(), held[n - 1].size()) << "a folder was let go during the walk";
  }
  EXPECT_TRUE(FakeHeldFolders().empty());
  EXPECT_EQ(Items().handles.size(), 5u);  // those four and the top again, closed at once

  AddTree();
  EXPECT_THROW(WalkFolders(FakeItemPlatform(), {u"C:\\App"}, kFolderProgramLimit,
                           [](std::size_t) -> bool {
                             if (FakeHeldFolders().size() == 2) throw std::bad_alloc();
                             return true;
                           }),
               std::bad_alloc);
  EXPECT_TRUE(FakeHeldFolders().empty());
}

// Cancel is looked at inside a folder too, every kEntriesBetweenLooks
// entries: a folder of many files stops part way.
TEST(WalkFolders, CancelIsLookedAtInsideALongFolder) {
  ResetItems();
  AddFolder(u"C:\\Many");
  for (std::size_t i = 0; i < 10 * kEntriesBetweenLooks; ++i) {
    AddProgram(u"C:\\Many\\p" + std::u16string(i + 1, u'x'));
  }
  std::vector<std::size_t> asked;
  const FolderWalk walk =
      WalkFolders(FakeItemPlatform(), {u"C:\\Many"}, kFolderProgramLimit, [&asked](std::size_t found) {
        asked.push_back(found);
        return asked.size() < 3;  // before the folder, then at the first look inside it
      });
  EXPECT_TRUE(walk.cancelled);
  EXPECT_EQ(asked, (std::vector<std::size_t>{0, kEntriesBetweenLooks - 1, 2 * kEntriesBetweenLooks - 1}));
  EXPECT_EQ(walk.folders.at(0).programs.size(), 2 * kEntriesBetweenLooks - 1);
}

// A folder "C:\" ends in its separator already.
TEST(WalkFolders, JoinsNamesToARootFolder) {
  ResetItems();
  AddFolder(u"C:\\");
  AddProgram(u"C:\\Tool.exe");
  const FolderWalk walk = Walk({u"C:\\"});
  ASSERT_EQ(walk.folders.size(), 1u);
  EXPECT_EQ(walk.folders[0].programs, (Paths{u"C:\\Tool.exe"}));
}

// The limit counts over the whole selection: exactly at it everything is
// collected; one past it the walk stops and says so.
TEST(WalkFolders, StopsOnlyPastTheLimit) {
  struct Case {
    std::size_t first;   // programs in the first folder
    std::size_t second;  // and in the second
    bool over;
  };
  const Case cases[] = {
      {kFolderProgramLimit, 0, false},
      {kFolderProgramLimit + 1, 0, true},
      {kFolderProgramLimit / 2, kFolderProgramLimit / 2, false},
      {kFolderProgramLimit / 2, kFolderProgramLimit / 2 + 1, true},
  };
  for (const Case& c : cases) {
    ResetItems();
    AddFolder(u"C:\\A");
    AddFolder(u"C:\\B");
    for (std::size_t i = 0; i < c.first; ++i) AddProgram(u"C:\\A\\p" + std::u16string(i + 1, u'x'));
    for (std::size_t i = 0; i < c.second; ++i) AddProgram(u"C:\\B\\p" + std::u16string(i + 1, u'x'));
    const FolderWalk walk = Walk({u"C:\\A", u"C:\\B"});
    SCOPED_TRACE(testing::Message() << c.first << " + " << c.second);
    EXPECT_EQ(walk.over_limit, c.over);
    EXPECT_EQ(walk.found, c.over ? kFolderProgramLimit + 1 : c.first + c.second);
    std::size_t collected = 0;
    for (const FolderFound& found : walk.folders) collected += found.programs.size();
    EXPECT_EQ(collected, c.over ? kFolderProgramLimit : c.first + c.second);
  }
}

// keep_going is asked before each folder with the count so far; its no
// stops the walk where it is.
TEST(WalkFolders, StopsWhenCancelled) {
  const struct {
    std::size_t answers;  // how many times it says yes
    Paths programs;
  } cases[] = {
      {0, {}},
      {1, {u"C:\\App\\Tool.exe", u"C:\\App\\helper"}},
      {2, {u"C:\\App\\Tool.exe", u"C:\\App\\helper", u"C:\\App\\sub\\Updater.exe"}},
  };
  for (const auto& c : cases) {
    AddTree();
    std::vector<std::size_t> asked;
    const FolderWalk walk =
        WalkFolders(FakeItemPlatform(), {u"C:\\App", u"C:\\App\\sub"}, kFolderProgramLimit,
                    [&](std::size_t found) {
                      asked.push_back(found);
                      return asked.size() <= c.answers;
                    });
    SCOPED_TRACE(c.answers);
    EXPECT_TRUE(walk.cancelled);
    EXPECT_EQ(walk.folders.size(), 1u);  // the second folder is not begun
    EXPECT_EQ(walk.folders[0].programs, c.programs);
    EXPECT_EQ(asked.back(), c.programs.size());
  }
}

}  // namespace
