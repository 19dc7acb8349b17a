"""The menu labels as Explorer shows them: a verb's MUIVerb
("@<VantorelShell.exe>,-<ID>") resolved with SHLoadIndirectString, under
the UI language Wine takes from LC_ALL. Each language gets the text of its
own file in texts/lang/; a language without one gets English."""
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


def labels(file_name):
    """{ID name: text} of a language file's string table."""
    with open(os.path.join(LANG_DIR, file_name), encoding='utf-8') as source:
        return dict(re.findall(r'^\s*(IDS_\w+), "((?:[^"]|"")*)"$', source.read(), re.M))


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
        cls.prefix.copy_in(os.path.join(cls.build.exe_dir, 'VantorelShell.exe'), cls.companion)
        cls.tool = 'C:\\e2e-shell\\indirect_string.exe'
        cls.prefix.copy_in(os.path.join(cls.build.client_dir, 'indirect_string.exe'), cls.tool)

    def resolve(self, indirect, locale):
        """(UI language, text) that SHLoadIndirectString gives under locale."""
        environment = self.prefix.environment()
        environment.update(LANG=locale, LC_ALL=locale)
        # Output through a file: Wine's services may outlive the run.
        with tempfile.TemporaryFile() as output:
            done = subprocess.run([self.prefix.wine, self.tool, indirect], env=environment,
                                  cwd=self.prefix.root, stdin=subprocess.DEVNULL, stdout=output,
                                  stderr=subprocess.DEVNULL, timeout=winetest.run_timeout(self.prefix.build))
            output.seek(0)
            text = output.read().decode('utf-8')
        self.assertEqual(done.returncode, 0, 'SHLoadIndirectString failed for ' + indirect)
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


if __name__ == '__main__':
    unittest.main()
