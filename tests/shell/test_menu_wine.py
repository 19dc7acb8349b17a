"""VantorelMenu.dll, the command handler of Windows 11's first context menu,
under Wine as Explorer meets it.

In the prefix that test_shell_wine.ShellUnderWine sets up (the companion
registered as the local server of the classic verbs' classes, the recording
netsh, drop_client.exe), the handler's class is registered in process as the
package declares it (InprocServer32, ThreadingModel Apartment, in the
client's view, under HKCR) with VantorelMenu.dll beside VantorelShell.exe. The client
builds an IShellItemArray of real files as Explorer does, activates the
class in process and asks it what Windows 11's menu asks (menu_calls.h); a
sub-command's Invoke must then do exactly what a drop on the classic verb
does. The DLL is the x86-64 one, the one that ships: Windows 11 is 64-bit
only, so the suite runs for the x64 and the WoW64 builds (64-bit Explorer,
the 32-bit companion beside it), not in 32-bit Windows. Also needs the four classic class IDs and
VANTOREL_MENU_CLASS_ID.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import shellwine  # noqa: E402
import test_shell_wine  # noqa: E402
from test_shell_wine import BUILD, CLIENT, INSTALL_FOLDER, SERVER  # noqa: E402

MENU_DLL = INSTALL_FOLDER + '\\VantorelMenu.dll'
ECS_ENABLED, ECS_HIDDEN = 0, 2
ECF_DEFAULT, ECF_HASSUBCOMMANDS = 0, 1
S_OK, S_FALSE = 0, 1
# The classic entries' titles (texts/lang), which the sub-commands show.
TITLES = {
    'C.UTF-8': ('Block network access', 'Restore network access',
                'Block network access for programs in this folder',
                'Restore network access for programs in this folder'),
    'de_DE.UTF-8': ('Netzwerkzugriff blockieren', 'Netzwerkzugriff wiederherstellen',
                    'Netzwerkzugriff für Programme in diesem Ordner blockieren',
                    'Netzwerkzugriff für Programme in diesem Ordner wiederherstellen'),
    'ja_JP.UTF-8': ('ネットワーク アクセスをブロック', 'ネットワーク アクセスを復元',
                    'このフォルダー内のプログラムのネットワーク アクセスをブロック',
                    'このフォルダー内のプログラムのネットワーク アクセスを復元'),
}
PROGRAM_TITLES = slice(0, 2)
FOLDER_TITLES = slice(2, 4)
# Namespace items that are no file: the Control Panel, and the computer.
CONTROL_PANEL = '::{26EE0668-A00A-44D7-9371-BEB064C98683}'
COMPUTER = '::{20D04FE0-3AEA-1069-A2D8-08002B30309D}'


def menu_dll():
    """The built DLL of the client's bitness (see the module's text)."""
    if BUILD.bits == 64 or BUILD.client_dir != BUILD.tools_dir:
        return os.path.join(os.environ['VANTOREL_OUT_DIR'], 'x64', 'VantorelMenu.dll')
    return os.path.join(BUILD.exe_dir, 'VantorelMenu.dll')


class MenuUnderWine(test_shell_wine.ShellUnderWine):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.menu_class = os.environ.get('VANTOREL_MENU_CLASS_ID')
        cls.folder_classes = {'block': os.environ.get('VANTOREL_BLOCK_FOLDER_CLASS_ID'),
                              'unblock': os.environ.get('VANTOREL_UNBLOCK_FOLDER_CLASS_ID')}
        if not cls.menu_class or not all(cls.folder_classes.values()):
            raise RuntimeError('the menu and folder class IDs must be set')
        if not os.path.isfile(menu_dll()):
            raise RuntimeError('missing %s: run build.sh first' % menu_dll())
        cls.prefix.copy_in(menu_dll(), MENU_DLL)
        for class_id in cls.folder_classes.values():
            cls.prefix.reg('add', 'HKCR\\CLSID\\%s\\LocalServer32' % class_id, '/ve',
                           '/d', '"%s"' % SERVER, '/f', view=BUILD.registry_view)
        # As the package declares it: in process, in Explorer's view. Under
        # HKCR, since this Wine's COM reads no class from HKCU\Software\Classes
        # (a class registered only there is not found: REGDB_E_CLASSNOTREG).
        key = 'HKCR\\CLSID\\%s\\InprocServer32' % cls.menu_class
        cls.prefix.reg('add', key, '/ve', '/d', MENU_DLL, '/f', view=BUILD.system_view)
        cls.prefix.reg('add', key, '/v', 'ThreadingModel', '/d', 'Apartment', '/f',
                       view=BUILD.system_view)

    def ask(self, folder, files=(), items=(), invoke=None, **options):
        """The client's run of the handler for a selection in folder."""
        return shellwine.menu(self.prefix, CLIENT, self.menu_class, folder, list(files),
                              items=items, invoke=invoke, **options)

    def classic(self, verb, folder, files=(), items=(), folders=False):
        classes = self.folder_classes if folders else self.classes
        return shellwine.drop(self.prefix, CLIENT, classes[verb], folder, list(files), items=items)

    def sub_commands(self, run):
        """(title, state, flags) of each listed sub-command, in order."""
        answers = run.menu.answers
        count = len({key[0] for key in answers if key[0] != 'menu'})
        return [(answers[(i, 'title')][1], answers[(i, 'state')][1], answers[(i, 'flags')][1])
                for i in range(count)]

    def shown(self, run):
        """The titles of the sub-commands the menu shows."""
        return [title for title, state, _ in self.sub_commands(run) if state != ECS_HIDDEN]

    def assert_nothing_started(self, run):
        self.assertEqual(run.events, [], 'nothing started')
        self.assertEqual(run.records, [], 'no netsh')
        self.assertEqual(run.boxes, [], 'no box')

    def shell_processes(self, run):
        return [pid for event, pid in run.events if event == 'start'
                and run.images.get(pid, '').lower() == SERVER.lower()]

    def test_titles_icon_and_flags_in_the_users_language(self):
        for locale, titles in TITLES.items():
            with self.subTest(locale):
                self.prefix.locale = locale
                try:
                    run = self.ask('C:\\Menu Titles', ['Tool.exe'])
                finally:
                    del self.prefix.locale
                answers = run.menu.answers
                self.assertEqual(answers[('menu', 'activation')][0], S_OK)
                self.assertEqual(answers[('menu', 'state')], (S_OK, ECS_ENABLED))
                self.assertEqual(answers[('menu', 'title')], (S_OK, 'Vantorel'))
                self.assertEqual(answers[('menu', 'icon')], (S_OK, SERVER + ',0'))
                self.assertEqual(answers[('menu', 'flags')], (S_OK, ECF_HASSUBCOMMANDS))
                self.assertEqual(answers[('menu', 'canonical')], (S_OK, self.menu_class.upper()))
                self.assertEqual(answers[('menu', 'subcommands')][0], S_OK)
                self.assertEqual(self.sub_commands(run),
                                 [(title, ECS_ENABLED, ECF_DEFAULT)
                                  for title in titles[PROGRAM_TITLES]])
                self.assertEqual(run.menu.unload, (S_FALSE, S_OK),
                                 'DllCanUnloadNow while held and once let go')
                self.assert_nothing_started(run)

    def test_state_follows_what_the_items_are(self):
        english = TITLES['C.UTF-8']
        folder = 'C:\\Menu States'
        self.write_program(folder + '\\Target.exe')
        cases = [
            ('programs', [('file', 'One.exe'), ('file', 'Two.EXE')], english[PROGRAM_TITLES]),
            ('a shortcut', [('shortcut', 'Target.lnk', folder + '\\Target.exe')],
             english[PROGRAM_TITLES]),
            ('a folder', [('dir', 'Sub')], english[FOLDER_TITLES]),
            ('a text file', [('text', 'notes.txt')], []),
            ('a program among text files', [('text', 'a.txt'), ('file', 'One.exe'),
                                            ('text', 'b.txt')], english[PROGRAM_TITLES]),
            ('a folder beside a program', [('file', 'One.exe'), ('dir', 'Sub')],
             english[FOLDER_TITLES]),
            ('a folder beside a text file', [('text', 'a.txt'), ('dir', 'Sub')],
             english[FOLDER_TITLES]),
            ('a zip file', [('text', 'tools.zip')], []),
            ('the Control Panel and the computer', [('virtual', CONTROL_PANEL),
                                                    ('virtual', COMPUTER)], []),
        ]
        for what, items, titles in cases:
            with self.subTest(what):
                run = self.ask(folder, items=items)
                state = ECS_ENABLED if titles else ECS_HIDDEN
                self.assertEqual(run.menu.answers[('menu', 'state')], (S_OK, state))
                self.assertEqual(self.shown(run), list(titles))
                self.assert_nothing_started(run)

    def write_program(self, windows_path):
        unix_path = self.prefix.unix_path(windows_path)
        os.makedirs(os.path.dirname(unix_path), exist_ok=True)
        with open(unix_path, 'wb') as out:
            out.write(shellwine.minimal_image())

    def assert_same_as_classic(self, classic, run):
        """The menu's run did what the classic verb's drop did: one server,
        one worker, the same netsh runs from it, the same box."""
        self.assertEqual(run.drop, S_OK, 'HRESULT of Invoke')
        self.assertEqual(len(self.shell_processes(classic)), 2, 'the classic drop: server, worker')
        processes = self.shell_processes(run)
        self.assertEqual(len(processes), 2, 'the server and exactly one worker')
        worker = processes[1]
        self.assertEqual(sorted(record.command_line for record in run.records),
                         sorted(record.command_line for record in classic.records))
        self.assertTrue(all(record.parent == worker for record in run.records))
        self.assertEqual([box for _, box in run.boxes], [box for _, box in classic.boxes])
        self.assertEqual([pid for pid, _ in run.boxes], [worker], 'one box, the worker\'s')

    def test_invoke_hands_the_selection_on_as_the_classic_verb(self):
        # The firewall's state before each pair is the same: blocked by
        # neither, then blocked by both.
        for count in (3, 150):
            folder = 'C:\\Menu %d' % count
            files = ['program %03d.exe' % i for i in range(count)]
            items = [('text', 'readme.txt')]
            for index, verb in ((0, 'block'), (1, 'unblock')):
                with self.subTest(count=count, verb=verb):
                    classic = self.classic(verb, folder, files, items)
                    self.assertEqual(len(classic.records), count)
                    if verb == 'block':  # back as before, for the menu's block
                        self.classic('unblock', folder, files, items)
                    else:
                        self.classic('block', folder, files, items)
                    run = self.ask(folder, files, items, invoke=index)
                    self.assert_same_as_classic(classic, run)

    def test_invoke_on_a_folder_walks_it_as_the_folder_verb(self):
        folder = 'C:\\Menu Folders'
        for name in ('Suite\\Top.exe', 'Suite\\Bin\\Deep.exe'):
            self.write_program(folder + '\\' + name)
        items = [('dir', 'Suite'), ('file', 'Beside.exe')]
        classic = self.classic('block', folder, items=items, folders=True)
        self.assertEqual(len(classic.records), 3)
        self.classic('unblock', folder, items=items, folders=True)
        run = self.ask(folder, items=items, invoke=0)
        self.assert_same_as_classic(classic, run)

    def test_what_cannot_be_a_program_starts_nothing(self):
        folder = 'C:\\Menu Nothing'
        cases = [
            ('a text file', {'items': [('text', 'notes.txt')]}),
            ('the Control Panel', {'items': [('virtual', CONTROL_PANEL)]}),
            ('a selection of an Explorer shutting down', {'items': [('file', 'Tool.exe')],
                                                         'disconnected': True}),
        ]
        for what, options in cases:
            for index in (0, 1):
                with self.subTest(what, invoke=index):
                    run = self.ask(folder, invoke=index, quiet_ms=5000, **options)
                    self.assertEqual(run.drop, S_OK, 'HRESULT of Invoke')
                    self.assertEqual(run.menu.answers[('menu', 'state')], (S_OK, ECS_HIDDEN))
                    self.assertEqual(self.shown(run), [])
                    self.assert_nothing_started(run)

    def test_thousands_of_items(self):
        # More items than the handler looks at: it answers, hides itself for
        # a selection of no programs, and starts nothing.
        folder = 'C:\\Menu Thousands'
        count = 4200
        items = [('text', 'note %04d.txt' % i) for i in range(count)]
        run = self.ask(folder, items=items, invoke=0, quiet_ms=5000)
        self.assertEqual(run.drop, S_OK)
        self.assertEqual(run.menu.answers[('menu', 'state')], (S_OK, ECS_HIDDEN))
        self.assertEqual(self.shown(run), [])
        self.assert_nothing_started(run)


def load_tests(loader, tests, pattern):
    """Only this file's tests: the class it builds on has its own file."""
    del tests, pattern
    return shellwine.own_tests(loader, MenuUnderWine)


if __name__ == '__main__':
    unittest.main()
