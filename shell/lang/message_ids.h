// String IDs of VantorelShell.exe's string tables, shared by the language
// files (shell/lang/*.rc) and the code. A message that depends on a count
// has one ID per plural form: its base ID plus the PluralForm's value, named
// with the suffix _ONE, _FEW, _MANY or _OTHER.
#ifndef VANTOREL_SHELL_LANG_MESSAGE_IDS_H_
#define VANTOREL_SHELL_LANG_MESSAGE_IDS_H_

// Context-menu labels: the verbs' MUIVerb values name them as
// "@<VantorelShell.exe>,-<ID>".
#define IDS_MENU_BLOCK 100
#define IDS_MENU_RESTORE 101
#define IDS_MENU_BLOCK_FOLDER 102
#define IDS_MENU_RESTORE_FOLDER 103

#endif  // VANTOREL_SHELL_LANG_MESSAGE_IDS_H_
