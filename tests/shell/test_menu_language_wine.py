"""The menu labels as Explorer shows them: a verb's MUIVerb
("@<VantorelShell.exe>,-<ID>") resolved with SHLoadIndirectString, under
the UI language Wine takes from LC_ALL. Each language gets the text of its
own file in texts/lang/; a language without one gets English.

Under WoW64 (the i686-wow64 build) the shipped 32-bit package is installed,
as on 64-bit Windows, and the verbs' MUIVerb values it wrote must name the
installed 32-bit companion. Explorer there is a 64-bit process, and Wine
8.0's 64-bit SHLoadIndirectString cannot read a 32-bit file at all: it
loads the named file as a program (LoadLibrary), which a 64-bit process
refuses for a 32-bit image (STATUS_INVALID_IMAGE_FORMAT, c000007b), where
Windows reads the file's resources as data. The suite shows that on a file
that is not the companion, string_table_probe.exe (one string, ID 1), once:
the 64-bit reader must read it, or it is Wine's limit and the labels are
read by the 32-bit reader instead, as a 32-bit program on 64-bit Windows
reads them. By hand, from the source folder, with the variables winetest
gives the i686-wow64 build (build/wine32/environment and
WINEDLLPATH=$PWD/build/wine32/root/usr/lib/i386-linux-gnu/wine) and a
WINEPREFIX booted with them:

    /usr/lib/wine/wine64 build/x64/e2e/indirect_string.exe \
        '@Z:<this folder>\build\i686\e2e\string_table_probe.exe,-1'
        -> exit status 1, nothing printed; with WINEDEBUG=+module Wine
           says the file "is for arch 14c, continuing search" and
           "Failed to load module ...; status=c000007b"
    /usr/lib/wine/wine64 build/i686/e2e/indirect_string.exe (the same)
        -> "0409 A string from a program's string table", exit status 0

A 64-bit program that opens the file with LoadLibraryExW(
LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE) and calls
LoadStringW does read the table, the companion's too ("Netzwerkzugriff
blockieren" for 100 under de_DE): the tables are sound, Wine's load is
not. The 64-bit SHLoadIndirectString on the 32-bit companion is left to
Windows (docs/windows-only.md)."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import winetest  # noqa: E402
import shellwine  # noqa: E402

LANG_DIR = os.environ['VANTOREL_LANG_DIR']
PACKAGE = os.environ['VANTOREL_MSI']
PROBE_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'string_table_probe.rc')
LABELS = ('IDS_MENU_BLOCK', 'IDS_MENU_RESTORE', 'IDS_MENU_BLOCK_FOLDER', 'IDS_MENU_RESTORE_FOLDER')

# (LC_ALL, the language file whose labels it shows, the UI language Wine reports)
CASES = [
    ('de_DE.UTF-8', 'de.rc', 0x0407),
    ('de_AT.UTF-8', 'de.rc', 0x0c07),   # a German without its own table
    ('ja_JP.UTF-8', 'ja.rc', 0x0411),
    ('ru_RU.UTF-8', 'ru.rc', 0x0419),
    ('pt_BR.UTF-8', 'pt-BR.rc', 0x0416),
    ('zh_TW.UTF-8', 'zh-TW.rc', 0x0404),
    ('zh_CN.UTF-8', 'zh-CN.rc', 0x0804),
    ('el_GR.UTF-8', 'en.rc', 0x0408),   # no Greek table: English
    ('en_US.UTF-8', 'en.rc', 0x0409),
]

# (key under HKCR whose verb it is, verb key, the label's string ID)
VERBS = [
    ('exefile', 'Vantorel.Block', 'IDS_MENU_BLOCK'),
    ('exefile', 'Vantorel.Unblock', 'IDS_MENU_RESTORE'),
    ('Directory', 'Vantorel.BlockFolder', 'IDS_MENU_BLOCK_FOLDER'),
    ('Directory', 'Vantorel.UnblockFolder', 'IDS_MENU_RESTORE_FOLDER'),
]


def labels(file_name):
    """{ID name: text} of a language file's string table."""
    with open(os.path.join(LANG_DIR, file_name), encoding='utf-8') as source:
        return dict(re.findall(r'^\s*(IDS_\w+), "((?:[^"]|"")*)"$', source.read(), re.M))


def probe_text():
    """The one string of string_table_probe.rc."""
    with open(PROBE_SOURCE, encoding='utf-8') as source:
        return re.search(r'^\s*1, "([^"]*)"$', source.read(), re.M).group(1)


def string_ids():
    with open(os.path.join(LANG_DIR, 'message_ids.h'), encoding='ascii') as source:
        return {name: int(number)
                for name, number in re.findall(r'^#define (IDS_\w+) (\d+)$', source.read(), re.M)}


class MenuLanguageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = winetest.selected_build()
        launch_exe, _ = winetest.launch_and_netsh(cls.build)
        cls.prefix = shellwine.ShellPrefix(tempfile.mkdtemp(prefix='vantorel-lang-'), launch_exe,
                                           cls.build)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        cls.companion = cls.build.program_files + '\\Vantorel\\VantorelShell.exe'
        # The reader of Explorer's bitness, and one of the build's own.
        cls.explorer_reader = 'C:\\e2e-shell\\indirect_string.exe'
        cls.prefix.copy_in(os.path.join(cls.build.client_dir, 'indirect_string.exe'),
                           cls.explorer_reader)
        cls.own_reader = 'C:\\e2e-shell\\own\\indirect_string.exe'
        cls.prefix.copy_in(os.path.join(cls.build.tools_dir, 'indirect_string.exe'),
                           cls.own_reader)
        cls.wow64 = cls.build.client_dir != cls.build.tools_dir
        cls.reader = cls.explorer_reader
        if not cls.wow64:
            cls.prefix.copy_in(os.path.join(cls.build.exe_dir, 'VantorelShell.exe'), cls.companion)
            return
        cls.install_package()
        cls.probe = 'C:\\e2e-shell\\string_table_probe.exe'
        cls.prefix.copy_in(os.path.join(cls.build.tools_dir, 'string_table_probe.exe'), cls.probe)
        # Explorer's reader, wherever it reads a 32-bit file's strings at all:
        # then the companion's must resolve for it too. Where it does not
        # (Wine 8.0), the build's own reader, as a 32-bit program on 64-bit
        # Windows resolves them.
        cls.explorer_reads_probe = cls.run_wine([cls.explorer_reader, '@%s,-1' % cls.probe],
                                                'en_US.UTF-8')
        if cls.explorer_reads_probe[0] != 0:
            cls.reader = cls.own_reader
            print('Wine\'s 64-bit SHLoadIndirectString cannot read a 32-bit file (%s: exit '
                  'status %d): the labels are read by the 32-bit reader'
                  % (cls.probe, cls.explorer_reads_probe[0]), file=sys.stderr)

    @classmethod
    def install_package(cls):
        """The shipped package installed, as a user installs it; its companion
        must be the build's."""
        package = 'C:\\packages\\Vantorel.msi'
        cls.prefix.copy_in(PACKAGE, package)
        status, _ = cls.run_wine(['msiexec', '/i', package, '/qn'])
        if status != 0:
            raise AssertionError('msiexec /i %s exited with %d' % (package, status))
        with open(cls.prefix.unix_path(cls.companion), 'rb') as installed, \
                open(os.path.join(cls.build.exe_dir, 'VantorelShell.exe'), 'rb') as built:
            if installed.read() != built.read():
                raise AssertionError('the package installed another %s than the build\'s'
                                     % cls.companion)

    @classmethod
    def run_wine(cls, arguments, locale=None):
        """(exit status, output text) of a wine command, under locale."""
        environment = cls.prefix.environment()
        if locale:
            environment.update(LANG=locale, LC_ALL=locale)
        # Output through a file: Wine's services may outlive the run.
        with tempfile.TemporaryFile() as output:
            done = subprocess.run([cls.prefix.wine] + arguments, env=environment,
                                  cwd=cls.prefix.root, stdin=subprocess.DEVNULL, stdout=output,
                                  stderr=subprocess.DEVNULL,
                                  timeout=winetest.run_timeout(cls.prefix.build))
            output.seek(0)
            return done.returncode, output.read().decode('utf-8')

    def resolve(self, indirect, locale, reader=None):
        """(UI language, text) that SHLoadIndirectString gives under locale."""
        status, text = self.run_wine([reader or self.reader, indirect], locale)
        self.assertEqual(status, 0, 'SHLoadIndirectString failed for %s: %r' % (indirect, text))
        language, label = text.rstrip('\r\n').split(' ', 1)
        return int(language, 16), label

    def test_labels_resolve_in_the_users_language(self):
        ids = string_ids()
        for locale, file_name, ui_language in CASES:
            wanted = labels(file_name)
            for label in LABELS:
                with self.subTest(locale=locale, label=label):
                    indirect = '@%s,-%d' % (self.companion, ids[label])
                    self.assertEqual(self.resolve(indirect, locale), (ui_language, wanted[label]))

    def test_verbs_name_the_installed_companion(self):
        if not self.wow64:
            self.skipTest('the package is installed in the WoW64 prefix only')
        # On Windows, Classes\exefile and Classes\Directory are shared by both
        # registry views, so the 64-bit Explorer reads what the 32-bit package
        # wrote; Wine keeps a 32-bit program's Classes writes in the 32-bit
        # view (package/msi_test.py), which is the one read here.
        ids = string_ids()
        for kind, verb, label in VERBS:
            with self.subTest(verb=verb):
                key = 'HKCR\\%s\\shell\\%s' % (kind, verb)
                status, output = self.run_wine(['reg', 'query', key, '/v', 'MUIVerb',
                                                self.build.registry_view])
                self.assertEqual(status, 0, output)
                values = [line.split(None, 2) for line in output.splitlines()
                          if line.startswith('    ')]
                self.assertEqual(values, [['MUIVerb', 'REG_SZ',
                                           '@%s,-%d' % (self.companion, ids[label])]])

    def test_string_table_probe(self):
        # The file that shows what the reader of Explorer's bitness makes of
        # the build's files (see the top of this file): sound, for the
        # build's own reader.
        if not self.wow64:
            self.skipTest('Explorer is of the build\'s own bitness')
        self.assertEqual(self.resolve('@%s,-1' % self.probe, 'en_US.UTF-8', self.own_reader),
                         (0x0409, probe_text()))
        if self.explorer_reads_probe[0] == 0:
            self.assertEqual(self.explorer_reads_probe[1].rstrip('\r\n'), '0409 ' + probe_text())


if __name__ == '__main__':
    unittest.main()
