// A DLL that does nothing: planted beside a program, it shows whether the
// program's own folder is searched for DLLs.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
