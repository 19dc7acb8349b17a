// The context menu's command handler (IExplorerCommand) and the module's
// count of live objects, for VantorelMenu.dll's exports.
#ifndef VANTOREL_MENU_MENU_HANDLER_WIN32_H_
#define VANTOREL_MENU_MENU_HANDLER_WIN32_H_

#include <windows.h>

// The module the handler runs in (set by DllMain): its folder holds
// VantorelShell.exe, whose icon and string tables the menu shows.
void SetMenuModule(HMODULE module);

// A new top-level command "Vantorel", queried for iid.
HRESULT CreateMenuCommand(REFIID iid, void** object);

// Objects and server locks alive; the module may be unloaded at 0.
LONG MenuObjectsAlive();
void AddMenuObject();
void ReleaseMenuObject();

#endif  // VANTOREL_MENU_MENU_HANDLER_WIN32_H_
