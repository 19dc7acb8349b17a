/*
 * Sorts each selected item into a kind by its flags and name, folds the kinds into one choice, and
 * maps that choice to its commands and their title IDs. The functions keep no state, so the caller
 * carries the running choice from one WithItem call to the next, starting at kNone.
 */
#include "menu/menu_commands.h"

#include <string_view>

#include "texts/lang/message_ids.h"

namespace {

char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

// Whether name ends with the lower-case suffix, ASCII letters in any case.
bool EndsWithFolded(const std::u16string& name, std::u16string_view suffix) {
  // Keeps the subtraction below from wrapping: "exe" (3) against ".exe" (4) ends here.
  if (name.size() < suffix.size()) return false;
  const std::size_t start = name.size() - suffix.size();
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    if (LowerAscii(name[start + i]) != suffix[i]) return false;
  }
  return true;
}

}  // namespace

MenuItemKind KindOf(const MenuItemFacts& item) {
  if (!item.file_system) return MenuItemKind::kOther;
  // Settled before the name is looked at, so a folder called Setup.exe stays a folder.
  if (item.folder && !item.stream) return MenuItemKind::kFolder;
  if (item.folder) return MenuItemKind::kOther;  // a file that browses as a folder: a zip, a cabinet
  if (EndsWithFolded(item.name, u".exe") || EndsWithFolded(item.name, u".lnk")) {
    return MenuItemKind::kProgram;
  }
  return MenuItemKind::kOther;
}

MenuChoice WithItem(MenuChoice so_far, MenuItemKind item) {
  // Tested first, so a program after a folder cannot lower the choice; kOther falls through and
  // leaves it unchanged.
  if (so_far == MenuChoice::kFolders || item == MenuItemKind::kFolder) return MenuChoice::kFolders;
  if (item == MenuItemKind::kProgram) return MenuChoice::kPrograms;
  return so_far;
}

std::vector<MenuCommand> CommandsOf(MenuChoice choice) {
  switch (choice) {
    case MenuChoice::kPrograms:
      return {MenuCommand::kBlock, MenuCommand::kRestore};
    case MenuChoice::kFolders:
      return {MenuCommand::kBlockFolder, MenuCommand::kRestoreFolder};
    case MenuChoice::kNone:
      break;
  }
  return {};
}

MenuChoice ChoiceOf(MenuCommand command) {
  // Must agree with CommandsOf: a program command not named here would count as a folder one.
  return command == MenuCommand::kBlock || command == MenuCommand::kRestore
             ? MenuChoice::kPrograms
             : MenuChoice::kFolders;
}

std::uint32_t TitleIdOf(MenuCommand command) {
  switch (command) {
    case MenuCommand::kBlock:
      return IDS_MENU_BLOCK;
    case MenuCommand::kRestore:
      return IDS_MENU_RESTORE;
    case MenuCommand::kBlockFolder:
      return IDS_MENU_BLOCK_FOLDER;
    case MenuCommand::kRestoreFolder:
      break;
  }
  return IDS_MENU_RESTORE_FOLDER;
}
