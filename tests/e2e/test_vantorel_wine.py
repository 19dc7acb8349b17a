"""Vantorel.exe under Wine, with a recording stand-in for netsh.exe in
system32: what it starts, unit for unit, and its exit status.

Runs the build winetest.selected_build() names (VANTOREL_E2E_BUILD: the
x86-64 one under wine64, or the shipped i686 one under WoW64 or 32-bit
Windows), with the folders that module lists; every case is the same for
each build.
Vantorel is started with an exact UTF-16 command line (CreateProcessW, as
Explorer starts programs), under the ANSI code page 1252 unless a test names
another (Wine takes it from LC_ALL, see winetest.LOCALES).
"""

import hashlib
import os
import re
import tempfile
import unittest

import firewalldouble
import winetest

NETSH = 'C:\\windows\\system32\\netsh.exe'
APP = 'C:\\app\\Vantorel.exe'
APP_WITH_BLANKS = 'C:\\Program Files\\Vantorel Tool\\Vantorel.exe'

# CreateProcess takes at most 32,767 UTF-16 units, the terminating NUL
# included, so the longest command line is 32,766 units.
LONGEST_COMMAND_LINE = 32766


def _single_byte_table(codec):
    """Windows' table of a single-byte code page: Python's codec, with the
    bytes it leaves undefined mapped to the control unit of the same value."""
    table = []
    for byte in range(256):
        try:
            table.append(bytes([byte]).decode(codec))
        except UnicodeError:
            table.append(chr(byte))
    return table


CP1252 = _single_byte_table('cp1252')
CP1252_BYTES = {char: bytes([byte]) for byte, char in enumerate(CP1252)}


def ansi_bytes(text, code_page):
    """text in the ANSI code page when it holds every character exactly;
    None otherwise."""
    try:
        if code_page == 1252:
            return b''.join(CP1252_BYTES[char] for char in text)
        data = text.encode('cp%d' % code_page)
        return data if data.decode('cp%d' % code_page) == text else None
    except (KeyError, UnicodeError):
        return None


def widen(data, code_page):
    if code_page == 1252:
        return ''.join(CP1252[byte] for byte in data)
    return data.decode('cp%d' % code_page)


def utf8(text):
    """UTF-8 with every lone surrogate as U+FFFD, as Windows converts."""
    return text.encode('utf-16-le', 'surrogatepass').decode('utf-16-le', 'replace').encode('utf-8')


def rule_name(path, code_page):
    """The rule name of a lower-cased path, and whether its ANSI form was used."""
    data = ansi_bytes(path, code_page)
    if data is not None:
        file_name = re.split(rb'[\\/:]', data)[-1]  # single bytes, as always
        return 'Vantorel-%s-%s' % (widen(file_name, code_page), hashlib.md5(data).hexdigest())
    file_name = re.split(r'[\\/:]', path)[-1]
    return 'Vantorel-%s-%s' % (file_name, hashlib.md5(utf8(path)).hexdigest())


def expected_arguments(verb, path, code_page=1252):
    """netsh's arguments for verb and a path as typed (before lower-casing)."""
    path = path.lower()
    rule = rule_name(path, code_page)
    if verb == 'block':
        return 'advfirewall firewall add rule name="%s" dir=out action=block program="%s"' % (
            rule, path)
    return 'advfirewall firewall delete rule name="%s" program="%s"' % (rule, path)


def describe(text):
    """Short text for a possibly huge string in a failure message."""
    if len(text) <= 200:
        return ascii(text)
    return '%d units %s...%s' % (len(text), ascii(text[:60]), ascii(text[-60:]))


class VantorelUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        build = winetest.selected_build()
        cls.vantorel = os.path.join(build.exe_dir, 'Vantorel.exe')
        launch_exe, cls.fake_netsh = winetest.launch_and_netsh(build)
        for needed in (cls.vantorel, launch_exe, cls.fake_netsh):
            if not os.path.isfile(needed):
                raise RuntimeError('missing %s: run build.sh first' % needed)

        cls.prefix = winetest.WinePrefix(tempfile.mkdtemp(prefix='vantorel-e2e-'), launch_exe,
                                         build)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        cls.prefix.install_netsh(cls.fake_netsh)
        cls.prefix.copy_in(cls.vantorel, APP)
        cls.prefix.copy_in(cls.vantorel, APP_WITH_BLANKS)

    def run_vantorel(self, command_line, program=APP, current_directory='C:\\', code_page=1252):
        """Runs to the end; returns the exit status and the system32 records."""
        status = self.prefix.run(command_line, current_directory, program, code_page)
        self.assertEqual(self.prefix.last_run.code_page, code_page, 'ANSI code page of the run')
        return status, self.prefix.take_records()

    def assert_netsh_started(self, status, records, arguments):
        self.assertEqual(status, 0, 'exit status')
        self.assertEqual(len(records), 1, 'netsh starts: %r' % (records,))
        self.assertEqual(self.prefix.last_run.processes, 2, 'processes run, Vantorel included')
        program, rest = winetest.split_program(records[0].command_line)
        self.assertEqual(program.lower(), NETSH.lower(), 'netsh program name')
        if rest != arguments:
            cut = ' (cut short)' if arguments.startswith(rest) else ''
            self.fail('netsh got %s%s, expected %s' % (describe(rest), cut, describe(arguments)))
        self.assertTrue(records[0].flags & winetest.STARTF_USESHOWWINDOW, 'dwFlags')
        self.assertEqual(records[0].show, winetest.SW_HIDE, 'wShowWindow')
        self.assertEqual(records[0].current_directory.lower(), 'c:\\windows\\system32',
                         "netsh's working directory")

    def assert_nothing_started(self, records):
        self.assertEqual(records, [], 'netsh starts')
        self.assertEqual(self.prefix.last_run.processes, 1, 'processes run, Vantorel included')

    def test_block_and_unblock_start_netsh_hidden(self):
        long_path = 'C:\\' + 'Sub Folder\\' * 26 + 'Long Name.EXE'
        self.assertGreater(len(long_path), 260)
        cases = [
            # name, command line, program, verb, path as typed
            ('mixed-case block', 'Vantorel.exe BlOcK C:\\Games\\Some.EXE', APP,
             'block', 'C:\\Games\\Some.EXE'),
            ('mixed-case unblock', 'Vantorel.exe UNBLOCK D:/Tools/Net.Exe', APP,
             'unblock', 'D:/Tools/Net.Exe'),
            ('quoted path with blanks',
             'Vantorel.exe block "C:\\Program Files\\My App\\App.exe"', APP,
             'block', 'C:\\Program Files\\My App\\App.exe'),
            ('tab separators', 'Vantorel.exe\tunblock\t\tC:\\x\\tab.exe\t', APP,
             'unblock', 'C:\\x\\tab.exe'),
            ('control units separate', 'Vantorel.exe\x01block\x1f\x0bC:\\y.exe\x02', APP,
             'block', 'C:\\y.exe'),
            ('doubled quote in unquoted path', 'Vantorel.exe block C:\\a""b\\c.exe', APP,
             'block', 'C:\\ab\\c.exe'),
            ('doubled quote in quoted path', 'Vantorel.exe block "C:\\x y""z\\a b.exe"', APP,
             'block', 'C:\\x yz\\a b.exe'),
            ('quote opens mid-argument', 'Vantorel.exe un"block" C:\\p" "q.exe', APP,
             'unblock', 'C:\\p q.exe'),
            ('quoted program name with blanks',
             '"C:\\Program Files\\Vantorel Tool\\Vantorel.exe" block C:\\q.exe',
             APP_WITH_BLANKS, 'block', 'C:\\q.exe'),
            ('path longer than 260 units', 'Vantorel.exe block "' + long_path + '"', APP,
             'block', long_path),
        ]
        for name, command_line, program, verb, path in cases:
            with self.subTest(name):
                status, records = self.run_vantorel(command_line, program)
                self.assert_netsh_started(status, records, expected_arguments(verb, path))

    def test_every_path_reaches_netsh_exactly(self):
        """Paths inside and outside the ANSI code page: each keeps every
        character, and a path the code page holds keeps the name it had."""
        cases = [
            # code page, verb, path as typed, whether the ANSI form names it
            (1252, 'block', 'C:\\École\\Été.exe', True),
            (1252, 'block', 'C:\\' + ''.join(CP1252[0x80:]) + '.EXE', True),
            (1252, 'block', 'C:\\Users\\Łukasz\\AppData\\Local\\app.exe', False),
            (1252, 'block', 'C:\\x\\日本.exe', False),
            (1252, 'block', 'C:\\x\\中国.exe', False),
            (1252, 'block', 'C:\\Downloads\\setup＂＂.exe', False),
            (1252, 'unblock', 'C:\\x\\ＡＰＰ.exe', False),
            (1252, 'block', 'C:\\Downloads\\..＼..＼Windows＼System32＼svchost.exe', False),
            (1252, 'block', 'C:\\x\\Ⅰ.exe', False),
            (1252, 'block', 'C:\\x\\a\ud800b.exe', False),  # a lone surrogate
            (932, 'block', 'C:\\x\\a¥b.exe', False),
            (932, 'unblock', 'C:\\x\\ＡＰＰ.exe', True),
            (932, 'block', 'C:\\x\\日本.exe', True),
            (932, 'block', 'C:\\x\\表.exe', True),  # its second byte is a backslash
            (932, 'block', 'C:\\Users\\Łukasz\\app.exe', False),
        ]
        texts = set()
        for code_page, verb, path, ansi in cases:
            with self.subTest(path=ascii(path), code_page=code_page):
                self.assertEqual(ansi_bytes(path.lower(), code_page) is not None, ansi)
                status, records = self.run_vantorel(
                    'Vantorel.exe %s "%s"' % (verb, path), code_page=code_page)
                arguments = expected_arguments(verb, path, code_page)
                self.assert_netsh_started(status, records, arguments)
                self.assertTrue(arguments.endswith('program="%s"' % path.lower()))
                self.assertNotIn(arguments, texts, 'two paths gave one text')
                texts.add(arguments)

    def test_names_of_earlier_versions_are_kept(self):
        # A path code page 1252 holds: MD5 of its code page 1252 bytes, the
        # name every earlier version gave it.
        status, records = self.run_vantorel('Vantorel.exe unblock "C:\\École\\Été.exe"')
        self.assert_netsh_started(
            status, records,
            'advfirewall firewall delete rule name="Vantorel-été.exe-%s" program="c:\\école\\été.exe"'
            % hashlib.md5('c:\\école\\été.exe'.encode('cp1252')).hexdigest())

    def test_long_command_lines_are_exact_or_not_started(self):
        # netsh gets the quoted program path, a blank, then the arguments;
        # CreateProcess takes that only up to LONGEST_COMMAND_LINE units. The
        # filler is outside code page 1252, so units, not bytes, count.
        head = 'Vantorel.exe block C:\\'
        tail = '\\z.exe'

        def netsh_length(path):
            return len(NETSH) + 3 + len(expected_arguments('block', path))

        fitting = LONGEST_COMMAND_LINE - netsh_length('C:\\' + tail)
        cases = [
            ('netsh command line well inside the limit', fitting - 500),
            ('netsh command line at the limit', fitting),
            ('netsh command line one unit over the limit', fitting + 1),
            ('Vantorel command line of the greatest length',
             LONGEST_COMMAND_LINE - len(head) - len(tail)),
        ]
        for name, filler in cases:
            with self.subTest(name):
                path = 'C:\\' + 'ж' * filler + tail
                command_line = head + 'ж' * filler + tail
                self.assertLessEqual(len(command_line), LONGEST_COMMAND_LINE)
                status, records = self.run_vantorel(command_line)
                if netsh_length(path) <= LONGEST_COMMAND_LINE:
                    self.assert_netsh_started(status, records, expected_arguments('block', path))
                else:
                    self.assertEqual(status, 1, 'exit status')
                    self.assert_nothing_started(records)

    def test_usage_errors_start_nothing(self):
        cases = [
            ('no arguments', 'Vantorel.exe'),
            ('only blanks after the program', 'Vantorel.exe \t '),
            ('one argument', 'Vantorel.exe block'),
            ('three arguments', 'Vantorel.exe block C:\\a.exe C:\\b.exe'),
            ('unknown verb', 'Vantorel.exe allow C:\\a.exe'),
            ('verb with a trailing blank', 'Vantorel.exe "block " C:\\a.exe'),
            ('fullwidth verb', 'Vantorel.exe ｂｌｏｃｋ C:\\a.exe'),
            ('empty path', 'Vantorel.exe block ""'),
            ('path of doubled quotes only', 'Vantorel.exe unblock """"'),
            ('path of blanks', 'Vantorel.exe block " \t "'),
            ('path ending in a backslash', 'Vantorel.exe block "C:\\Some Folder\\"'),
            ('path ending in a slash', 'Vantorel.exe block C:\\Tools/'),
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
        command_line = 'Vantorel.exe block C:\\b.exe'

        with self.subTest('netsh in system32'):
            status, records = self.run_vantorel(command_line, program, current)
            self.assert_netsh_started(status, records, expected_arguments('block', 'C:\\b.exe'))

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


class VantorelChangesTheFirewall(unittest.TestCase):
    """Vantorel.exe with the firewall double's store in the prefix: the
    rules netsh leaves, as the netsh stand-in applies Vantorel's texts to
    the store as netsh would (Vantorel.exe itself never asks the
    firewall)."""

    @classmethod
    def setUpClass(cls):
        build = winetest.selected_build()
        vantorel = os.path.join(build.exe_dir, 'Vantorel.exe')
        launch_exe, fake_netsh = winetest.launch_and_netsh(build)
        cls.prefix = winetest.WinePrefix(tempfile.mkdtemp(prefix='vantorel-store-'), launch_exe,
                                         build)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        cls.prefix.install_netsh(fake_netsh)
        cls.prefix.copy_in(vantorel, APP)
        cls.double = firewalldouble.FirewallDouble(cls.prefix, build)
        cls.double.settings()

    def setUp(self):
        self.double.seed([])
        self.prefix.take_records()

    def vantorel(self, verb, path, code_page=1252):
        """Runs Vantorel.exe; netsh's exit code (Vantorel's own status is 0)."""
        status = self.prefix.run('Vantorel.exe %s "%s"' % (verb, path), 'C:\\', APP, code_page)
        records = self.prefix.take_records()
        self.assertEqual((status, len(records)), (0, 1))
        return records[0].firewall_exit

    def test_block_leaves_one_rule_with_netshs_defaults_and_unblock_none(self):
        paths = ['C:\\Tools\\App.exe', 'C:\\Program Files\\Łódź\\日本語 ツール.EXE',
                 'C:\\École\\Été.exe']
        for path in paths:
            self.assertEqual(self.vantorel('block', path), 0)
        # One rule per program, in the order netsh added them.
        self.assertEqual([dict(values, id=0) for values in self.double.rules()],
                         [firewalldouble.rule(rule_name(path.lower(), 1252), path.lower())
                          for path in paths])
        for path in paths:
            self.assertEqual(self.vantorel('unblock', path), 0)
        self.assertEqual(self.double.rules(), [])
        # Nothing left to delete: netsh's "no rules match".
        self.assertEqual(self.vantorel('unblock', paths[0]), 1)

    def test_blocked_twice_by_vantorel_exe_two_rules(self):
        # Vantorel.exe does not ask the firewall: each block adds a rule.
        self.vantorel('block', 'C:\\Tools\\App.exe')
        self.vantorel('block', 'C:\\Tools\\App.exe')
        self.assertEqual(len(self.double.rules()), 2)

    def test_a_rule_made_under_another_code_page_is_restored_by_its_name(self):
        # Blocked under code page 1252, unblocked where the path is outside
        # the code page (932): the name differs, netsh finds no rule, the
        # rule stays. The netsh command of docs/rule-names.md, by the old
        # name and the program, deletes it.
        path = 'C:\\École\\Été.exe'
        self.assertEqual(self.vantorel('block', path), 0)
        self.assertEqual(self.vantorel('unblock', path, code_page=932), 1)
        (left,) = self.double.rules()
        self.assertEqual(left['name'], 'Vantorel-été.exe-99c06eccd65958e03a0bab037f83ee0b')
        status = self.prefix.run(
            'netsh advfirewall firewall delete rule name="%s" program="%s"' % (
                left['name'], left['application']), 'C:\\', NETSH)
        self.assertEqual(status, 0)
        self.assertEqual([record.firewall_exit for record in self.prefix.take_records()], [0])
        self.assertEqual(self.double.rules(), [])


if __name__ == '__main__':
    unittest.main()
