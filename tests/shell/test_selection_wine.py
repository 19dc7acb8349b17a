"""What VantorelShell.exe makes of a selection under wine64: which items are
programs, what is refused and said in the worker's box, and how the server
takes two activations and ends.

Runs in the prefix that test_shell_wine.ShellUnderWine sets up (the same
builds, registration, recording netsh and drop_client.exe), with only the
tests of this file.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import shellwine  # noqa: E402
import test_shell_wine  # noqa: E402
from test_shell_wine import NETSH, SERVER, ascii_arguments  # noqa: E402

# The server must be gone this soon after its last client let go (its idle
# time after a let-go, 5 s, and a last second for a client on its way; a
# held target's, 30 s, is far longer): a bound on behaviour, not a speed
# figure.
LET_GO_BOUND_MS = 10000


class SelectionUnderWine(test_shell_wine.ShellUnderWine):

    def drop(self, verb, folder, files, drop='yes', items=(), then=None):
        """The client's run for a selection in folder: files (program images),
        then items (see shellwine.drop)."""
        return shellwine.drop(self.prefix, test_shell_wine.CLIENT, self.classes[verb], folder, files,
                              drop=drop, items=items, then=then)

    def write_program(self, windows_path):
        unix_path = self.prefix.unix_path(windows_path)
        os.makedirs(os.path.dirname(unix_path), exist_ok=True)
        with open(unix_path, 'wb') as out:
            out.write(shellwine.minimal_image())

    def processes(self, run):
        """The server and the workers: the processes of VantorelShell.exe, in
        the order they started."""
        return [pid for event, pid in run.events if event == 'start'
                and run.images.get(pid, '').lower() == SERVER.lower()]

    def test_a_mixed_selection_runs_netsh_once_per_distinct_program(self):
        folder = 'C:\\Mixed'
        self.write_program(folder + '\\Elsewhere\\Linked.exe')
        items = [('file', 'Tool.exe'), ('text', 'readme.txt'), ('dir', 'Folder'),
                 ('shortcut', 'Linked.lnk', folder + '\\Elsewhere\\Linked.exe'),
                 ('shortcut', 'Tool again.lnk', folder + '\\Tool.exe'),
                 ('shortcut', 'To a folder.lnk', folder + '\\Folder'),
                 ('file', 'Tool.exe'), ('file', 'Helper'), ('file', 'saver.scr')]
        run = self.drop('block', folder, [], items=items)
        self.assertEqual(run.drop, 0, 'HRESULT of the drop')
        shell_processes = self.processes(run)
        self.assertEqual(len(shell_processes), 2, 'the server and one worker')
        worker = shell_processes[1]
        programs = [folder + '\\Tool.exe', folder + '\\Elsewhere\\Linked.exe',
                    folder + '\\Helper', folder + '\\saver.scr']
        # Once each, side by side: in any order.
        self.assertEqual(sorted(record.command_line for record in run.records),
                         sorted('"%s" %s' % (NETSH, ascii_arguments('block', path))
                                for path in programs))
        self.assertTrue(all(record.parent == worker for record in run.records))
        # One box, from the worker, naming every refused item.
        self.assertEqual([pid for pid, _ in run.boxes], [worker])
        box = run.boxes[0][1]
        for refused in ('readme.txt', 'Folder', 'To a folder.lnk'):
            self.assertIn(refused, box)
        for program in ('Tool again.lnk', 'Linked.lnk'):
            self.assertNotIn(program, box, 'a shortcut to a program is that program')

    def test_a_program_held_open_for_writing_is_still_a_program(self):
        # A program another process is writing (a download, an updater):
        # the companion still reads its header, and it is blocked.
        folder = 'C:\\Held Open'
        run = self.drop('block', folder, [], items=[('held', 'Downloading.exe'),
                                                    ('file', 'Other.exe')])
        self.assertEqual(run.drop, 0)
        self.assertEqual(sorted(record.command_line for record in run.records),
                         sorted('"%s" %s' % (NETSH, ascii_arguments('block', folder + '\\' + name))
                                for name in ('Downloading.exe', 'Other.exe')))
        (_, box), = run.boxes
        self.assertEqual(box, 'Network access was blocked for 2 programs: Downloading.exe and '
                              'Other.exe.')

    def test_refusals_alone_end_in_the_workers_box(self):
        folder = 'C:\\Nothing To Block'
        run = self.drop('unblock', folder, [], items=[('text', 'notes.txt'), ('dir', 'Sub')])
        self.assertEqual(run.drop, 0)
        shell_processes = self.processes(run)
        self.assertEqual(len(shell_processes), 2, 'the server and one worker')
        self.assertEqual(run.records, [], 'no netsh for refused items')
        self.assertEqual([pid for pid, _ in run.boxes], [shell_processes[1]])
        self.assertIn('notes.txt', run.boxes[0][1])
        self.assertIn('Sub', run.boxes[0][1])

    def test_the_box_is_in_the_users_language(self):
        # A program and a refused item, with the UI language Wine takes from
        # LC_ALL; a language without a table of its own gets English.
        cases = [
            ('de_DE.UTF-8', 'Der Netzwerkzugriff wurde für 1 Programm blockiert: Tool.exe.\n\n'
                            '1 Element übersprungen:\nnotes.txt: Diese Datei ist kein Programm.'),
            ('ja_JP.UTF-8', '1 個のプログラムのネットワーク アクセスをブロックしました: Tool.exe。\n\n'
                            '1 個の項目をスキップしました:\n'
                            'notes.txt: このファイルはプログラムではありません。'),
            ('el_GR.UTF-8', 'Network access was blocked for 1 program: Tool.exe.\n\n'
                            'Skipped 1 item:\nnotes.txt: this file is not a program.'),
        ]
        for locale, text in cases:
            with self.subTest(locale):
                self.prefix.locale = locale
                try:
                    run = self.drop('block', 'C:\\Language', [],
                                    items=[('file', 'Tool.exe'), ('text', 'notes.txt')])
                finally:
                    del self.prefix.locale
                self.assertEqual(run.drop, 0, 'HRESULT of the drop')
                self.assertEqual(len(run.records), 1, 'netsh for the program')
                self.assertEqual([box for _, box in run.boxes], [text])

    def test_two_activations_are_served_by_one_server_in_order(self):
        # The same class twice (a class registered for one use only would
        # start a second server), and the other class of the same server.
        folder = 'C:\\Twice'
        files = ['First.exe', 'Second.exe']
        for second_verb in ('block', 'unblock'):
            with self.subTest(second=second_verb):
                run = self.drop('block', folder, files, then=self.classes[second_verb])
                self.assertEqual(run.drop, 0, 'HRESULT of both drops')
                shell_processes = self.processes(run)
                self.assertEqual(len(shell_processes), 3, 'one server and two workers')
                server, first_worker, second_worker = shell_processes
                # Side by side, one worker's netsh may record in any order.
                by_worker = {}
                for record in run.records:
                    by_worker.setdefault(record.parent, []).append(record.command_line)
                by_worker = {worker: sorted(lines) for worker, lines in by_worker.items()}
                self.assertEqual(by_worker, {
                    worker: sorted('"%s" %s' % (NETSH, ascii_arguments(verb, folder + '\\' + name))
                                   for name in files)
                    for worker, verb in ((first_worker, 'block'), (second_worker, second_verb))})
                self.assertEqual(sorted(pid for pid, _ in run.boxes),
                                 sorted([first_worker, second_worker]))
                self.assertEqual(run.statuses[server], 0)
                self.assertLessEqual(run.ended[server], LET_GO_BOUND_MS)

    def test_server_is_gone_soon_after_the_client_lets_go(self):
        for drop in ('no', 'yes'):
            with self.subTest(drop=drop):
                run = self.drop('block', 'C:\\Let Go', ['Tool.exe'], drop=drop)
                server = self.processes(run)[0]
                self.assertIn(server, run.ended, 'the server ended after the let-go')
                self.assertLessEqual(run.ended[server], LET_GO_BOUND_MS)


def load_tests(loader, tests, pattern):
    """Only this file's tests: the class it builds on has its own file."""
    del tests, pattern
    return shellwine.own_tests(loader, SelectionUnderWine)


if __name__ == '__main__':
    unittest.main()
