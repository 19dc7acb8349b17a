"""The Windows edge of both programs (platform/*_win32.cc) under Wine: the
real platform tables, called one entry at a time by win32_probe.exe, for
faults the stand-in tables of the unit tests cannot show.

Runs for the build winetest.selected_build() names, with that build's probe.
"""

import os
import shutil
import subprocess
import tempfile
import unittest

import firewalldouble
import winetest
from firewalldouble import rule

PROBE = 'C:\\probe\\win32_probe.exe'
POLICY_KEY = 'SOFTWARE\\Policies\\Microsoft\\WindowsFirewall\\PrivateProfile'
ERROR_FILE_NOT_FOUND = 2
ERROR_PATH_NOT_FOUND = 3
ERROR_INVALID_NAME = 123
SYNCHRONIZE = 0x100000
MUTEX_MODIFY_STATE = 0x1
WAIT_OBJECT_0 = 0x0
WAIT_ABANDONED = 0x80


class WindowsEdgeUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = winetest.selected_build()
        launch_exe, _ = winetest.launch_and_netsh(cls.build)
        probe = os.path.join(cls.build.tools_dir, 'win32_probe.exe')
        planted = os.path.join(cls.build.tools_dir, 'planted.dll')
        for needed in (launch_exe, probe, planted):
            if not os.path.isfile(needed):
                raise RuntimeError('missing %s: run build.sh first' % needed)
        cls.prefix = winetest.WinePrefix(tempfile.mkdtemp(prefix='vantorel-edge-'), launch_exe,
                                         cls.build)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        cls.prefix.copy_in(probe, PROBE)
        cls.prefix.copy_in(planted, 'C:\\probe\\planted.dll')

    def probe(self, *arguments):
        """The probe's printed fields, as a dict of str."""
        return self.probe_in(None, *arguments)

    def probe_in(self, locale, *arguments):
        """As probe, with LC_ALL set to locale (None: the prefix's own)."""
        environment = self.prefix.environment()
        if locale is not None:
            environment.update(LANG=locale, LC_ALL=locale)
        with tempfile.TemporaryFile() as output:
            done = subprocess.run([self.prefix.wine, PROBE] + list(arguments),
                                  env=environment, cwd=self.prefix.root,
                                  stdin=subprocess.DEVNULL, stdout=output,
                                  stderr=subprocess.DEVNULL, timeout=winetest.run_timeout(self.prefix.build))
            output.seek(0)
            text = output.read().decode('ascii')
        fields = {}
        for line in text.splitlines():
            words = line.split(' ')
            fields.update(zip(words[::2], words[1::2]))
        if done.returncode != 0 or 'error' in fields or not fields:
            self.fail('win32_probe.exe %s: exit %d, %r' % (' '.join(arguments), done.returncode,
                                                          text))
        return fields

    def reg(self, *arguments):
        status, _, errors = self.prefix._wine(self.prefix.wine, 'reg', *arguments,
                                              *([self.build.system_view]
                                                if self.build.system_view else []))
        self.assertEqual(status, 0, 'reg %s: %r' % (' '.join(arguments), errors))

    def test_dll_search_leaves_out_the_programs_folder(self):
        # The planted DLL loads from the program's folder until the search is
        # set up as both programs set it up at start.
        self.assertEqual(self.probe('dll-search', 'planted.dll', 'unguarded')['loaded'], '1')
        self.assertEqual(self.probe('dll-search', 'planted.dll', 'guarded')['loaded'], '0')

    def test_started_processes_leave_no_handle_behind(self):
        for table in ('core', 'shell'):
            with self.subTest(table):
                fields = self.probe('handles', '6', table)
                self.assertGreater(int(fields['before']), 0, 'handles are counted at all')
                self.assertEqual(fields['after'], fields['before'], 'handles held after 6 starts')

    def test_what_runs_in_the_workers_job_ends_when_the_job_is_closed(self):
        # A worker ended from outside closes its job by ending: a netsh it
        # started must not go on changing the firewall after it.
        fields = self.probe('job')
        self.assertEqual((fields['assigned'], fields['ended']), ('1', '1'))

    def test_a_start_that_fails_answers_windows_error(self):
        # The worker's box names the reason netsh could not be started.
        cases = [(PROBE, '0'), ('C:\\probe\\missing.exe', '2'),
                 ('C:\\no such folder\\netsh.exe', '3')]
        for program, result in cases:
            with self.subTest(program):
                self.assertEqual(self.probe('start', program)['result'], result)

    def test_folder_walk_lists_programs_and_enters_each_folder_once(self):
        # Programs at three depths (one without extension), a text file, and
        # a Unix symbolic link back to the top, which Wine shows as a plain
        # folder: only the folder's identity keeps the walk from looping.
        top = self.prefix.unix_path('C:\\walk')
        os.makedirs(os.path.join(top, 'sub', 'deep'))
        self.addCleanup(shutil.rmtree, top, ignore_errors=True)
        probe = os.path.join(self.build.tools_dir, 'win32_probe.exe')
        for name in ('Top.exe', os.path.join('sub', 'Mid.exe'),
                     os.path.join('sub', 'deep', 'tool')):
            shutil.copyfile(probe, os.path.join(top, name))
        with open(os.path.join(top, 'sub', 'readme.exe'), 'w') as text:
            text.write('MZ, but only text\n' * 8)
        os.symlink('..', os.path.join(top, 'sub', 'deep', 'loop'))
        fields = self.probe('walk', 'C:\\walk')
        self.assertEqual(sorted(fields['programs'].split('|')),
                         ['Top.exe', 'sub\\Mid.exe', 'sub\\deep\\tool'])
        self.assertEqual((fields['found'], fields['unreadable']), ('3', '0'))

    def test_a_ticket_name_held_by_another_process_is_known_to_exist(self):
        # A worker whose ticket's name someone else holds must know it, or
        # it would take that mutex for its own ticket (which it does not
        # own) and never warn that the order was not ensured.
        fields = self.probe('mutex', 'Global\\VantorelProbe.Ticket0')
        self.assertEqual(fields['squatted_existed'], '1')
        self.assertEqual((fields['new_existed'], fields['again_existed']), ('0', '1'))

    def test_an_earlier_ticket_waited_for_is_released(self):
        # A worker that waited for an earlier ticket owns that mutex until it
        # lets it go; opened without the right to let it go, a third worker
        # waits for the second's box.
        fields = self.probe('release', 'Global\\VantorelProbe.Earlier')
        self.assertEqual((fields['waited'], fields['released']), ('1', '1'))
        # Windows refuses ReleaseMutex on a handle without MUTEX_MODIFY_STATE;
        # Wine does not check, so the right itself is looked at.
        access = int(fields['access'], 16)
        self.assertEqual(access & (SYNCHRONIZE | MUTEX_MODIFY_STATE), SYNCHRONIZE | MUTEX_MODIFY_STATE,
                         'rights 0x%x' % access)

    def test_the_companions_event_is_made_once_and_set_by_name(self):
        fields = self.probe('event', 'Local\\VantorelProbe.Queued')
        self.assertEqual(fields['made'], '1')
        self.assertEqual((fields['again_made'], fields['again_existed']), ('0', '1'))
        self.assertEqual((fields['set'], fields['signalled']), ('1', '1'))
        self.assertEqual(fields['set_missing'], '0')

    def test_the_companions_classes_hold_one_process_reference_while_registered(self):
        # One reference of the server's own while its classes are registered
        # (registered twice, still one), none once they are taken back; a
        # call already peeked at is still seen and left for dispatching.
        fields = self.probe('classes')
        self.assertEqual((fields['registered'], fields['held'], fields['revoked']), ('1', '1', '0'))
        self.assertEqual((fields['again'], fields['again_held']), ('1', '1'))
        self.assertEqual((fields['seen'], fields['left']), ('1', '1'))
        self.assertEqual((fields['dispatched'], fields['quiet']), ('1', '1'))

    def test_the_watchdog_ends_a_worker_that_stands_still(self):
        # Armed for 1 s: a process that stands still 15 s is ended by it
        # (status 3); one that keeps telling it, or disarmed it, is not.
        cases = [('still', 15000, 3), ('beat', 4000, 0), ('disarm', 3000, 0)]
        for how, ms, status in cases:
            with self.subTest(how):
                self.assertEqual(self.prefix.run('"%s" watchdog %s %d' % (PROBE, how, ms), 'C:\\',
                                                 PROBE), status)

    def test_the_watchdogs_box_comes_after_the_worker_is_gone(self):
        # A worker stands still with its ticket and two processes in its
        # job, which another handle keeps open: its end alone would not end
        # them. When its watchdog's box appears, the worker has ended with
        # status 3, the processes of its job have ended, and the next worker
        # takes the ticket at once (given up, or abandoned: the turn takes
        # either); the box is another process's, with the worker's own text.
        self.with_windows()
        fields = self.probe('stalled-box', 'Local\\VantorelProbe.Stalled')
        self.assertEqual(int(fields['worker_status']), 3,
                         'the watchdog had not ended the worker when its box appeared: %r' % fields)
        self.assertEqual((fields['box_by_worker'], fields['box_in_job']), ('0', '1'), fields)
        # Both joined it (Wine adds a console host for each), none runs.
        self.assertGreaterEqual(int(fields['job_processes']), 2, fields)
        self.assertEqual(fields['job_running'], '0', fields)
        self.assertIn(int(fields['ticket'], 16), (WAIT_OBJECT_0, WAIT_ABANDONED), fields)
        self.assertEqual(fields['box_text'], '1', fields)
        self.assertEqual(int(fields['box_status']), 3, fields)

    def test_a_program_held_open_by_another_is_still_read(self):
        # A download being written, an updater about to replace it: the
        # program check shares writing and deleting, so it reads the header.
        folder = self.prefix.unix_path('C:\\held')
        os.makedirs(folder, exist_ok=True)
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        shutil.copyfile(os.path.join(self.build.tools_dir, 'win32_probe.exe'),
                        os.path.join(folder, 'Tool.exe'))
        for how in ('write', 'delete'):
            with self.subTest(how):
                fields = self.probe('read-held', 'C:\\held\\Tool.exe', how)
                self.assertEqual((fields['result'], fields['program']), ('0', '1'))

    def test_a_folders_identity_is_its_own_and_its_handle_stays_open(self):
        top = self.prefix.unix_path('C:\\ids')
        os.makedirs(os.path.join(top, 'one'))
        os.makedirs(os.path.join(top, 'two'))
        os.symlink('one', os.path.join(top, 'also one'))
        self.addCleanup(shutil.rmtree, top, ignore_errors=True)
        cases = [('C:\\ids\\one', 'C:\\ids\\also one', '1'), ('C:\\ids\\one', 'C:\\ids\\two', '0')]
        for first, second, same in cases:
            with self.subTest(second):
                fields = self.probe('identity', first, second)
                self.assertEqual(fields['same'], same)
                self.assertEqual((fields['open'], fields['closed']), ('1', '1'))

    def test_a_files_long_name_and_identity_however_it_is_spelled(self):
        # Each name in full for an 8.3 name (the one Wine gives), for a path
        # longer than MAX_PATH, and none for a file not there; a long name
        # keeps the case it was asked in. The last name as the file system
        # spells it, however it was asked, and none for a wildcard. One
        # identity for the short and the long name, another for another
        # file.
        top = self.prefix.unix_path('C:\\names')
        deep = 'C:\\names' + '\\a folder with a long name' * 10
        os.makedirs(self.prefix.unix_path(deep))
        self.addCleanup(shutil.rmtree, top, ignore_errors=True)
        long_path = 'C:\\names\\Long Program Name.exe'
        for path in (long_path, 'C:\\names\\other.exe', deep + '\\Deep.exe'):
            with open(self.prefix.unix_path(path), 'wb') as out:
                out.write(b'MZ')

        def text(hex_units):
            return bytes.fromhex(hex_units).decode('utf-16-le')

        short = text(self.probe('names', long_path)['short'])
        self.assertNotEqual(short.lower(), long_path.lower())
        self.assertIn('~', short)
        cases = [(short, '0', long_path), (long_path, '0', long_path),
                 (long_path.lower(), '0', long_path.lower()),
                 (deep + '\\Deep.exe', '0', deep + '\\Deep.exe'),
                 ('C:\\names\\none.exe', str(ERROR_FILE_NOT_FOUND), None)]
        for path, result, answer in cases:
            with self.subTest(path[:40]):
                fields = self.probe('names', path)
                self.assertEqual(fields['long_result'], result)
                if answer is not None:
                    self.assertEqual(text(fields['long']), answer)
        found = [(short, '0', 'Long Program Name.exe'),
                 (long_path.lower(), '0', 'Long Program Name.exe'),
                 ('C:\\NAMES', '0', 'names'),
                 ((deep + '\\Deep.exe').upper(), '0', 'Deep.exe'),
                 ('C:\\names\\none.exe', str(ERROR_FILE_NOT_FOUND), None),
                 ('C:\\names\\none\\x.exe', str(ERROR_PATH_NOT_FOUND), None),
                 ('C:\\names\\*.exe', str(ERROR_INVALID_NAME), None),
                 ('C:\\names\\Long Program Nam?.exe', str(ERROR_INVALID_NAME), None)]
        for path, result, answer in found:
            with self.subTest('found ' + path[:40]):
                fields = self.probe('names', path)
                self.assertEqual(fields['found_result'], result)
                if answer is not None:
                    self.assertEqual(text(fields['found']), answer)
        for other, same in ((long_path, '1'), ('C:\\names\\other.exe', '0')):
            with self.subTest(other):
                self.assertEqual(self.probe('identity', short, other)['same'], same)

    def test_policy_value_is_read_only_as_a_dword(self):
        key = 'HKLM\\' + POLICY_KEY
        cases = [
            # reg add arguments for the value (None: no value), the value read
            # (None: an error, which leaves merging on)
            ('missing', None, None),
            ('REG_DWORD 0', ['/t', 'REG_DWORD', '/d', '0'], '0'),
            ('REG_DWORD 1', ['/t', 'REG_DWORD', '/d', '1'], '1'),
            ('REG_BINARY 00000000', ['/t', 'REG_BINARY', '/d', '00000000'], None),
            ('REG_SZ empty', ['/t', 'REG_SZ', '/d', ''], None),
            ('REG_SZ 0', ['/t', 'REG_SZ', '/d', '0'], None),
            ('REG_QWORD 0', ['/t', 'REG_QWORD', '/d', '0'], None),
        ]
        for name, value, read in cases:
            with self.subTest(name):
                self.reg('add', key, '/f')
                if value is not None:
                    self.reg('add', key, '/v', 'AllowLocalPolicyMerge', *value, '/f')
                try:
                    fields = self.probe('policy', POLICY_KEY, 'AllowLocalPolicyMerge')
                finally:
                    self.reg('delete', key, '/f')
                if read is None:
                    self.assertNotEqual(int(fields['result']), 0, 'result')
                    self.assertEqual(fields['data'], 'none')
                else:
                    self.assertEqual((int(fields['result']), fields['data']), (0, read))
        # No value at all is the file-not-found the worker expects.
        self.assertEqual(int(self.probe('policy', POLICY_KEY, 'AllowLocalPolicyMerge')['result']),
                         ERROR_FILE_NOT_FOUND)

    def with_windows(self):
        """Wine's null display driver in this prefix (once), so that a box
        is a real window without a display, as the shell tests have it."""
        if getattr(type(self), 'windows', False):
            return
        self.reg('add', 'HKCU\\Software\\Wine\\Drivers', '/v', 'Graphics', '/d', 'null', '/f')
        for step in ('-k', '-w', '-p'):
            self.prefix._wine(winetest.WINESERVER, step)
        status, _, errors = self.prefix._wine(self.prefix.wine, 'wineboot')
        self.assertEqual(status, 0, 'wineboot: %r' % errors)
        type(self).windows = True

    def firewall(self):
        """The firewall double, installed in this prefix (once)."""
        if not hasattr(type(self), 'double'):
            type(self).double = firewalldouble.FirewallDouble(self.prefix, self.build)
            self.double.install()
        self.double.seed([])
        self.double.settings()
        return self.double

    def rule_fields(self, fields, n):
        """Rule n of the probe's output, as firewalldouble's rule fields."""
        texts = ('name', 'application', 'local_addresses', 'remote_addresses', 'local_ports',
                 'remote_ports', 'icmp_types', 'interface_types', 'service', 'package',
                 'local_user_owner', 'local_user_authorized', 'remote_user_authorized',
                 'remote_machine_authorized')
        numbers = ('direction', 'action', 'profiles', 'protocol', 'secure_flags')
        read = {field: winetest.from_wide(bytes.fromhex(fields['r%d.%s' % (n, field)]))
                for field in texts}
        read.update({field: int(fields['r%d.%s' % (n, field)]) for field in numbers})
        read['enabled'] = fields['r%d.enabled' % n] == '1'
        interfaces = fields['r%d.interfaces' % n]
        read['interfaces'] = tuple(winetest.from_wide(bytes.fromhex(name))
                                   for name in interfaces.split(',')) if interfaces else ()
        return read

    def test_firewall_rules_are_read_whole(self):
        # Through the real COM edge, from the double: every field a rule
        # has, each set to a value of its own, texts outside ASCII and
        # outside the BMP, and an empty one (a null BSTR); a rule whose name
        # does not begin with the prefix is left out of the walk.
        double = self.firewall()
        full = rule('Vantorel-été.exe-99c06eccd65958e03a0bab037f83ee0b', 'c:\école\été.exe',
                    direction=firewalldouble.DIR_IN, action=firewalldouble.ALLOW, enabled=False,
                    profiles=firewalldouble.PRIVATE | firewalldouble.PUBLIC,
                    protocol=firewalldouble.TCP, local_addresses='10.1.2.3',
                    remote_addresses='LocalSubnet,192.168.0.0/255.255.0.0',
                    local_ports='8080', remote_ports='443,8443', icmp_types='*',
                    interface_types='Wireless,Lan', interfaces=('Ethernet 2', 'Wi-Fi 😀'),
                    service='wuauserv', package='S-1-15-2-1', local_user_owner='S-1-5-21-7',
                    local_user_authorized='D:(A;;CC;;;BU)', remote_user_authorized='D:(A;;CC;;;WD)',
                    remote_machine_authorized='D:(A;;CC;;;AU)', secure_flags=3)
        plain = rule('vantorel-Plain', 'c:\plain.exe', local_addresses='', interface_types='')
        double.seed([rule('Other rule', 'c:\other.exe'), full, plain])
        fields = self.probe('rules', 'Vantorel-')
        self.assertEqual((fields['result'], fields['count']), ('00000000', '2'))
        wanted = [{key: value for key, value in seeded.items()
                   if key not in ('id', 'description', 'grouping', 'edge_traversal',
                                  'edge_options')} for seeded in (full, plain)]
        self.assertEqual([self.rule_fields(fields, 0), self.rule_fields(fields, 1)], wanted)
        # Item: the same rule by its name; a name no rule has.
        fields = self.probe('rule', full['name'])
        self.assertEqual(fields['result'], '00000000')
        self.assertEqual(self.rule_fields(fields, 0), wanted[0])
        self.assertEqual(self.probe('rule', 'Vantorel-none')['result'], '80070002')

    def test_firewall_walk_chooses_block_rules_and_stops_when_asked(self):
        # "blocks" takes every outbound block rule for a program beside the
        # prefix's rules; go_on is asked after each batch of 64 rules looked
        # at, and a "no" ends the walk with ERROR_CANCELLED's HRESULT.
        double = self.firewall()
        store = [rule('Vantorel-in', 'c:\\a.exe', direction=firewalldouble.DIR_IN),
                 rule('MyCorp block', 'c:\\b.exe'),
                 rule('MyCorp allow', 'c:\\c.exe', action=firewalldouble.ALLOW),
                 rule('MyCorp inbound', 'c:\\d.exe', direction=firewalldouble.DIR_IN),
                 rule('MyCorp every program', '')]
        store += [rule('Filler %03d' % n, 'c:\\f%03d.exe' % n, action=firewalldouble.ALLOW)
                  for n in range(200)]
        double.seed(store)
        names = lambda fields: [winetest.from_wide(bytes.fromhex(fields['r%d.name' % n]))
                                for n in range(int(fields['count']))]
        fields = self.probe('rules', 'Vantorel-', 'blocks')
        self.assertEqual((fields['result'], names(fields)), ('00000000', ['Vantorel-in',
                                                                          'MyCorp block']))
        self.assertEqual(fields['asked'], '3')  # 205 rules: after 64, 128 and 192
        fields = self.probe('rules', 'Vantorel-', 'names')
        self.assertEqual(names(fields), ['Vantorel-in'])
        fields = self.probe('rules', 'Vantorel-', 'blocks', '2')
        self.assertEqual((fields['result'], fields['asked']), ('800704c7', '2'))

    def test_firewall_questions_share_one_policy_object(self):
        # Inside a run of questions: one policy object and one rules
        # collection for every Item and walk; outside it, one of each for
        # each call.
        double = self.firewall()
        double.seed([rule('Vantorel-a', 'c:\\a.exe'), rule('Vantorel-b', 'c:\\b.exe')])
        record = 'C:\\firewall\\questions.txt'
        double.settings(record=record)
        self.addCleanup(double.settings)
        fields = self.probe('questions', 'Vantorel-a', 'Vantorel-b', 'Vantorel-none')
        self.assertEqual([fields['item%d' % n] for n in (0, 1, 2, 4, 5, 6, 8, 9, 10)],
                         ['00000000', '00000000', '80070002'] * 3)
        self.assertEqual([(fields['walk%d' % n], fields['found%d' % n]) for n in (3, 7, 11)],
                         [('00000000', '2')] * 3)
        calls = double.calls()
        self.assertEqual(calls.count('create'), 1 + 4, calls)
        self.assertEqual(calls.count('get_Rules'), 1 + 4, calls)

    def test_firewall_failures_and_profiles_pass_through(self):
        double = self.firewall()
        double.seed([rule('Vantorel-a', 'c:\a.exe')])
        # A call that fails gives its HRESULT, and nothing of a walk.
        cases = [('Item', firewalldouble.E_ACCESSDENIED, 'rule', 'Vantorel-a'),
                 ('create', firewalldouble.RPC_S_SERVER_UNAVAILABLE, 'rules', 'Vantorel-'),
                 ('Next', firewalldouble.EPT_S_NOT_REGISTERED, 'rules', 'Vantorel-'),
                 ('rule', firewalldouble.E_ACCESSDENIED, 'rules', 'Vantorel-')]
        for call, result, mode, argument in cases:
            with self.subTest(call):
                double.settings(fail={call: result})
                fields = self.probe(mode, argument)
                self.assertEqual(fields['result'], '%08x' % result)
                self.assertNotIn('r0.name', fields)
        # The profiles in use, whether local rules apply, the firewall on or
        # off in each profile.
        double.settings(profiles=firewalldouble.DOMAIN | firewalldouble.PUBLIC,
                        enabled=(0, 1, 0), modify_state=firewalldouble.MODIFY_STATE_GP_OVERRIDE)
        fields = self.probe('profiles')
        self.assertEqual((fields['types_result'], fields['types']), ('00000000', '5'))
        self.assertEqual((fields['modify_result'], fields['modify']), ('00000000', '1'))
        self.assertEqual([fields['enabled%d' % profile] for profile in (1, 2, 4)], ['0', '1', '0'])
        double.settings(fail={'*': firewalldouble.RPC_S_SERVER_UNAVAILABLE})
        fields = self.probe('profiles')
        self.assertEqual({fields[key] for key in ('types_result', 'modify_result', 'enabled1_result',
                                                  'enabled2_result', 'enabled4_result')},
                         {'%08x' % firewalldouble.RPC_S_SERVER_UNAVAILABLE})

    def test_texts_in_the_ui_language_and_numbers_in_the_locale(self):
        # The UI language and the number format Wine takes from LC_ALL; the
        # string table block in that language (or English).
        cases = [
            ('en_US.UTF-8', '0409', '1,234,567',
             'Network access was blocked for 1,234,567 programs: a.exe.'),
            ('de_DE.UTF-8', '0407', '1.234.567',
             'Der Netzwerkzugriff wurde für 1.234.567 Programme blockiert: a.exe.'),
            ('ja_JP.UTF-8', '0411', '1,234,567',
             '1,234,567 個のプログラムのネットワーク アクセスをブロックしました: a.exe。'),
            ('el_GR.UTF-8', '0408', '1.234.567',
             'Network access was blocked for 1.234.567 programs: a.exe.'),
        ]
        for locale, ui, number, blocked in cases:
            with self.subTest(locale):
                # Wine rewrites the prefix's regional settings when a process
                # starts in another locale than the last one; under load the
                # first such process was once seen reading the old number
                # format. One process first, then the one asked.
                self.probe_in(locale, 'texts', '1')
                fields = self.probe_in(locale, 'texts', '1234567')
                self.assertEqual(fields['ui'], ui)
                self.assertEqual(bytes.fromhex(fields['number']).decode('utf-8'), number)
                self.assertEqual(bytes.fromhex(fields['blocked']).decode('utf-8'), blocked)
        fields = self.probe_in('de_DE.UTF-8', 'texts', '1')
        self.assertEqual(bytes.fromhex(fields['blocked']).decode('utf-8'),
                         'Der Netzwerkzugriff wurde für 1 Programm blockiert: a.exe.')


if __name__ == '__main__':
    unittest.main()
