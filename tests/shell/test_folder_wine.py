"""The folder verbs of VantorelShell.exe under wine64: a folder tree dropped
on the folder classes, as Explorer drops a selected folder.

Runs in a prefix set up as test_shell_wine.ShellUnderWine sets it up (the
same builds, recording netsh and drop_client.exe), with the folder classes
registered beside the others. Also needs VANTOREL_BLOCK_FOLDER_CLASS_ID and
VANTOREL_UNBLOCK_FOLDER_CLASS_ID.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import shellwine  # noqa: E402
import test_shell_wine  # noqa: E402
from test_shell_wine import BUILD, SERVER  # noqa: E402

TREES = 'C:\\Trees'


class FolderVerbsUnderWine(test_shell_wine.ShellUnderWine):

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder_classes = {'block': os.environ.get('VANTOREL_BLOCK_FOLDER_CLASS_ID'),
                              'unblock': os.environ.get('VANTOREL_UNBLOCK_FOLDER_CLASS_ID')}
        if not all(cls.folder_classes.values()):
            raise RuntimeError('the folder class IDs must be set')
        for class_id in cls.folder_classes.values():
            cls.prefix.reg('add', 'HKCR\\CLSID\\%s\\LocalServer32' % class_id, '/ve',
                           '/d', '"%s"' % SERVER, '/f', view=BUILD.registry_view)

    def write(self, windows_path, content):
        unix_path = self.prefix.unix_path(windows_path)
        os.makedirs(os.path.dirname(unix_path), exist_ok=True)
        with open(unix_path, 'wb') as out:
            out.write(content)

    def drop_folder(self, verb, name):
        """The client's run for the folder TREES\\name, selected alone and
        dropped on the folder verb's class."""
        return shellwine.drop(self.prefix, test_shell_wine.CLIENT, self.folder_classes[verb],
                              TREES, [], items=[('dir', name)])

    def shell_processes(self, run):
        return [pid for event, pid in run.events if event == 'start'
                and run.images.get(pid, '').lower() == SERVER.lower()]

    def test_every_program_in_the_tree_once_then_restored(self):
        # Programs at three depths, one without extension, a text file, and
        # a Unix link back up the tree (no reparse point under Wine: only
        # the folder's identity keeps the walk from going round).
        top = TREES + '\\Suite'
        programs = [top + '\\Top.exe', top + '\\helper', top + '\\Bin\\Mid.exe',
                    top + '\\Bin\\Plugins\\Deep.exe']
        for program in programs:
            self.write(program, shellwine.minimal_image())
        self.write(top + '\\readme.txt', b'A text file that is no program.\r\n')
        os.symlink('..', self.prefix.unix_path(top + '\\Bin\\loop'))
        for verb, done in (('block', 'blocked'), ('unblock', 'restored')):
            with self.subTest(verb=verb):
                # What Vantorel.exe itself starts for each program.
                expected = sorted(self.vantorel_gives(verb, program) for program in programs)
                run = self.drop_folder(verb, 'Suite')
                self.assertEqual(run.drop, 0, 'HRESULT of the drop')
                shell_processes = self.shell_processes(run)
                self.assertEqual(len(shell_processes), 2, 'the server and one worker')
                worker = shell_processes[1]
                self.assertEqual(sorted(record.command_line for record in run.records), expected)
                self.assertTrue(all(record.parent == worker for record in run.records))
                self.assertEqual([pid for pid, _ in run.boxes], [worker])
                self.assertTrue(run.boxes[0][1].startswith(
                    '4 programs were found in %s. 4 of them were %s.\n\n' % (top, done)),
                    run.boxes[0][1])
                # Then what was done, naming each program the walk found.
                done_line = run.boxes[0][1].split('\n\n')[1]
                self.assertTrue(done_line.startswith(
                    'Network access was %s for 4 programs: ' % done), done_line)
                for name in ('Top.exe', 'helper', 'Mid.exe', 'Deep.exe'):
                    self.assertIn(name, done_line)

    def test_over_a_thousand_programs_change_nothing(self):
        many = TREES + '\\Many'
        for number in range(1001):
            self.write('%s\\%d\\tool%d.exe' % (many, number % 10, number), shellwine.minimal_image())
        run = self.drop_folder('block', 'Many')
        self.assertEqual(run.drop, 0, 'HRESULT of the drop')
        shell_processes = self.shell_processes(run)
        self.assertEqual(len(shell_processes), 1, 'the server alone: no worker, no prompt')
        self.assertEqual(run.records, [], 'no netsh')
        self.assertEqual(run.boxes, [(shell_processes[0],
                                      'More than 1,000 programs were found in the selected '
                                      'folders, so nothing was changed. Select smaller folders, '
                                      'or the programs themselves, and try again.\n' + many)])


def load_tests(loader, tests, pattern):
    """Only this file's tests: the class it builds on has its own file."""
    del tests, pattern
    return shellwine.own_tests(loader, FolderVerbsUnderWine)


if __name__ == '__main__':
    unittest.main()
