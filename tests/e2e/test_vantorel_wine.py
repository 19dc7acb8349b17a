"""The x86-64 Vantorel.exe under wine64, with a recording stand-in for
netsh.exe in system32: what it starts, byte for byte, and its exit status.

Needs VANTOREL_OUT_DIR (Vantorel.exe in its x64 folder) and
VANTOREL_X64_BUILD_DIR (launch.exe and fake_netsh.exe in its e2e folder).
Wine runs with the ANSI code page 1252 (see winetest.environment).
"""

import hashlib
import os
import re
import tempfile
import unittest

import winetest

NETSH = b'C:\\windows\\system32\\netsh.exe'
APP = 'C:\\app\\Vantorel.exe'
APP_WITH_BLANKS = 'C:\\Program Files\\Vantorel Tool\\Vantorel.exe'

# CreateProcess takes at most 32,767 characters, the terminating NUL
# included, so the longest command line is 32,766 bytes.
LONGEST_COMMAND_LINE = 32766


def _lower_byte(byte):
    """The byte's lower case in code page 1252, by Unicode's own tables."""
    try:
        lower = bytes([byte]).decode('cp1252').lower().encode('cp1252')
    except UnicodeError:  # 0x81, 0x8D, 0x8F, 0x90, 0x9D: no character
        return byte
    return lower[0] if len(lower) == 1 else byte


LOWER_1252 = bytes(_lower_byte(byte) for byte in range(256))


def expected_arguments(verb, path):
    """netsh's arguments for verb and path as typed (before lower-casing)."""
    path = path.translate(LOWER_1252)
    file_name = re.split(rb'[\\/:]', path)[-1]
    rule = b'Vantorel-' + file_name + b'-' + hashlib.md5(path).hexdigest().encode()
    if verb == 'block':
        return (b'advfirewall firewall add rule name="' + rule
                + b'" dir=out action=block program="' + path + b'"')
    return b'advfirewall firewall delete rule name="' + rule + b'" program="' + path + b'"'


def describe(data):
    """Short text for a possibly huge byte string in a failure message."""
    if len(data) <= 200:
        return repr(data)
    return '%d bytes %r...%r' % (len(data), data[:60], data[-60:])


class VantorelUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        out_dir = os.environ.get('VANTOREL_OUT_DIR')
        build_dir = os.environ.get('VANTOREL_X64_BUILD_DIR')
        if not out_dir or not build_dir:
            raise RuntimeError('VANTOREL_OUT_DIR and VANTOREL_X64_BUILD_DIR must be set')
        cls.vantorel = os.path.join(out_dir, 'x64', 'Vantorel.exe')
        launch_exe, cls.fake_netsh = winetest.tool_paths(build_dir)
        for needed in (cls.vantorel, launch_exe, cls.fake_netsh):
            if not os.path.isfile(needed):
                raise RuntimeError('missing %s: build the x86-64 Windows build first' % needed)

        cls.prefix = winetest.WinePrefix(tempfile.mkdtemp(prefix='vantorel-e2e-'), launch_exe)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        cls.prefix.install_netsh(cls.fake_netsh)
        cls.prefix.copy_in(cls.vantorel, APP)
        cls.prefix.copy_in(cls.vantorel, APP_WITH_BLANKS)

    def run_vantorel(self, command_line, program=APP, current_directory='C:\\'):
        """Runs to the end; returns the exit status and the system32 records."""
        status = self.prefix.run(command_line, current_directory, program)
        return status, self.prefix.take_records()

    def assert_netsh_started(self, status, records, arguments):
        self.assertEqual(status, 0, 'exit status')
        self.assertEqual(len(records), 1, 'netsh starts: %r' % records)
        self.assertEqual(self.prefix.last_run.processes, 2, 'processes run, Vantorel included')
        program, rest = winetest.split_program(records[0].command_line)
        self.assertEqual(program.lower(), NETSH.lower(), 'netsh program name')
        if rest != arguments:
            cut = ' (cut short)' if arguments.startswith(rest) else ''
            self.fail('netsh got %s%s, expected %s' % (describe(rest), cut, describe(arguments)))
        self.assertTrue(records[0].flags & winetest.STARTF_USESHOWWINDOW, 'dwFlags')
        self.assertEqual(records[0].show, winetest.SW_HIDE, 'wShowWindow')

    def assert_nothing_started(self, records):
        self.assertEqual(records, [], 'netsh starts')
        self.assertEqual(self.prefix.last_run.processes, 1, 'processes run, Vantorel included')

    def test_block_and_unblock_start_netsh_hidden(self):
        long_path = b'C:\\' + b'Sub Folder\\' * 26 + b'Long Name.EXE'
        self.assertGreater(len(long_path), 260)
        cases = [
            # name, command line, program, verb, path as typed
            ('mixed-case block', b'Vantorel.exe BlOcK C:\\Games\\Some.EXE', APP,
             'block', b'C:\\Games\\Some.EXE'),
            ('mixed-case unblock', b'Vantorel.exe UNBLOCK D:/Tools/Net.Exe', APP,
             'unblock', b'D:/Tools/Net.Exe'),
            ('quoted path with blanks',
             b'Vantorel.exe block "C:\\Program Files\\My App\\App.exe"', APP,
             'block', b'C:\\Program Files\\My App\\App.exe'),
            ('tab separators', b'Vantorel.exe\tunblock\t\tC:\\x\\tab.exe\t', APP,
             'unblock', b'C:\\x\\tab.exe'),
            ('control bytes separate', b'Vantorel.exe\x01block\x1f\x0bC:\\y.exe\x02', APP,
             'block', b'C:\\y.exe'),
            ('doubled quote in unquoted path', b'Vantorel.exe block C:\\a""b\\c.exe', APP,
             'block', b'C:\\ab\\c.exe'),
            ('doubled quote in quoted path', b'Vantorel.exe block "C:\\x y""z\\a b.exe"', APP,
             'block', b'C:\\x yz\\a b.exe'),
            ('quote opens mid-argument', b'Vantorel.exe un"block" C:\\p" "q.exe', APP,
             'unblock', b'C:\\p q.exe'),
            ('quoted program name with blanks',
             b'"C:\\Program Files\\Vantorel Tool\\Vantorel.exe" block C:\\q.exe',
             APP_WITH_BLANKS, 'block', b'C:\\q.exe'),
            ('path longer than 260 bytes', b'Vantorel.exe block "' + long_path + b'"', APP,
             'block', long_path),
        ]
        for name, command_line, program, verb, path in cases:
            with self.subTest(name):
                status, records = self.run_vantorel(command_line, program)
                self.assert_netsh_started(status, records, expected_arguments(verb, path))

    def test_ansi_bytes_are_lowered_by_code_page_1252(self):
        path = b'C:\\' + bytes(range(0x80, 0x100)) + b'.EXE'
        status, records = self.run_vantorel(b'Vantorel.exe Block "' + path + b'"')
        self.assertEqual(self.prefix.last_run.code_page, winetest.CODE_PAGE)
        self.assert_netsh_started(status, records, expected_arguments('block', path))
        # Spelled out for one letter: capital E acute (0xC9) became small (0xE9).
        self.assertIn(b'\xdf\xe0\xe1\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9', records[0].command_line)
        self.assertNotIn(b'\xc9', records[0].command_line)

    def test_long_command_lines_are_exact_or_not_started(self):
        # ShellExecuteA gives netsh the quoted program path, a blank, then the
        # arguments; CreateProcess takes that only up to LONGEST_COMMAND_LINE.
        head = b'Vantorel.exe block C:\\'
        tail = b'\\z.exe'

        def netsh_length(path):
            return len(NETSH) + 3 + len(expected_arguments('block', path))

        # Each filler byte in the folder name adds one byte to either line.
        fitting = LONGEST_COMMAND_LINE - netsh_length(b'C:\\' + tail)
        cases = [
            ('netsh command line well inside the limit', fitting - 500),
            ('netsh command line at the limit', fitting),
            ('netsh command line one byte over the limit', fitting + 1),
            ('Vantorel command line of the greatest length',
             LONGEST_COMMAND_LINE - len(head) - len(tail)),
        ]
        for name, filler in cases:
            with self.subTest(name):
                path = b'C:\\' + b'a' * filler + tail
                command_line = head + b'a' * filler + tail
                self.assertLessEqual(len(command_line), LONGEST_COMMAND_LINE)
                arguments = expected_arguments('block', path)
                status, records = self.run_vantorel(command_line)
                if netsh_length(path) <= LONGEST_COMMAND_LINE or status == 0:
                    self.assert_netsh_started(status, records, arguments)
                else:
                    self.assertEqual(status, 1, 'exit status')
                    self.assert_nothing_started(records)

    def test_usage_errors_start_nothing(self):
        cases = [
            ('no arguments', b'Vantorel.exe'),
            ('only blanks after the program', b'Vantorel.exe \t '),
            ('one argument', b'Vantorel.exe block'),
            ('three arguments', b'Vantorel.exe block C:\\a.exe C:\\b.exe'),
            ('unknown verb', b'Vantorel.exe allow C:\\a.exe'),
            ('verb with a trailing blank', b'Vantorel.exe "block " C:\\a.exe'),
            ('empty path', b'Vantorel.exe block ""'),
            ('path of doubled quotes only', b'Vantorel.exe unblock """"'),
        ]
        for name, command_line in cases:
            with self.subTest(name):
                status, records = self.run_vantorel(command_line)
                self.assertEqual(status, 2, 'exit status')
                self.assert_nothing_started(records)

    def test_only_the_system32_netsh_runs(self):
        # Decoys where a search by name would look first: beside the program
        # and in the current directory.
        beside, current = 'C:\\side', 'C:\\work'
        program = beside + '\\Vantorel.exe'
        self.prefix.copy_in(self.vantorel, program)
        self.prefix.install_netsh(self.fake_netsh, beside)
        self.prefix.install_netsh(self.fake_netsh, current)
        command_line = b'Vantorel.exe block C:\\b.exe'

        with self.subTest('netsh in system32'):
            status, records = self.run_vantorel(command_line, program, current)
            self.assert_netsh_started(status, records, expected_arguments('block', b'C:\\b.exe'))

        with self.subTest('netsh missing from system32'):
            self.prefix.remove_netsh()
            try:
                status, records = self.run_vantorel(command_line, program, current)
            finally:
                self.prefix.install_netsh(self.fake_netsh)
            self.assertEqual(status, 1, 'exit status')
            self.assert_nothing_started(records)

        self.assertFalse(self.prefix.log_exists(beside), 'the netsh beside Vantorel ran')
        self.assertFalse(self.prefix.log_exists(current), 'the netsh in the current directory ran')


if __name__ == '__main__':
    unittest.main()
