// What Windows 11's first context menu asks of a command handler
// (IExplorerCommand), for drop_client.exe's menu runs.
#ifndef VANTOREL_TESTS_SHELL_MENU_CALLS_H_
#define VANTOREL_TESTS_SHELL_MENU_CALLS_H_

#include <windows.h>
#include <shobjidl.h>

#include <string>
#include <vector>

// Activates class_id in process as the package declares it and calls, in
// Explorer's order, GetState (not allowed to be slow), GetTitle, GetIcon,
// GetFlags, GetCanonicalName and EnumSubCommands, then each sub-command's
// GetState, GetTitle and GetFlags; then Invoke of the sub-command at index
// invoke (none when negative). Prints one line per call:
//   menu activation|state|title|icon|flags|canonical|subcommands <HRESULT> [value]
//   sub <index> state|title|flags <HRESULT> [value]
//   menu unload <DllCanUnloadNow while held> <after all is let go>
// texts as hexadecimal UTF-16LE, numbers in hexadecimal. Returns the
// HRESULT of Invoke (S_OK without one), or of the activation when it fails.
HRESULT CallMenu(const std::wstring& class_id, IShellItemArray* selection, long invoke);

// The selection as Explorer hands it to a command handler: the shell items
// of names (full paths, or virtual items' parsing names), each parsed from
// the desktop.
HRESULT SelectionOf(const std::vector<std::wstring>& names, IShellItemArray** selection);

// A selection whose every call fails as the selection of an Explorer that
// is shutting down does (RPC_E_DISCONNECTED).
IShellItemArray* DisconnectedSelection();

#endif  // VANTOREL_TESTS_SHELL_MENU_CALLS_H_
