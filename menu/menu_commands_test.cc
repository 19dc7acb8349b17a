/*
 * Checks the menu rules from item facts to kinds, from kinds to a choice, and from a choice to its
 * commands and titles. The first two tests run over tables whose rows carry a label, printed when
 * that row fails; the last checks the commands' order and that each leads back to its choice.
 */
#include "menu/menu_commands.h"

#include <gtest/gtest.h>

#include "texts/lang/message_ids.h"

namespace {

// Fills the fields by position: folder false, file_system true, stream true, then the name.
// Reordering those flags in MenuItemFacts would still compile but change what the rows test.
MenuItemFacts File(const char16_t* name) { return {false, true, true, name}; }

TEST(MenuCommandsTest, KindsOfItems) {
  struct Case {
    const char* what;
    MenuItemFacts item;
    MenuItemKind kind;
  };
  // The flags in braces are folder, file_system and stream. A zip differs from a plain folder only
  // in stream, and the .exe names on a folder, an archive and a zip's entry show that the flags
  // win over the name.
  const Case cases[] = {
      {"a program", File(u"C:\\Apps\\Tool.exe"), MenuItemKind::kProgram},
      {"a program in capitals", File(u"C:\\APPS\\TOOL.EXE"), MenuItemKind::kProgram},
      {"a shortcut", File(u"C:\\Users\\Public\\Desktop\\Tool.lnk"), MenuItemKind::kProgram},
      {"a text file", File(u"C:\\Apps\\readme.txt"), MenuItemKind::kOther},
      {"a name that only holds .exe", File(u"C:\\Apps\\Tool.exe.txt"), MenuItemKind::kOther},
      {"a name that is only the extension's letters", File(u"exe"), MenuItemKind::kOther},
      {"no name", File(u""), MenuItemKind::kOther},
      {"a folder", {true, true, false, u"C:\\Apps"}, MenuItemKind::kFolder},
      {"a folder named like a program", {true, true, false, u"C:\\Setup.exe"},
       MenuItemKind::kFolder},
      {"a zip file, which browses as a folder", {true, true, true, u"C:\\Apps\\tools.zip"},
       MenuItemKind::kOther},
      {"a zip file named .exe (a self-extracting archive)",
       {true, true, true, u"C:\\Apps\\setup.exe"}, MenuItemKind::kOther},
      {"a zip folder's entry", {false, false, true, u"C:\\Apps\\tools.zip\\Tool.exe"},
       MenuItemKind::kOther},
      {"a library", {true, false, false, u"::{031E4825-7B94-4DC3-B131-E946B44C8DD5}"},
       MenuItemKind::kOther},
      {"the Control Panel", {true, false, false, u"::{26EE0668-A00A-44D7-9371-BEB064C98683}"},
       MenuItemKind::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.kind, KindOf(c.item)) << c.what;
  }
}

// The choice after each selection's items in turn.
MenuChoice ChoiceOf(const std::vector<MenuItemKind>& items) {
  // Unlike the handler's loop, this one does not stop at kFolders, so a program after a folder
  // does reach WithItem: kProgram, kFolder, kProgram gives kPrograms, kFolders, kFolders.
  MenuChoice choice = MenuChoice::kNone;
  for (const MenuItemKind item : items) choice = WithItem(choice, item);
  return choice;
}

TEST(MenuCommandsTest, ChoiceOfSelections) {
  using K = MenuItemKind;
  struct Case {
    const char* what;
    std::vector<MenuItemKind> items;
    MenuChoice choice;
  };
  const Case cases[] = {
      {"nothing", {}, MenuChoice::kNone},
      {"only items that are no program", {K::kOther, K::kOther}, MenuChoice::kNone},
      {"programs", {K::kProgram, K::kProgram}, MenuChoice::kPrograms},
      {"a program after other items", {K::kOther, K::kOther, K::kProgram}, MenuChoice::kPrograms},
      {"a program before other items", {K::kProgram, K::kOther}, MenuChoice::kPrograms},
      {"folders", {K::kFolder}, MenuChoice::kFolders},
      {"a folder among programs", {K::kProgram, K::kFolder, K::kProgram}, MenuChoice::kFolders},
      {"a folder first, then programs", {K::kFolder, K::kProgram}, MenuChoice::kFolders},
      {"a folder beside other items", {K::kOther, K::kFolder, K::kOther}, MenuChoice::kFolders},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.choice, ChoiceOf(c.items)) << c.what;
  }
}

TEST(MenuCommandsTest, SubCommandsAndTheirTitles) {
  EXPECT_EQ(std::vector<MenuCommand>{}, CommandsOf(MenuChoice::kNone));
  const std::vector<MenuCommand> programs = CommandsOf(MenuChoice::kPrograms);
  const std::vector<MenuCommand> folders = CommandsOf(MenuChoice::kFolders);
  // ASSERT ends the test on a wrong size, as the indexing below would otherwise run past the end.
  ASSERT_EQ(2U, programs.size());
  ASSERT_EQ(2U, folders.size());
  // Block first, then restore, each with the classic entry's title.
  EXPECT_EQ(static_cast<std::uint32_t>(IDS_MENU_BLOCK), TitleIdOf(programs[0]));
  EXPECT_EQ(static_cast<std::uint32_t>(IDS_MENU_RESTORE), TitleIdOf(programs[1]));
  EXPECT_EQ(static_cast<std::uint32_t>(IDS_MENU_BLOCK_FOLDER), TitleIdOf(folders[0]));
  EXPECT_EQ(static_cast<std::uint32_t>(IDS_MENU_RESTORE_FOLDER), TitleIdOf(folders[1]));
  // kNone is left out: it has no commands, and ChoiceOf returns it for none.
  for (const MenuChoice choice : {MenuChoice::kPrograms, MenuChoice::kFolders}) {
    for (const MenuCommand command : CommandsOf(choice)) {
      // The helper above hides the header's ChoiceOf from ordinary lookup; this call still finds
      // it through its argument, as MenuCommand belongs to the global namespace.
      EXPECT_EQ(choice, ChoiceOf(command));
    }
  }
}

}  // namespace
