// Which of the context menu's commands a selection gets, decided from what
// its items already say of themselves (folder or not, file-system or not,
// their names), never from the disk.
#ifndef VANTOREL_MENU_MENU_COMMANDS_H_
#define VANTOREL_MENU_MENU_COMMANDS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What one selected item says of itself (IShellItem::GetAttributes and its
// file-system path or parsing name).
struct MenuItemFacts {
  bool folder = false;       // SFGAO_FOLDER
  bool file_system = false;  // SFGAO_FILESYSTEM
  bool stream = false;       // SFGAO_STREAM: a file, also when it browses as a folder (a zip)
  std::u16string name;       // its path, or else its parsing name; may be empty
};

// What an item can be for the commands: a folder of the file system, a file
// that may be a program (by its name: .exe, or a shortcut, .lnk, which the
// companion follows), or anything else (a text file, a zip folder's entry,
// the Control Panel).
enum class MenuItemKind { kOther, kProgram, kFolder };

MenuItemKind KindOf(const MenuItemFacts& item);

// The commands a selection gets: none, the two for programs, or the two for
// folders (which take the programs selected beside the folders too).
enum class MenuChoice { kNone, kPrograms, kFolders };

// The choice once one more item is looked at. A folder anywhere makes it the
// folder commands, for good; a program makes it at least the program ones.
MenuChoice WithItem(MenuChoice so_far, MenuItemKind item);

// At most this many items of a selection are looked at: past them the choice
// stands as it is, so that a selection of many thousands stays quick. What
// is dropped is still the whole selection.
constexpr std::size_t kMostItemsLookedAt = 4096;

// The sub-commands, in the order they are shown.
enum class MenuCommand { kBlock, kRestore, kBlockFolder, kRestoreFolder };

// The sub-commands of a choice, in order; none for kNone.
std::vector<MenuCommand> CommandsOf(MenuChoice choice);

// The choice whose sub-command this is.
MenuChoice ChoiceOf(MenuCommand command);

// The string ID of its title: the classic entry's (IDS_MENU_BLOCK ...).
std::uint32_t TitleIdOf(MenuCommand command);

#endif  // VANTOREL_MENU_MENU_COMMANDS_H_
