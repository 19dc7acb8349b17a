"""The built executable that a test reads, and its resources.

The environment names the output folder (VANTOREL_OUT_DIR), the build under
test (VANTOREL_ARCH, i686 or x64) and the program (VANTOREL_PROGRAM, Vantorel,
VantorelShell or VantorelMenu, the DLL; Vantorel when not set).
"""
import os
import pathlib

import pefile

# Where each Windows build puts its executables inside the output folder.
FOLDER_IN_OUT_DIR = {"i686": ".", "x64": "x64"}

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
LANG_NEUTRAL = 0


def arch():
    return os.environ["VANTOREL_ARCH"]


def program():
    return os.environ.get("VANTOREL_PROGRAM", "Vantorel")


def file_name(name=None):
    """The program's file name: VantorelMenu is a DLL, the others are .exe."""
    name = name or program()
    return name + (".dll" if name == "VantorelMenu" else ".exe")


def load(build=None, name=None):
    path = (pathlib.Path(os.environ["VANTOREL_OUT_DIR"]) / FOLDER_IN_OUT_DIR[build or arch()]
            / file_name(name))
    return pefile.PE(str(path))


def resources(pe):
    """Every resource as {(type, name, language): data}; a name is an ID or a string."""
    found = {}
    for type_entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name_entry in type_entry.directory.entries:
            name = name_entry.name.decode() if name_entry.name is not None else name_entry.id
            for language_entry in name_entry.directory.entries:
                data = language_entry.data.struct
                found[(type_entry.id, name, language_entry.id)] = pe.get_data(
                    data.OffsetToData, data.Size)
    return found
