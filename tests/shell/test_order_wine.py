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


def load_tests(loader, tests, pattern):
    """Only this file's tests: the class it builds on has its own file."""
    del tests, pattern
    return shellwine.own_tests(loader, OrderUnderWine)


if __name__ == '__main__':
    unittest.main()
