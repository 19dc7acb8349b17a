"""What an executable's bytes are made of, from the linker's map file.

  map_breakdown.py MAP EXE  ->  one "group bytes" line per group

The map names the archive or object each input section came from; those are
grouped into our code, the C++ runtime (libstdc++, libgcc) and the C runtime
and start-up (mingw-w64's crt and libraries, import tables). The resource
section is read from the executable; what is left (headers, base
relocations, alignment padding) is the rest of the file.
"""
import re
import sys

import pefile

GROUPS = (
    ("code_ours", re.compile(r"libvantorel_core\.a|/Vantorel\.dir/|^objects\.a")),
    ("cxx_runtime", re.compile(r"libstdc\+\+|libgcc|libsupc\+\+")),
)
SECTION = re.compile(r"^ (\.\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S+)$")


def input_sizes(map_path):
    """Yields (input file, bytes) for each input section stored in the file."""
    pending = None
    with open(map_path, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            line = line.rstrip("\n")
            alone = re.match(r"^ (\.\S+)$", line)  # long name; numbers follow on the next line
            if alone:
                pending = alone.group(1)
                continue
            match = SECTION.match(line)
            name = match.group(1) if match else None
            if match and (name or pending):
                name = name or pending
                if not name.startswith((".debug", ".rsrc", ".bss", "COMMON")):
                    yield match.group(4), int(match.group(3), 16)
            pending = None


def main():
    map_path, exe_path = sys.argv[1:3]
    totals = {"code_ours": 0, "cxx_runtime": 0, "c_runtime": 0}
    for source, size in input_sizes(map_path):
        group = next((g for g, pattern in GROUPS if pattern.search(source)), "c_runtime")
        totals[group] += size
    image = pefile.PE(exe_path, fast_load=True)
    resources = sum(s.SizeOfRawData for s in image.sections if s.Name.rstrip(b"\0") == b".rsrc")
    with open(exe_path, "rb") as exe:
        file_bytes = len(exe.read())
    for group, size in totals.items():
        print(group, size)
    print("resources", resources)
    print("rest", file_bytes - resources - sum(totals.values()))
    print("file", file_bytes)


if __name__ == "__main__":
    main()
