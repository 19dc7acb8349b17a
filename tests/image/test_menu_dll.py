"""VantorelMenu.dll, the first-menu command handler, read back: a DLL of
the build's machine that exports exactly the two functions COM calls in
an in-process server, by their plain names, imports only Windows' DLLs and
carries only its version record (the menu shows the companion's icon)."""
import unittest

import built_exe

HEADERS = {
    "i686": {"Machine": 0x14C, "Magic": 0x10B},  # i386, PE32
    "x64": {"Machine": 0x8664, "Magic": 0x20B},  # AMD64, PE32+
}
IMAGE_FILE_DLL = 0x2000
IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE = 0x40
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
ALLOWED_DLLS = {"kernel32.dll", "msvcrt.dll", "ole32.dll", "shell32.dll"}


class MenuDllTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = built_exe.load(name="VantorelMenu")

    def test_a_dll_of_the_builds_machine(self):
        expected = HEADERS[built_exe.arch()]
        self.assertEqual(
            (self.pe.FILE_HEADER.Machine, self.pe.OPTIONAL_HEADER.Magic,
             self.pe.FILE_HEADER.Characteristics & IMAGE_FILE_DLL,
             self.pe.OPTIONAL_HEADER.Subsystem),
            (expected["Machine"], expected["Magic"], IMAGE_FILE_DLL, IMAGE_SUBSYSTEM_WINDOWS_GUI))

    def test_loaded_anywhere(self):
        # Its base is fixed for the same bytes in every build folder; Windows
        # moves it wherever it loads it (relocations kept, dynamic base).
        self.assertTrue(self.pe.OPTIONAL_HEADER.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE)
        self.assertTrue(hasattr(self.pe, "DIRECTORY_ENTRY_BASERELOC"))

    def test_exports_only_what_com_calls(self):
        # Undecorated in the 32-bit build too (no "_DllGetClassObject@12").
        names = sorted(symbol.name.decode() for symbol in self.pe.DIRECTORY_ENTRY_EXPORT.symbols)
        self.assertEqual(names, ["DllCanUnloadNow", "DllGetClassObject"])
        self.assertEqual(self.pe.DIRECTORY_ENTRY_EXPORT.name.decode(), "VantorelMenu.dll")

    def test_imports_only_windows_dlls(self):
        tables = (getattr(self.pe, "DIRECTORY_ENTRY_IMPORT", [])
                  + getattr(self.pe, "DIRECTORY_ENTRY_DELAY_IMPORT", []))
        dlls = {table.dll.decode().lower() for table in tables}
        self.assertIn("ole32.dll", dlls)
        self.assertLessEqual(dlls, ALLOWED_DLLS)

    def test_only_a_version_record(self):
        self.assertEqual(set(built_exe.resources(self.pe)),
                         {(built_exe.RT_VERSION, 1, built_exe.LANG_NEUTRAL)})


if __name__ == "__main__":
    unittest.main()
