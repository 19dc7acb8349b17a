"""The version record: RT_VERSION resource 1 with its fixed part, one US
English / Windows-1252 string table and the matching Translation."""
import os
import unittest

import built_exe

PRODUCT = built_exe.program()


def packed(version):
    """"a.b.c.d" as the (MS, LS) pair of 32-bit words in the fixed part."""
    a, b, c, d = (int(part) for part in version.split("."))
    return (a << 16) | b, (c << 16) | d


class VersionRecordTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.version = os.environ["VANTOREL_VERSION"]
        cls.maker_name = os.environ["VANTOREL_MAKER_NAME"]
        cls.maker_url = os.environ["VANTOREL_MAKER_URL"]
        cls.pe = built_exe.load()

    def description(self):
        """The program's name followed by the maker's, or alone where the
        maker is Vantorel itself (the default build's)."""
        if self.maker_name == "Vantorel":
            return PRODUCT
        return PRODUCT + " " + self.maker_name

    def test_one_neutral_record(self):
        records = [key for key in built_exe.resources(self.pe) if key[0] == built_exe.RT_VERSION]
        self.assertEqual(records, [(built_exe.RT_VERSION, 1, built_exe.LANG_NEUTRAL)])

    def test_fixed_part(self):
        file_ms, file_ls = packed(self.version)
        expected = {
            "Signature": 0xFEEF04BD,
            "FileVersionMS": file_ms, "FileVersionLS": file_ls,
            "ProductVersionMS": 0, "ProductVersionLS": 0,
            "FileFlagsMask": 0x3F, "FileFlags": 0,
            "FileOS": 0x40004,  # VOS_NT_WINDOWS32
            "FileType": 2 if PRODUCT == "VantorelMenu" else 1,  # VFT_DLL, VFT_APP
            "FileSubtype": 0,
            "FileDateMS": 0, "FileDateLS": 0,
        }
        self.assertEqual(len(self.pe.VS_FIXEDFILEINFO), 1)
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual({field: getattr(fixed, field) for field in expected}, expected)

    def test_string_table_and_translation(self):
        tables, translations = [], []
        for block in (block for info in self.pe.FileInfo for block in info):
            if block.Key == b"StringFileInfo":
                tables += [(table.LangID.decode(),
                            {key.decode(): value.decode() for key, value in table.entries.items()})
                           for table in block.StringTable]
            elif block.Key == b"VarFileInfo":
                translations += [[int(word, 16) for word in var.entry[b"Translation"].split()]
                                 for var in block.Var]
        self.assertEqual(tables, [("040904E4", {
            "FileVersion": self.version,
            "ProductVersion": "",
            "InternalName": PRODUCT,
            "ProductName": PRODUCT,
            "OriginalFilename": built_exe.file_name(),
            "FileDescription": self.description(),
            "Comments": self.maker_url,
            "CompanyName": self.maker_url,
            "LegalCopyright": self.maker_url,
            "LegalTrademarks": self.maker_url,
        })])
        self.assertEqual(translations, [[0x0409, 0x04E4]])


if __name__ == "__main__":
    unittest.main()
