"""The order of selections dropped on a VantorelShell.exe that is already
running, under wine64 (no UAC, so no prompt separates them): each
selection takes effect after the ones dropped before it.

Runs in a prefix set up as test_shell_wine.ShellUnderWine sets it up (the
same builds, registration, recording netsh and drop_client.exe), with only
the tests of this file.
"""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import shellwine  # noqa: E402
import winetest  # noqa: E402
import test_shell_wine  # noqa: E402
from test_shell_wine import SERVER  # noqa: E402

# How often the race is run: each try drops a block of 300 and a restore.
# Under emulation one try (each takes minutes there); VANTOREL_ORDER_TRIES
# sets it for every build.
TRIES = os.environ.get('VANTOREL_ORDER_TRIES')
# How often the selections of separate clients are dropped: likewise once
# under emulation; VANTOREL_SEPARATE_TRIES sets it for every build.
SEPARATE_TRIES = os.environ.get('VANTOREL_SEPARATE_TRIES')
# How a worker's box names a netsh that Wine could not start (its
# CreateProcessW failing with ERROR_INTERNAL_ERROR, seen only on a machine
# loaded far beyond its cores), and how often such a try is made again.
WINE_REFUSED = 'netsh could not be started (Windows error 1359)'
REFUSALS_TRIED_AGAIN = 2


