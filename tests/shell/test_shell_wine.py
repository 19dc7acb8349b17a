"""VantorelShell.exe under Wine as Explorer meets it.

In a throwaway prefix VantorelShell.exe is registered as the local server of
the block and restore classes, as the package registers it (in the view of
its own bitness), and drop_client.exe does what Explorer does for a
DropTarget verb: a data object over real files, the class activated with
CLSCTX_LOCAL_SERVER, DragEnter and Drop. The recording netsh of tests/e2e
sits in the build's system32. Wine has no UAC: "runas" starts the worker
directly. The worker's result box is read by the client from the window
itself and closed, so the product has no extra way to show it.

Runs the build winetest.selected_build() names: the x86-64 companion with a
64-bit client; the shipped i686 one under WoW64 with a 64-bit client (a
32-bit local server activated from 64-bit Explorer), and in 32-bit Windows
with a 32-bit client. Also needs VANTOREL_BLOCK_CLASS_ID and
VANTOREL_UNBLOCK_CLASS_ID.
"""

import hashlib
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import firewalldouble  # noqa: E402
import winetest  # noqa: E402
import shellwine  # noqa: E402

BUILD = winetest.selected_build()
INSTALL_FOLDER = BUILD.program_files + '\\Vantorel'
SERVER = INSTALL_FOLDER + '\\VantorelShell.exe'
VANTOREL = INSTALL_FOLDER + '\\Vantorel.exe'
CLIENT = 'C:\\e2e-shell\\drop_client.exe'
NETSH = 'C:\\windows\\system32\\netsh.exe'
POLICY_KEY = 'HKLM\\SOFTWARE\\Policies\\Microsoft\\WindowsFirewall'


SERVICE_ADVICE = (' Check that the Windows Defender Firewall service is running, then try '
                  'again.')


def listed(names):
    """The names as the English box lists them: ten at most, then how many more."""
    if len(names) > 10:
        return ', '.join(names[:10]) + ' and %d more' % (len(names) - 10)
    return ' and '.join(part for part in (', '.join(names[:-1]), names[-1]) if part)


def blocked_text(verb, names):
    done = 'blocked' if verb == 'block' else 'restored'
    return 'Network access was %s for %d program%s: %s.' % (
        done, len(names), '' if len(names) == 1 else 's', listed(names))


def ascii_arguments(verb, path, found=False):
    """netsh's arguments for a path that code page 1252 holds, computed here
    from the rule-name scheme; found: the delete of the rule the firewall
    showed, outbound only."""
    lower = path.lower()
    rule = 'Vantorel-%s-%s' % (lower.rsplit('\\', 1)[1],
                               hashlib.md5(lower.encode('cp1252')).hexdigest())
    if verb == 'block':
        return 'advfirewall firewall add rule name="%s" dir=out action=block program="%s"' % (
            rule, lower)
    return 'advfirewall firewall delete rule name="%s"%s program="%s"' % (
        rule, ' dir=out' if found else '', lower)


class ShellUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.classes = {'block': os.environ.get('VANTOREL_BLOCK_CLASS_ID'),
                       'unblock': os.environ.get('VANTOREL_UNBLOCK_CLASS_ID')}
        if not all(cls.classes.values()):
            raise RuntimeError('the class IDs must be set')
        launch_exe, fake_netsh = winetest.launch_and_netsh(BUILD)
        files = {
            SERVER: os.path.join(BUILD.exe_dir, 'VantorelShell.exe'),
            VANTOREL: os.path.join(BUILD.exe_dir, 'Vantorel.exe'),
            CLIENT: os.path.join(BUILD.client_dir, 'drop_client.exe'),
        }
        for needed in [launch_exe, fake_netsh] + list(files.values()):
            if not os.path.isfile(needed):
                raise RuntimeError('missing %s: run build.sh first' % needed)

        cls.prefix = shellwine.ShellPrefix(tempfile.mkdtemp(prefix='vantorel-shell-'), launch_exe,
                                           BUILD)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        shellwine.hold_desktop(cls.prefix)
        cls.prefix.install_netsh(fake_netsh)
        for windows_path, unix_path in files.items():
            cls.prefix.copy_in(unix_path, windows_path)
        # As the package registers them: in the view of the server's own
        # bitness.
        for class_id in cls.classes.values():
            cls.prefix.reg('add', 'HKCR\\CLSID\\%s\\LocalServer32' % class_id, '/ve',
                           '/d', '"%s"' % SERVER, '/f', view=BUILD.registry_view)

    def setUp(self):
        self.prefix.take_records()

    def drop(self, verb, folder, files, formats='all', drop='yes'):
        """The client's run for a selection of files in folder."""
        return shellwine.drop(self.prefix, CLIENT, self.classes[verb], folder, files,
                              formats, drop)

    def vantorel_gives(self, verb, path):
        """netsh's command line when Vantorel.exe is run for verb and path."""
        status = self.prefix.run('Vantorel.exe %s "%s"' % (verb, path), 'C:\\', VANTOREL)
        records = self.prefix.take_records()
        self.assertEqual((status, len(records)), (0, 1), 'Vantorel.exe for %s' % ascii(path))
        return records[0].command_line

    def assert_runs(self, run, expected):
        """expected: one (netsh command lines, box text, exit status) for each
        elevated run, in order (the command lines of one run in any order)."""
        self.assertEqual(run.drop, 0, 'HRESULT of the drop')
        shell_processes = [pid for event, pid in run.events if event == 'start'
                           and run.images.get(pid, '').lower() == SERVER.lower()]
        self.assertGreaterEqual(len(shell_processes), 1, 'the server never started')
        server, workers = shell_processes[0], shell_processes[1:]
        self.assertEqual(len(workers), len(expected), 'elevated runs')
        # The runs start without waiting for one another: their boxes may come
        # in either order.
        boxes = dict(run.boxes)
        self.assertEqual((len(run.boxes), sorted(boxes)), (len(workers), sorted(workers)),
                         'one box from each worker')
        self.assertEqual(run.statuses[server], 0, 'status of the server')
        for worker, (command_lines, text, status) in zip(workers, expected):
            box = boxes[worker]
            # Side by side, the netsh of one worker may record in any order.
            started = sorted(record.command_line for record in run.records
                             if record.parent == worker)
            self.assertEqual(len(started), len(command_lines),
                             'netsh starts of one worker, whose box says: %r' % box)
            for got, wanted in zip(started, sorted(command_lines)):
                self.assertEqual(got, wanted)
            self.assertEqual(box, text, 'text of the result box')
            self.assertEqual(run.statuses[worker], status, 'exit status of the worker')
        # Every netsh came from a worker, hidden, in the system directory.
        self.assertEqual(sum(len(lines) for lines, _, _ in expected), len(run.records))
        for record in run.records:
            self.assertIn(record.parent, workers, 'netsh started by another process')
            self.assertTrue(record.flags & winetest.STARTF_USESHOWWINDOW)
            self.assertEqual(record.show, winetest.SW_HIDE)
            self.assertEqual(record.current_directory.lower(), 'c:\\windows\\system32')
        # At most four netsh at a time, across the workers too: they take
        # turns.
        running = set()
        for event, pid in run.events:
            if pid in shell_processes:
                continue
            if event == 'start':
                self.assertLess(len(running), 4, 'netsh %d started while four ran' % pid)
                running.add(pid)
            else:
                running.discard(pid)

    def test_one_file_is_blocked(self):
        run = self.drop('block', 'C:\\Apps', ['Tool.EXE'])
        self.assert_runs(run, [(
            ['"%s" %s' % (NETSH, ascii_arguments('block', 'C:\\Apps\\Tool.EXE'))],
            blocked_text('block', ['Tool.EXE']), 0)])
        self.assertEqual(run.records[0].command_line,
                         '"C:\\windows\\system32\\netsh.exe" advfirewall firewall add rule '
                         'name="Vantorel-tool.exe-c179f4e03976c7d16a344db0dba428c2" dir=out '
                         'action=block program="c:\\apps\\tool.exe"')

    def test_blanks_and_names_outside_the_code_page_are_restored_as_vantorel_restores_them(self):
        folder = 'C:\\Program Files\\Łódź Tools'
        files = ['Sync Agent.exe', '日本語 ツール.exe', 'Ünïcödé Ωmega.EXE']
        expected = [self.vantorel_gives('unblock', folder + '\\' + name) for name in files]
        run = self.drop('unblock', folder, files)
        self.assert_runs(run, [(expected, blocked_text('unblock', files), 0)])

    def test_shell_items_serve_when_there_is_no_drop_list(self):
        folder = 'C:\\Shell Items'
        files = ['first.exe', 'Second Ä.exe']
        expected = [self.vantorel_gives('block', folder + '\\' + name) for name in files]
        run = self.drop('block', folder, files, formats='shell-items')
        self.assert_runs(run, [(expected, blocked_text('block', files), 0)])

    def test_150_files_in_one_run_and_in_two(self):
        short = ['program %03d.exe' % i for i in range(150)]
        # 240-unit names: about 250 units a path, so a run takes 130 of them.
        long = [('long program %03d ' % i).ljust(236, 'x') + '.exe' for i in range(150)]
        cases = [('C:\\Many', short, [150]), ('C:\\Long', long, [130, 20])]
        for folder, files, runs in cases:
            with self.subTest(folder=folder):
                command_lines = ['"%s" %s' % (NETSH, ascii_arguments('block', folder + '\\' + name))
                                 for name in files]
                expected, first = [], 0
                for count in runs:
                    expected.append((command_lines[first:first + count],
                                     blocked_text('block', files[first:first + count]), 0))
                    first += count
                self.assert_runs(self.drop('block', folder, files), expected)

    def test_netsh_failures_are_named_in_the_box(self):
        exits = self.prefix.unix_path(BUILD.system32 + '\\netsh.exe.exits')
        with open(exits, 'w', encoding='ascii') as out:
            out.write('1 %s\n5 %s\n' % (winetest.wide('\\fails.exe').hex(),
                                      winetest.wide('\\also fails.exe').hex()))
        try:
            files = ['works.exe', 'Fails.exe', 'Also Fails.exe']
            run = self.drop('block', 'C:\\Failing', files)
        finally:
            os.remove(exits)
        self.assert_runs(run, [(
            ['"%s" %s' % (NETSH, ascii_arguments('block', 'C:\\Failing\\' + name))
             for name in files],
            blocked_text('block', ['works.exe']) + '\n\nCould not block 2 programs:\n'
            'Fails.exe: netsh could not add the rule (exit code 1).' + SERVICE_ADVICE + '\n'
            'Also Fails.exe: netsh could not add the rule (exit code 5).' + SERVICE_ADVICE, 1)])

    def test_policy_that_turns_off_local_rules_is_reported(self):
        # Wine's firewall object answers E_NOTIMPL, so the worker reads the
        # policy values.
        key = POLICY_KEY + '\\PrivateProfile'
        # Group policy writes the system's own view, which the 32-bit worker
        # reads too.
        self.prefix.reg('add', key, '/v', 'AllowLocalPolicyMerge', '/t', 'REG_DWORD', '/d', '0', '/f',
                        view=BUILD.system_view)
        try:
            run = self.drop('block', 'C:\\Managed', ['agent.exe'])
            restored = self.drop('unblock', 'C:\\Managed', ['agent.exe'])
        finally:
            self.prefix.reg('delete', POLICY_KEY, '/f', view=BUILD.system_view)
        self.assert_runs(run, [(
            ['"%s" %s' % (NETSH, ascii_arguments('block', 'C:\\Managed\\agent.exe'))],
            blocked_text('block', ['agent.exe']) + '\n\nWindows may ignore these rules: group '
            'policy turns '
            'off local firewall rules in the private profile.', 4)])
        # Deleting a rule is the same under any policy.
        self.assert_runs(restored, [(
            ['"%s" %s' % (NETSH, ascii_arguments('unblock', 'C:\\Managed\\agent.exe'))],
            blocked_text('unblock', ['agent.exe']), 0)])

    def test_without_the_firewalls_view_netsh_makes_every_change(self):
        # Wine's firewall object cannot tell its rules, so the worker claims
        # nothing: a second block and a second restore of one program each
        # run netsh again, and their boxes say what netsh did.
        path = 'C:\\Twice\\agent.exe'
        runs = [(verb, self.drop(verb, 'C:\\Twice', ['agent.exe']))
                for verb in ('block', 'block', 'unblock', 'unblock')]
        for verb, run in runs:
            with self.subTest(verb=verb):
                self.assert_runs(run, [(['"%s" %s' % (NETSH, ascii_arguments(verb, path))],
                                        blocked_text(verb, ['agent.exe']), 0)])

    def test_with_the_firewall_answering_a_second_block_adds_no_rule(self):
        # The firewall double in place of Wine's firewall object, for this
        # test only: the first drop's netsh adds the rule, the second drop
        # finds it and starts nothing, the restore deletes it.
        double = firewalldouble.FirewallDouble(self.prefix, BUILD)
        double.install()
        self.addCleanup(double.remove)
        # Afterwards the double answers as Wine's own does.
        self.addCleanup(double.settings, fail={'*': firewalldouble.E_NOTIMPL})
        path = 'C:\\Twice Answered\\agent.exe'
        first = self.drop('block', 'C:\\Twice Answered', ['agent.exe'])
        self.assert_runs(first, [(['"%s" %s' % (NETSH, ascii_arguments('block', path))],
                                  blocked_text('block', ['agent.exe']), 0)])
        second = self.drop('block', 'C:\\Twice Answered', ['agent.exe'])
        self.assert_runs(second, [([], '1 program was already blocked, so nothing was added for '
                                       'it: agent.exe.', 0)])
        (only,) = double.rules()
        self.assertEqual((only['name'], only['application'], only['enabled'], only['direction'],
                          only['action'], only['profiles']),
                         (ascii_arguments('block', path).split('"')[1], path.lower(), True,
                          firewalldouble.DIR_OUT, firewalldouble.BLOCK, firewalldouble.PROFILES_ALL))
        restored = self.drop('unblock', 'C:\\Twice Answered', ['agent.exe'])
        self.assert_runs(restored, [(['"%s" %s' % (NETSH, ascii_arguments('unblock', path, True))],
                                     blocked_text('unblock', ['agent.exe']), 0)])
        self.assertEqual(double.rules(), [])

    def test_server_ends_when_the_client_lets_go_without_a_drop(self):
        run = self.drop('block', 'C:\\Apps', ['Tool.EXE'], drop='no')
        self.assertEqual(run.drop, 0)
        started = [pid for event, pid in run.events if event == 'start']
        self.assertEqual(len(started), 1, 'only the server runs')
        self.assertEqual(run.images.get(started[0], '').lower(), SERVER.lower())
        self.assertIn(('end', started[0]), run.events)
        self.assertEqual(run.statuses[started[0]], 0)
        self.assertEqual((run.boxes, run.records), ([], []))


if __name__ == '__main__':
    unittest.main()
