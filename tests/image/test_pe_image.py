"""The executable itself: machine, PE format, GUI subsystem, the DLLs it
imports and the list of resources it carries."""
import os
import re
import unittest

import built_exe

HEADERS = {
    "i686": {"Machine": 0x14C, "Magic": 0x10B},  # i386, PE32
    "x64": {"Machine": 0x8664, "Magic": 0x20B},  # AMD64, PE32+
}
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2

# Only DLLs that come with Windows: no libstdc++, libgcc or libwinpthread.
# The companion is a COM server besides, and has a window with a font of
# its monitor's scale (GDI). Its list view's common controls are loaded when
# the window is made, not imported: imported, they and their visual styles
# would start before the reading of the rules could.
ALLOWED_DLLS = {"kernel32.dll", "user32.dll", "shell32.dll", "msvcrt.dll", "advapi32.dll"}
if built_exe.program() == "VantorelShell":
    ALLOWED_DLLS |= {"ole32.dll", "oleaut32.dll", "gdi32.dll"}

RESOURCES = {
    *((built_exe.RT_ICON, icon_id, built_exe.LANG_NEUTRAL) for icon_id in range(1, 10)),
    (built_exe.RT_GROUP_ICON, "MAINICON", built_exe.LANG_NEUTRAL),
    (built_exe.RT_VERSION, 1, built_exe.LANG_NEUTRAL),
    (built_exe.RT_MANIFEST, 1, built_exe.LANG_NEUTRAL),
}

# The companion's string tables (texts/lang/): each block of 16 string IDs
# that holds a message, in each language, under its exact language ID
# (SUBLANG_NEUTRAL where every variant of the language takes it).
RT_STRING = 6
STRING_LANGUAGES = {
    0x0409,  # English (United States): the fallback
    0x0007, 0x000C, 0x000A, 0x0010, 0x0013, 0x0015, 0x0019, 0x001F, 0x0011, 0x0012,
    0x0416,  # Portuguese (Brazil)
    0x0804, 0x0404,  # Chinese (Simplified), (Traditional)
}


def string_blocks():
    ids = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "texts", "lang",
                       "message_ids.h")
    with open(ids, encoding="ascii") as source:
        return {int(number) // 16 + 1
                for number in re.findall(r"^#define IDS_\w+ (\d+)$", source.read(), re.M)}


if built_exe.program() == "VantorelShell":
    RESOURCES |= {(RT_STRING, block, language)
                  for block in string_blocks() for language in STRING_LANGUAGES}


class PeImageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = built_exe.load()

    def test_machine_format_and_subsystem(self):
        expected = HEADERS[built_exe.arch()]
        self.assertEqual(
            (self.pe.FILE_HEADER.Machine, self.pe.OPTIONAL_HEADER.Magic,
             self.pe.OPTIONAL_HEADER.Subsystem),
            (expected["Machine"], expected["Magic"], IMAGE_SUBSYSTEM_WINDOWS_GUI))

    def test_imports_only_windows_dlls(self):
        tables = (getattr(self.pe, "DIRECTORY_ENTRY_IMPORT", [])
                  + getattr(self.pe, "DIRECTORY_ENTRY_DELAY_IMPORT", []))
        dlls = {table.dll.decode().lower() for table in tables}
        self.assertIn("kernel32.dll", dlls)
        self.assertLessEqual(dlls, ALLOWED_DLLS)

    def test_resources_are_exactly_ours_and_neutral(self):
        # One manifest only: a toolchain's default manifest would show up here.
        # The companion's string tables are in their languages.
        self.assertEqual(set(built_exe.resources(self.pe)), RESOURCES)


if __name__ == "__main__":
    unittest.main()