class OrderUnderWine(test_shell_wine.ShellUnderWine):

    def shell_processes(self, run):
        return [pid for event, pid in run.events if event == 'start'
                and run.images.get(pid, '').lower() == SERVER.lower()]

    def test_a_restore_dropped_50_ms_after_a_block_of_300_takes_effect_after_it(self):
        # A drop 3 s before starts the companion and holds it; then a block
        # of 300 programs and, 50 ms later, a restore of one of them.
        self.prefix.set_netsh_sleep(5)
        self.addCleanup(self.prefix.set_netsh_sleep, None)
        names = ['program %03d.exe' % i for i in range(300)]
        tries = int(TRIES) if TRIES else winetest.emulated_size(self.prefix.build, 6, 1)
        for attempt in range(tries):
            with self.subTest(attempt=attempt):
                # A try in which Wine itself refused to start a netsh (the
                # worker's box names Windows error 1359, as it must) says
                # nothing of the order: it is made again, a few times at most.
                for again in range(REFUSALS_TRIED_AGAIN + 1):
                    folder = 'C:\\Order %d.%d' % (attempt, again)
                    run = shellwine.drops(self.prefix, test_shell_wine.CLIENT, [
                        shellwine.Selection(0, 4000, self.classes['block'], 'C:\\Warm', ['warm.exe']),
                        shellwine.Selection(3000, 0, self.classes['block'], folder, names),
                        shellwine.Selection(3050, 0, self.classes['unblock'], folder, [names[123]]),
                    ])
                    if not any(WINE_REFUSED in text for _, text in run.boxes):
                        break
                    print('try %d.%d: Wine refused to start a netsh: %r' % (attempt, again, run.boxes),
                          file=sys.stderr)
                self.assertEqual(run.dropped, (0, 0, 0), 'HRESULTs of the drops')
                processes = self.shell_processes(run)
                self.assertEqual(len(processes), 4, 'one server and three workers')
                restorer = [r.parent for r in run.records if ' delete rule ' in r.command_line]
                said = 'workers in the order they started: %r, the restore from %r; boxes: %r' % (
                    processes[1:], restorer, run.boxes)
                ours = [r for r in run.records if folder.lower() + '\\' in r.command_line]
                blocks = [r for r in ours if ' add rule ' in r.command_line]
                restores = [r for r in ours if ' delete rule ' in r.command_line]
                self.assertEqual((len(blocks), len(restores)), (300, 1), said)
                self.assertIn('program 123.exe', restores[0].command_line)
                self.assertTrue(all(r.end is not None for r in blocks))
                self.assertGreaterEqual(restores[0].start, max(r.end for r in blocks),
                                        'the restore ran before the block was done; ' + said)
                self.assertEqual([run.statuses[pid] for pid in processes], [0, 0, 0, 0], said)

    def test_selections_of_separate_clients_are_neither_refused_nor_lost(self):
        # As the package's verbs give them: a block of one program, 3 s
        # later a block of 300, 50 ms after that a restore of one of the
        # 300, each from an Explorer process of its own. The restore is the
        # user's last word: its program ends with no rule.
        self.prefix.set_netsh_sleep(20)
        self.addCleanup(self.prefix.set_netsh_sleep, None)
        names = ['program %03d.exe' % i for i in range(300)]
        tries = (int(SEPARATE_TRIES) if SEPARATE_TRIES
                 else winetest.emulated_size(self.prefix.build, 10, 1))
        for attempt in range(tries):
            with self.subTest(attempt=attempt):
                folder = 'C:\\Apart %d' % attempt
                run = shellwine.drops(self.prefix, test_shell_wine.CLIENT, [
                    shellwine.Selection(0, 0, self.classes['block'], 'C:\\Before %d' % attempt,
                                        ['first.exe'], process=1),
                    shellwine.Selection(3000, 0, self.classes['block'], folder, names, process=2),
                    shellwine.Selection(3050, 0, self.classes['unblock'], folder, [names[123]],
                                        process=3),
                ])
                said = 'HRESULTs %r, boxes %r' % (run.dropped, run.boxes)
                self.assertEqual(run.dropped, (0, 0, 0), 'HRESULTs of the drops; ' + said)
                texts = sorted(text for _, text in run.boxes)
                self.assertEqual(texts, sorted([
                    test_shell_wine.blocked_text('block', ['first.exe']),
                    test_shell_wine.blocked_text('block', names),
                    test_shell_wine.blocked_text('unblock', [names[123]])]), said)
                ours = [r for r in run.records if folder.lower() + '\\' in r.command_line]
                blocks = [r for r in ours if ' add rule ' in r.command_line]
                restores = [r for r in ours if ' delete rule ' in r.command_line]
                self.assertEqual((len(blocks), len(restores)), (300, 1), said)
                self.assertIn('program 123.exe', restores[0].command_line)
                self.assertGreaterEqual(restores[0].start, max(r.end for r in blocks),
                                        'the restore ran before the block was done; ' + said)

    def test_a_class_activated_as_the_companion_decides_to_end_takes_its_selection(self):
        # The companion is held (VANTOREL_TEST_HOLD_END) right as it decides
        # to end after the first selection; the second client activates
        # then.
        event = 'vantorel-test-end-%d' % os.getpid()
        run = shellwine.drops(self.prefix, test_shell_wine.CLIENT, [
            shellwine.Selection(0, 0, self.classes['block'], 'C:\\Ending 1', ['one.exe'],
                                process=1),
            shellwine.Selection(0, 0, self.classes['block'], 'C:\\Ending 2', ['two.exe'],
                                items=[('await', event)], process=2),
        ], environment={'VANTOREL_TEST_HOLD_END': event})
        said = 'HRESULTs %r, boxes %r' % (run.dropped, run.boxes)
        self.assertEqual(run.dropped, (0, 0), 'HRESULTs of the drops; ' + said)
        self.assertEqual(sorted(text for _, text in run.boxes),
                         [test_shell_wine.blocked_text('block', [name])
                          for name in ('one.exe', 'two.exe')], said)
        added = sorted(r.command_line for r in run.records if ' add rule ' in r.command_line)
        self.assertEqual(len(added), 2, said)
        # The held companion took the second selection itself.
        self.assertEqual(len(self.shell_processes(run)), 3, 'one server and two workers; ' + said)

    def test_selections_of_clients_that_meet_a_starting_companion_are_all_handed_on(self):
        # No companion runs: the first activation starts one, the others are
        # sent while it starts.
        run = shellwine.drops(self.prefix, test_shell_wine.CLIENT, [
            shellwine.Selection(0, 0, self.classes[verb], 'C:\\Starting %d' % process,
                                ['program.exe'], process=process)
            for process, verb in ((1, 'block'), (2, 'block'), (3, 'unblock'))])
        said = 'HRESULTs %r, boxes %r' % (run.dropped, run.boxes)
        self.assertEqual(run.dropped, (0, 0, 0), 'HRESULTs of the drops; ' + said)
        self.assertEqual(sorted(text for _, text in run.boxes),
                         sorted([test_shell_wine.blocked_text('block', ['program.exe'])] * 2 +
                                [test_shell_wine.blocked_text('unblock', ['program.exe'])]), said)
        for process, verb in ((1, 'add'), (2, 'add'), (3, 'delete')):
            folder = 'c:\\starting %d\\' % process
            self.assertEqual(len([r for r in run.records if folder in r.command_line and
                                  ' %s rule ' % verb in r.command_line]), 1, said)

    def test_twenty_drops_from_five_clients_at_once_give_twenty_rules(self):
        selections = [shellwine.Selection(0, 0, self.classes['block'], 'C:\\Many',
                                          ['program %02d.exe' % (4 * process + thread)],
                                          process=process + 1)
                      for process in range(5) for thread in range(4)]
        run = shellwine.drops(self.prefix, test_shell_wine.CLIENT, selections)
        said = 'HRESULTs %r, boxes %r' % (run.dropped, run.boxes)
        self.assertEqual(run.dropped, (0,) * 20, 'HRESULTs of the drops; ' + said)
        self.assertEqual(sorted(text for _, text in run.boxes),
                         sorted(test_shell_wine.blocked_text('block', ['program %02d.exe' % n])
                                for n in range(20)), said)
        added = {r.command_line.split('program="', 1)[1] for r in run.records
                 if ' add rule ' in r.command_line}
        self.assertEqual(added, {'c:\\many\\program %02d.exe"' % n for n in range(20)}, said)


def load_tests(loader, tests, pattern):
    """Only this file's tests: the class it builds on has its own file."""
    del tests, pattern
    return shellwine.own_tests(loader, OrderUnderWine)


if __name__ == '__main__':
    unittest.main()
