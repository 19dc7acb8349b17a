"""Both Windows builds carry byte-for-byte the same resources, and the
companion the same icon as Vantorel.exe."""
import unittest

import built_exe


class SameResourcesTest(unittest.TestCase):
    def test_x64_resources_match_i686(self):
        i686 = built_exe.resources(built_exe.load("i686"))
        x64 = built_exe.resources(built_exe.load("x64"))
        self.assertEqual(sorted(x64, key=str), sorted(i686, key=str))
        for key in i686:
            self.assertEqual(x64[key], i686[key], key)

    def test_companion_has_the_same_icon(self):
        icons = {built_exe.RT_ICON, built_exe.RT_GROUP_ICON}
        vantorel, companion = (
            {key: data for key, data in built_exe.resources(built_exe.load(name=name)).items()
             if key[0] in icons}
            for name in ("Vantorel", "VantorelShell"))
        self.assertTrue(vantorel)
        self.assertEqual(companion, vantorel)


if __name__ == "__main__":
    unittest.main()
