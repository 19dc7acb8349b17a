"""Checks THIRD-PARTY-NOTICES against what the shipped executables link.

Run by ctest with /usr/bin/python3. The environment names:
  VANTOREL_LINK_MAP        the linker's map of out/Vantorel.exe (build/i686)
  VANTOREL_SHELL_LINK_MAP  the linker's map of out/VantorelShell.exe
"""

import os
import re
import subprocess
import unittest

import make_notices

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
NOTICES = os.path.join(ROOT, 'THIRD-PARTY-NOTICES')
LINK_MAP = os.environ['VANTOREL_LINK_MAP']
SHELL_LINK_MAP = os.environ['VANTOREL_SHELL_LINK_MAP']


def linked_files(link_map):
    """The system files the link took code from: archive members' archives
    and object files loaded whole. The build's own files are relative paths."""
    with open(link_map, encoding='utf-8') as source:
        text = source.read()
    members = text[text.index('Archive member included'):text.index('\nMemory Configuration')]
    files = set(re.findall(r'^(/\S+\.a)\(', members, re.MULTILINE))
    files |= set(re.findall(r'^LOAD (/\S+\.o)$', text, re.MULTILINE))
    return {os.path.normpath(path) for path in files}


def owner(path):
    """The Debian package a file belongs to."""
    found = subprocess.run(['dpkg-query', '-S', path], check=True, capture_output=True,
                           text=True).stdout
    return found.split(':', 1)[0]


class ThirdPartyNoticesTest(unittest.TestCase):

    def test_notices_are_taken_from_the_copyright_files(self):
        with open(NOTICES, encoding='utf-8') as committed:
            self.assertEqual(committed.read(), make_notices.notices(),
                             'THIRD-PARTY-NOTICES is not what package/make_notices.py gives')

    @staticmethod
    def named_packages():
        with open(NOTICES, encoding='utf-8') as notices:
            return {package for line in notices if line.startswith('Debian packages: ')
                    for package in line.split(': ', 1)[1].strip().split(', ')}

    def test_every_linked_package_is_named(self):
        files = linked_files(LINK_MAP)
        # The runtimes the notices are about are among them.
        self.assertTrue(any(path.endswith('/libstdc++.a') for path in files), files)
        self.assertTrue(any(path.endswith('/crt2.o') for path in files), files)
        owners = {path: owner(path) for path in files}
        self.assertEqual(set(owners.values()), self.named_packages(), owners)

    def test_the_companion_links_only_named_packages(self):
        files = linked_files(SHELL_LINK_MAP)
        self.assertTrue(any(path.endswith('/libstdc++.a') for path in files), files)
        owners = {path: owner(path) for path in files}
        self.assertLessEqual(set(owners.values()), self.named_packages(), owners)


if __name__ == '__main__':
    unittest.main()
