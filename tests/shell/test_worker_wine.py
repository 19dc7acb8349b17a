"""VantorelShell.exe's elevated worker under Wine, started directly as the
companion starts it (Wine has no UAC), by drop_client.exe, which reads and
closes its boxes and reads its progress window. The recording netsh of
tests/e2e sits in system32 and can be made to take its time.

Runs the build winetest.selected_build() names (see the top of winetest.py),
with the client of that build.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import winetest  # noqa: E402
import shellwine  # noqa: E402

BUILD = winetest.selected_build()
SERVER = BUILD.program_files + '\\Vantorel\\VantorelShell.exe'
CLIENT = 'C:\\e2e-worker\\drop_client.exe'
PROBE = 'C:\\e2e-worker\\win32_probe.exe'
HANGS = 0xFFFFFFFF
ORDER_NOT_ENSURED = ('Vantorel could not make sure that this selection was handled after the '
                     'ones before it.')


def build():
    """The executables under test, from the build winetest names:
    (VantorelShell.exe, launch.exe, fake_netsh.exe, drop_client.exe,
    win32_probe.exe, which squats a name for a while)."""
    launch_exe, fake_netsh = winetest.launch_and_netsh(BUILD)
    files = (os.path.join(BUILD.exe_dir, 'VantorelShell.exe'), launch_exe, fake_netsh,
             os.path.join(BUILD.client_dir, 'drop_client.exe'),
             os.path.join(BUILD.tools_dir, 'win32_probe.exe'))
    for needed in files:
        if not os.path.isfile(needed):
            raise RuntimeError('missing %s: run build.sh first' % needed)
    return files


def worker(verb, paths):
    return '"%s" worker %s %s' % (SERVER, verb, ' '.join('"%s"' % path for path in paths))


def most_at_once(records):
    """The most netsh runs that overlapped, by their start and end times."""
    edges = sorted([(record.start, 1) for record in records] +
                   [(record.end, -1) for record in records])
    running = most = 0
    for _, step in edges:
        running += step
        most = max(most, running)
    return most


class WorkerUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        shell_exe, launch_exe, fake_netsh, client, probe = build()
        cls.prefix = shellwine.ShellPrefix(tempfile.mkdtemp(prefix='vantorel-worker-'), launch_exe,
                                           BUILD)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        cls.prefix.install_netsh(fake_netsh)
        cls.prefix.copy_in(shell_exe, SERVER)
        cls.prefix.copy_in(client, CLIENT)
        cls.prefix.copy_in(probe, PROBE)

    def setUp(self):
        self.prefix.take_records()
        self.addCleanup(self.prefix.set_netsh_sleep, None)

    def assert_boxes(self, run, expected):
        """expected: (pid, icon) of each box in order. Each box came to the
        front; its icon is checked where it can be read (not under Wine,
        where it reads 'unreadable')."""
        self.assertEqual([pid for pid, _, _ in run.icons], [pid for pid, _ in expected])
        for (_, icon, foreground), (pid, wanted) in zip(run.icons, expected):
            self.assertTrue(foreground, 'box of %d not in front' % pid)
            if icon != 'unreadable':
                self.assertEqual(icon, wanted, 'icon of the box of %d' % pid)

    def run_workers(self, starts, boxes_ms=0, others=0):
        """The client's run of the command lines, each (after_ms, command
        line), others of them not workers; the worker process IDs in the
        order they started. With boxes_ms, each box stays that long."""
        run = shellwine.run_processes(self.prefix, CLIENT, starts, boxes_ms)
        workers = [pid for event, pid in run.events if event == 'start'
                   and run.images.get(pid, '').lower() == SERVER.lower()]
        self.assertEqual(len(workers), len(starts) - others, 'workers that ran')
        return run, workers

    def test_a_restore_after_a_block_takes_effect_after_it(self):
        # Started 1 s apart, the block of 20 still runs when the restore of
        # one of them starts: the restore waits for it, and says so.
        self.prefix.set_netsh_sleep(500)
        block = ['C:\\Apps\\tool %02d.exe' % i for i in range(20)]
        run, (blocker, restorer) = self.run_workers([
            (0, worker('block', block)), (1000, worker('unblock', [block[7]]))])
        blocks = [record for record in run.records if record.parent == blocker]
        restores = [record for record in run.records if record.parent == restorer]
        self.assertEqual((len(blocks), len(restores)), (20, 1))
        self.assertIn(' delete rule ', restores[0].command_line)
        self.assertIn('tool 07.exe', restores[0].command_line)
        self.assertGreaterEqual(restores[0].start, max(record.end for record in blocks),
                                'the restore ran before the block was done')
        self.assertEqual((run.statuses[blocker], run.statuses[restorer]), (0, 0))
        waited = [text for pid, text in run.progress if pid == restorer]
        self.assertTrue(any('Waiting for an earlier selection' in text for text in waited), waited)
        # Each box once, with the information icon.
        self.assert_boxes(run, [(blocker, 'information'), (restorer, 'information')])

    def test_three_workers_in_a_row_each_waits_only_for_the_netsh_work_before_it(self):
        # The second and the third both wait for the first's ticket; each
        # lets an earlier ticket go as soon as it has it, so the third goes
        # on once the second's netsh work is done, while the second's box
        # is still open, not once the second has ended.
        self.prefix.set_netsh_sleep(500)
        block = ['C:\\Row\\tool %02d.exe' % i for i in range(20)]
        run, (first, second, third) = self.run_workers([
            (0, worker('block', block)), (500, worker('unblock', [block[3]])),
            (1000, worker('block', [block[3]]))], boxes_ms=8000)
        by_worker = {pid: [r for r in run.records if r.parent == pid]
                     for pid in (first, second, third)}
        self.assertEqual([len(by_worker[pid]) for pid in (first, second, third)], [20, 1, 1])
        restore, = by_worker[second]
        again, = by_worker[third]
        self.assertGreaterEqual(restore.start, max(r.end for r in by_worker[first]))
        self.assertGreaterEqual(again.start, restore.end, 'the third went before the second')
        self.assertLess(run.events.index(('start', again.pid)), run.events.index(('end', second)),
                        'the third waited for the second to end')
        self.assertEqual([run.statuses[pid] for pid in (first, second, third)], [0, 0, 0])
        for _, text in run.boxes:
            self.assertNotIn(ORDER_NOT_ENSURED, text)

    def test_a_ticket_name_someone_holds_is_not_taken_for_the_workers_own(self):
        # Another process holds the name of the first ticket: the worker
        # does not take that mutex for its own, goes on without waiting for
        # it, and says that the order could not be ensured.
        run, (pid,) = self.run_workers([
            (0, '"%s" hold Global\\Vantorel.Ticket0 20000' % PROBE),
            (1500, worker('block', ['C:\\Squat\\tool.exe']))], others=1)
        squatter = [p for event, p in run.events if event == 'start'
                    and run.images.get(p, '').lower() == PROBE.lower()]
        self.assertEqual(len(squatter), 1, 'the squatter ran')
        record, = run.records
        self.assertLess(run.events.index(('start', record.pid)),
                        run.events.index(('end', squatter[0])), 'the worker waited for the name')
        (_, text), = run.boxes
        self.assertIn(ORDER_NOT_ENSURED, text)
        self.assertEqual(run.statuses[pid], 0)

    def test_the_worker_sets_the_companions_event_once_it_has_its_ticket(self):
        # The companion's event, made as the companion makes it, is set by
        # the worker named on its command line, and only by it.
        name = 'Local\\Vantorel.Queued.%019d' % 4711
        for queued, set_it in (('queued|%019d' % 4711, 0), ('queued|%019d' % 4712, 1)):
            with self.subTest(queued):
                run, (pid,) = self.run_workers([
                    (0, '"%s" wait-event %s 15000' % (PROBE, name)),
                    (1000, worker('block', ['C:\\Queued\\tool.exe']) + ' "%s"' % queued)], others=1)
                waiter, = [p for event, p in run.events if event == 'start'
                           and run.images.get(p, '').lower() == PROBE.lower()]
                self.assertEqual(run.statuses[waiter], set_it, 'status of the event\'s waiter')
                self.assertEqual(len(run.records), 1)
                self.assertEqual(run.statuses[pid], 0)

    def test_150_paths_run_four_at_a_time_in_a_progress_window(self):
        self.prefix.set_netsh_sleep(250)
        paths = ['C:\\Many\\program %03d.exe' % i for i in range(150)]
        run, (pid,) = self.run_workers([(0, worker('block', paths))])
        self.assertEqual(len(run.records), 150)
        self.assertTrue(all(record.end is not None for record in run.records))
        self.assertEqual(len({record.command_line for record in run.records}), 150)
        most = most_at_once(run.records)
        self.assertLessEqual(most, 4)
        self.assertGreater(most, 1)
        texts = [text for shown_by, text in run.progress if shown_by == pid]
        self.assertTrue(any(' of 150' in text for text in texts), texts[:5])
        self.assertTrue(any('Blocking network access' in text for text in texts), texts[:5])
        self.assertEqual(run.statuses[pid], 0)
        self.assert_boxes(run, [(pid, 'information')])

    def test_a_netsh_that_hangs_is_ended_and_none_outlives_the_worker(self):
        # Four that hang take every place: the fifth starts only once one of
        # them has been ended.
        self.prefix.set_netsh_sleep(None, only={'\\hangs': HANGS})
        paths = ['C:\\Apps\\hangs %d.exe' % i for i in range(4)] + ['C:\\Apps\\works.exe']
        run, (pid,) = self.run_workers([(0, worker('block', paths))])
        self.assertEqual(len(run.records), 5)
        hung = [record.pid for record in run.records if 'hangs' in record.command_line]
        works, = [record.pid for record in run.records if 'works' in record.command_line]
        self.assertEqual(len(hung), 4)
        self.assertTrue(all(record.end is None for record in run.records if record.pid in hung),
                        'a hanging netsh ran to its end')
        # When the fifth started, fewer than four others ran; every netsh
        # had ended before the worker did.
        running = set()
        for event, process in run.events:
            if process == works and event == 'start':
                self.assertLess(len(running & set(hung)), 4, 'started beside four that hang')
            elif event == 'start':
                running.add(process)
            else:
                running.discard(process)
        ends = [process for event, process in run.events if event == 'end']
        for process in hung + [works]:
            self.assertLess(ends.index(process), ends.index(pid))
        self.assertEqual(run.statuses[pid], 1)
        (_, text), = run.boxes
        self.assertIn('hangs 0.exe', text)
        self.assert_boxes(run, [(pid, 'warning')])

    def test_paths_that_are_not_absolute_start_nothing(self):
        run, (pid,) = self.run_workers([(0, worker('block', ['app.exe', 'C:', 'C:\\ok.exe']))])
        self.assertEqual(len(run.records), 1)
        self.assertIn('program="c:\\ok.exe"', run.records[0].command_line)
        self.assertEqual(run.statuses[pid], 1)


if __name__ == '__main__':
    unittest.main()
