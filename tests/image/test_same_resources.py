"""Both Windows builds carry byte-for-byte the same resources."""
import unittest

import built_exe


class SameResourcesTest(unittest.TestCase):
    def test_x64_resources_match_i686(self):
        i686 = built_exe.resources(built_exe.load("i686"))
        x64 = built_exe.resources(built_exe.load("x64"))
        self.assertEqual(sorted(x64, key=str), sorted(i686, key=str))
        for key in i686:
            self.assertEqual(x64[key], i686[key], key)


if __name__ == "__main__":
    unittest.main()
