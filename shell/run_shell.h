// One whole run of VantorelShell.exe, in whichever of its two roles the
// command line names.
#ifndef VANTOREL_SHELL_RUN_SHELL_H_
#define VANTOREL_SHELL_RUN_SHELL_H_

#include "platform/item_platform.h"
#include "platform/platform.h"
#include "platform/shell_platform.h"
#include "platform/window_platform.h"
#include "platform/worker_platform.h"

// The fault boxes' English texts, shown when their messages (IDS_OUT_OF_MEMORY,
// IDS_FAULT) cannot be loaded.
extern const char16_t kOutOfMemoryText[];
extern const char16_t kFaultText[];

// Keeps DLLs loaded by name out of the current and the executable's folder,
// then: started without arguments, shows the window of the programs
// Vantorel has rules for until it is closed, status 0 (1 when it could not
// be made); started by COM ("-Embedding" or "/Embedding"), serves the drop
// targets until done, status 0 (1 when COM refused them); started as
// "worker <verb> <path>...", runs the worker and ends with its status
// (WorkerStatus); anything else, and a worker command line that ends inside
// quotes (cut short), ends with status 2 and does nothing. A fault
// ends with status 3, told in a sentence of ours (never the runtime's own
// words) in the user's language in a box captioned IDS_TITLE ("Vantorel")
// where the window station is visible. Ends through platform.ExitProcess.
void RunShell(const Platform& platform, const ShellPlatform& shell, const WorkerPlatform& worker,
              const ItemPlatform& items, const WindowPlatform& window);

#endif  // VANTOREL_SHELL_RUN_SHELL_H_
