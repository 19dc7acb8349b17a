"""The built Vantorel.exe that a test reads, and its resources.

The environment names the output folder (VANTOREL_OUT_DIR) and the build under
test (VANTOREL_ARCH, i686 or x64).
"""
import os
import pathlib

import pefile

# Where each Windows build puts its executable inside the output folder.
EXE_IN_OUT_DIR = {"i686": "Vantorel.exe", "x64": "x64/Vantorel.exe"}

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
RT_MANIFEST = 24
LANG_NEUTRAL = 0


def arch():
    return os.environ["VANTOREL_ARCH"]


def load(build=None):
    path = pathlib.Path(os.environ["VANTOREL_OUT_DIR"]) / EXE_IN_OUT_DIR[build or arch()]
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
