"""The firewall's own state after the companion's worker, under Wine with
the firewall double (tests/e2e/firewalldouble.py) in place of Wine's
firewall object: what the rules are once a selection is done, and that each
claim of the box ("already blocked", "was not blocked", the firewall off,
group policy) is made through the real COM edge where the firewall's state
bears it out, and not where it does not.

The worker is started directly with the command lines the companion gives
it (as in test_worker_wine.py), by drop_client.exe, which reads and closes
its box and reads its progress window. Runs the build
winetest.selected_build() names.
"""

import hashlib
import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'e2e'))
import firewalldouble  # noqa: E402
import shellwine  # noqa: E402
import winetest  # noqa: E402
from firewalldouble import name_1252, netsh_rule, rule  # noqa: E402

BUILD = winetest.selected_build()
SERVER = BUILD.program_files + '\\Vantorel\\VantorelShell.exe'
CLIENT = 'C:\\e2e-firewall\\drop_client.exe'


def name_utf8(path):
    """The name the same path gets where the code page does not hold it."""
    lower = path.lower()
    return 'Vantorel-%s-%s' % (lower.rsplit('\\', 1)[1],
                               hashlib.md5(lower.encode('utf-8')).hexdigest())


def worker(verb, paths):
    return '"%s" worker %s %s' % (SERVER, verb, ' '.join('"%s"' % path for path in paths))


def comparable(rules):
    """Rules without the store's own ids, in a stable order."""
    return sorted((tuple(sorted((key, value) for key, value in values.items() if key != 'id'))
                   for values in rules))


class FirewallStateUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        launch_exe, fake_netsh = winetest.launch_and_netsh(BUILD)
        shell_exe = os.path.join(BUILD.exe_dir, 'VantorelShell.exe')
        client = os.path.join(BUILD.client_dir, 'drop_client.exe')
        for needed in (launch_exe, fake_netsh, shell_exe, client):
            if not os.path.isfile(needed):
                raise RuntimeError('missing %s: run build.sh first' % needed)
        cls.prefix = shellwine.ShellPrefix(tempfile.mkdtemp(prefix='vantorel-firewall-'),
                                           launch_exe, BUILD)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        shellwine.hold_desktop(cls.prefix)
        cls.prefix.install_netsh(fake_netsh)
        cls.prefix.copy_in(shell_exe, SERVER)
        cls.prefix.copy_in(client, CLIENT)
        cls.double = firewalldouble.FirewallDouble(cls.prefix, BUILD)
        cls.double.install()

    def setUp(self):
        self.prefix.take_records()
        self.double.seed([])
        self.double.settings()
        self.addCleanup(self.prefix.set_netsh_sleep, None)

    def run_worker(self, verb, paths):
        """(box text, exit status, netsh records) of one worker's run."""
        run = shellwine.run_processes(self.prefix, CLIENT, [(0, worker(verb, paths))])
        workers = [pid for event, pid in run.events if event == 'start'
                   and run.images.get(pid, '').lower() == SERVER.lower()]
        self.assertEqual(len(workers), 1, 'workers that ran')
        (pid, text), = run.boxes
        self.run = run
        return text, run.statuses[workers[0]], run.records

    def assert_rules(self, rules):
        self.assertEqual(comparable(self.double.rules()), comparable(rules))

    def test_block_block_again_and_restore_leave_the_rules_netsh_makes(self):
        paths = ['C:\\Apps\\Tool.EXE', 'C:\\Program Files\\Sync Agent\\agent.exe',
                 'C:\\École\\Été.exe']
        text, status, records = self.run_worker('block', paths)
        self.assertEqual((text, status, len(records)),
                         ('Network access was blocked for 3 programs: Tool.EXE, agent.exe and '
                          'Été.exe.', 0, 3))
        self.assertEqual([record.firewall_exit for record in records], [0, 0, 0])
        # Exactly one enabled outbound block rule per program, named and
        # made as netsh makes it for Vantorel's text.
        self.assert_rules([netsh_rule(path) for path in paths])
        # Again: the firewall says they are blocked, so nothing is added.
        text, status, records = self.run_worker('block', paths)
        self.assertEqual((text, status, records),
                         ('3 programs were already blocked, so nothing was added for them: '
                          'Tool.EXE, agent.exe and Été.exe.', 0, []))
        self.assert_rules([netsh_rule(path) for path in paths])
        text, status, records = self.run_worker('unblock', paths)
        self.assertEqual((text, status, len(records)),
                         ('Network access was restored for 3 programs: Tool.EXE, agent.exe and '
                          'Été.exe.', 0, 3))
        self.assert_rules([])
        # And again: nothing left to restore, no netsh.
        text, status, records = self.run_worker('unblock', paths)
        self.assertEqual((text, status, records),
                         ('3 programs were not blocked, so there was nothing to restore: '
                          'Tool.EXE, agent.exe and Été.exe.', 0, []))

    def test_already_blocked_only_where_a_rule_blocks_the_program_fully(self):
        # One program for each kind of rule of its own name: only the full
        # one proves it blocked; for every other netsh adds the rule.
        kinds = {
            'full': {},
            'switched off': dict(enabled=False),
            'public only': dict(profiles=firewalldouble.PUBLIC),
            'some addresses': dict(remote_addresses='10.0.0.0/255.0.0.0'),
            'one port': dict(protocol=firewalldouble.TCP, remote_ports='443', local_ports='*'),
            'a service': dict(service='wuauserv'),
            'inbound': dict(direction=firewalldouble.DIR_IN),
            'allowing': dict(action=firewalldouble.ALLOW),
            'another program': dict(application='c:\\kinds\\somewhere else.exe'),
        }
        paths = {kind: 'C:\\Kinds\\%s.exe' % kind for kind in kinds}
        seeded = [rule(name_1252(paths[kind]), paths[kind].lower(), **fields)
                  for kind, fields in kinds.items()]
        self.double.seed(seeded)
        text, status, records = self.run_worker('block', list(paths.values()))
        self.assertEqual((text, status), (
            'Network access was blocked for 8 programs: switched off.exe, public only.exe, '
            'some addresses.exe, one port.exe, a service.exe, inbound.exe, allowing.exe and '
            'another program.exe. 1 program was already blocked, so nothing was added for it: '
            'full.exe.', 0))
        added = sorted(winetest.split_program(record.command_line)[1] for record in records)
        self.assertEqual(added, sorted(
            'advfirewall firewall add rule name="%s" dir=out action=block program="%s"' % (
                name_1252(path), path.lower()) for kind, path in paths.items() if kind != 'full'))
        self.assert_rules(seeded + [netsh_rule(path) for kind, path in paths.items()
                                    if kind != 'full'])

    def test_a_restore_deletes_every_vantorel_rule_of_the_program(self):
        # Own name; only a rule named under another code page; nothing (an
        # allowing rule of another maker stays); a switched-off rule of its
        # own name.
        own, other_page, none, switched_off = (
            'C:\\Restore\\own.exe', 'C:\\École\\Été.exe', 'C:\\Restore\\none.exe',
            'C:\\Restore\\off.exe')
        foreign = rule('Other maker', none.lower(), action=firewalldouble.ALLOW)
        self.double.seed([netsh_rule(own), rule(name_utf8(other_page), other_page.lower()),
                          foreign, rule(name_1252(switched_off), switched_off.lower(),
                                        enabled=False)])
        text, status, records = self.run_worker('unblock', [own, other_page, none, switched_off])
        self.assertEqual((text, status), (
            'Network access was restored for 3 programs: own.exe, Été.exe and off.exe. 1 program '
            'was not blocked, so there was nothing to restore: none.exe.', 0))
        # Each rule the walk found goes by its own name and program, outbound only.
        self.assertEqual(sorted(winetest.split_program(record.command_line)[1]
                                for record in records), sorted(
            'advfirewall firewall delete rule name="%s" dir=out program="%s"' % (name, path.lower())
            for name, path in ((name_1252(own), own), (name_utf8(other_page), other_page),
                               (name_1252(switched_off), switched_off))))
        self.assert_rules([foreign])

    def test_a_restore_finds_the_program_under_any_spelling(self):
        # Rules Vantorel.exe made for other spellings of the programs
        # restored ("/" separators, Wine's 8.3 name, "\\?\\", "..", a
        # doubled separator): each is deleted by its own name and program. A
        # rule of a name that only looks alike stays, and a program no rule
        # names was not blocked.
        files = {name: 'C:\\Spelled\\' + name for name in (
            'tool.exe', 'Long Program Name.exe', 'verbatim.exe', 'dots.exe', 'Third.exe')}
        os.makedirs(self.prefix.unix_path('C:\\Spelled'), exist_ok=True)
        for path in files.values():
            with open(self.prefix.unix_path(path), 'wb') as out:
                out.write(shellwine.minimal_image())
        short = shellwine.short_path(self.prefix, BUILD, files['Long Program Name.exe'])
        spellings = {'tool.exe': 'C:/Spelled/tool.exe', 'Long Program Name.exe': short,
                     'verbatim.exe': '\\\\?\\C:\\Spelled\\verbatim.exe',
                     'dots.exe': 'C:\\Spelled\\Old\\..\\dots.exe',
                     'Third.exe': 'C:\\Spelled\\\\Third.exe'}

        def made_for(spelling):  # the rule "Vantorel.exe block <spelling>" makes
            lower = spelling.lower()
            name = re.split(r'[\\\\/:]', lower)[-1]
            return rule('Vantorel-%s-%s' % (name, hashlib.md5(lower.encode('cp1252')).hexdigest()),
                        lower)

        spelled = [made_for(spelling) for spelling in spellings.values()]
        # Rules that only look alike, some of texts no rule of Vantorel.exe
        # holds: each of the same file name is looked at, and stays.
        longest = 'c:\\deep' + '\\abcdefg' * 4094
        longest += '\\' + 'x' * (32767 - len(longest) - 10) + '\\tool.exe'
        alike = [made_for(spelling) for spelling in (
            'C:\\Spelled\\tool.exe2', 'C:\\Spelled\\Old\\tool.exe', '%temp%\\..\\tool.exe',
            '"c:\\spelled\\tool.exe"', '\\??\\c:\\spelled\\tool.exe', longest)]
        self.double.seed(spelled + alike)
        text, status, records = self.run_worker(
            'unblock', list(files.values()) + ['C:\\Spelled\\none.exe'])
        self.assertEqual((text, status), (
            'Network access was restored for 5 programs: tool.exe, Long Program Name.exe, '
            'verbatim.exe, dots.exe and Third.exe. 1 program was not blocked, so there was '
            'nothing to restore: none.exe.', 0))
        self.assertEqual(sorted(winetest.split_program(record.command_line)[1]
                                for record in records), sorted(
            'advfirewall firewall delete rule name="%s" dir=out program="%s"' % (
                found['name'], found['application']) for found in spelled))
        self.assert_rules(alike)

    def test_a_restore_touches_only_rules_of_vantorels_form(self):
        # Rules whose names only begin as Vantorel's do, or hold what would be
        # netsh syntax on its command line, for the very program restored:
        # neither is deleted, no netsh is started for them, and the box names
        # the first, which still blocks the program.
        path = 'C:\\Apps\\agent.exe'
        others = [rule('Vantorel-Updater', path.lower()),
                  rule('Vantorel-x" name="all', path.lower()),
                  rule('Vantorel-agent.exe-%s' % ('0' * 31), path.lower())]  # a digit short
        self.double.seed(others)
        text, status, records = self.run_worker('unblock', [path])
        self.assertEqual(records, [])
        self.assert_rules(others)
        self.assertEqual(status, 1)
        self.assertNotIn('restored for', text)
        self.assertIn('agent.exe: still blocked by the rule “Vantorel-Updater”, which Vantorel did '
                      'not make', text)

    def test_another_products_rule_is_named_never_deleted(self):
        # B is blocked only by another product's rule; A by Vantorel's and
        # by another's under another spelling. Vantorel's rule goes, the
        # others stay, and neither program is called restored or not blocked.
        a, b = 'C:\\Apps\\a.exe', 'C:\\Apps\\blocked.exe'
        theirs_b = rule('MyCorp block blocked.exe', b.lower())
        theirs_a = rule('MyCorp block a.exe', 'c:/apps/A.EXE')
        switched_off = rule('MyCorp old rule', b.lower(), enabled=False)
        self.double.seed([theirs_b, netsh_rule(a), theirs_a, switched_off])
        text, status, records = self.run_worker('unblock', [a, b])
        self.assertEqual(status, 1)
        self.assertEqual(len(records), 1)
        self.assert_rules([theirs_b, theirs_a, switched_off])
        self.assertEqual(
            text, 'Could not restore network access for 2 programs:\n'
                  'a.exe: still blocked by the rule “MyCorp block a.exe”, which Vantorel did not '
                  'make and leaves as it is. Switch it off or delete it in Windows Defender '
                  'Firewall with Advanced Security (wf.msc) if the program should reach the '
                  'network.\n'
                  'blocked.exe: still blocked by the rule “MyCorp block blocked.exe”, which '
                  'Vantorel did not make and leaves as it is. Switch it off or delete it in '
                  'Windows Defender Firewall with Advanced Security (wf.msc) if the program '
                  'should reach the network.')

    def test_a_removal_deletes_the_rules_and_says_so(self):
        # The window's removal of the rules of programs that no longer
        # exist: each Vantorel rule goes as with a restore, and the box says
        # the rules were removed. One program has no rule left, one keeps
        # another product's rule, which is named and stays.
        gone, away, none, kept = ('C:\\Old\\Gone.exe', 'C:\\Old\\Away.exe', 'C:\\Old\\None.exe',
                                  'C:\\Old\\Kept.exe')
        theirs = rule('MyCorp block kept.exe', kept.lower())
        self.double.seed([netsh_rule(gone), theirs, netsh_rule(kept), netsh_rule(away)])
        self.prefix.set_netsh_sleep(700)  # long enough for Wine's progress window to come up
        text, status, records = self.run_worker('remove', [gone, away, none, kept])
        self.assertEqual(status, 1)
        self.assertEqual(len(records), 3)
        self.assert_rules([theirs])
        self.assertEqual(
            text, 'The rules of 2 programs that no longer exist were removed: Gone.exe and '
                  'Away.exe. 1 program that no longer exists had no rule left to remove: '
                  'None.exe.\n\n'
                  'Could not remove all the rules of 1 program:\n'
                  'Kept.exe: the rule “MyCorp block kept.exe”, which Vantorel did not make, still '
                  'names it and is left as it is. Delete it in Windows Defender Firewall with '
                  'Advanced Security (wf.msc) if it is no longer needed.')
        self.assertIn('Removing the rules of programs that no longer exist',
                      '\n'.join(text for _, text in self.run.progress))

    def test_one_policy_object_and_one_rules_collection_for_a_run(self):
        # Five questions before netsh and the profiles after it: one policy
        # object, one rules collection, for block and restore alike.
        paths = ['C:\\Run\\p%d.exe' % n for n in range(5)]
        record = 'C:\\firewall\\calls.txt'
        for verb in ('block', 'unblock'):
            with self.subTest(verb):
                self.addCleanup(self.double.settings)
                self.double.settings(record=record)
                try:
                    os.remove(self.prefix.unix_path(record))
                except FileNotFoundError:
                    pass
                text, status, records = self.run_worker(verb, paths)
                self.assertEqual((status, len(records)), (0, 5), text)
                calls = self.double.calls()
                self.assertEqual(calls.count('create'), 1, calls)
                self.assertEqual(calls.count('get_Rules'), 1, calls)
                self.assertEqual(calls.count('Item' if verb == 'block' else '_NewEnum'),
                                 5 if verb == 'block' else 1, calls)

    def test_a_delete_that_fails_after_the_walk_saw_the_rule_is_a_failure(self):
        # netsh's exit code 1 from a delete mostly means "no rules match";
        # not where the firewall has just shown the rule.
        path = 'C:\\Restore\\stuck.exe'
        kept = netsh_rule(path)
        self.double.seed([kept])
        exits = self.prefix.unix_path(BUILD.system32 + '\\netsh.exe.exits')
        with open(exits, 'w', encoding='ascii') as out:
            out.write('1 %s\n' % winetest.wide('\\stuck.exe').hex())
        self.addCleanup(os.remove, exits)
        text, status, records = self.run_worker('unblock', [path])
        self.assertEqual(len(records), 1)
        self.assertEqual(status, 1)
        self.assertEqual(text, 'Could not restore network access for 1 program:\nstuck.exe: netsh '
                               'could not delete the rule (exit code 1). Check that the Windows '
                               'Defender Firewall service is running, then try again.')
        self.assert_rules([kept])

    def test_without_the_walk_nothing_is_claimed_and_netsh_decides(self):
        # The firewall cannot answer (its service not running): the worker
        # claims nothing; netsh deletes what has its name and says "no rules
        # match" for the rest, which the box reports as such.
        own, other_page = 'C:\\Restore\\own.exe', 'C:\\École\\Été.exe'
        kept = rule(name_utf8(other_page), other_page.lower())
        self.double.seed([netsh_rule(own), kept])
        self.double.settings(fail={'_NewEnum': firewalldouble.RPC_S_SERVER_UNAVAILABLE})
        text, status, records = self.run_worker('unblock', [own, other_page])
        self.assertEqual(status, 1)
        self.assertEqual(sorted(record.firewall_exit for record in records), [0, 1])
        self.assertIn('Network access was restored for 1 program: own.exe.', text)
        self.assertIn('Été.exe: netsh found no rule to delete', text)
        self.assertNotIn('was not blocked', text)
        self.assert_rules([kept])

    def test_firewall_off_is_named_only_in_a_profile_in_use(self):
        path = 'C:\\Off\\tool.exe'
        cases = [
            # profiles in use, firewall on (domain, private, public), the sentence
            (firewalldouble.PUBLIC, (1, 1, 0), ' Windows Defender Firewall is turned off in the '
             'active public profile, so these rules have no effect there until it is turned on.'),
            (firewalldouble.PUBLIC, (0, 0, 1), None),
            (firewalldouble.PRIVATE | firewalldouble.DOMAIN, (1, 0, 1), 'turned off in the active '
             'private profile'),
        ]
        for profiles, enabled, sentence in cases:
            with self.subTest(profiles=profiles, enabled=enabled):
                self.double.seed([])
                self.double.settings(profiles=profiles, enabled=enabled)
                text, status, records = self.run_worker('block', [path])
                self.assertEqual(len(records), 1)
                self.assertTrue(text.startswith('Network access was blocked for 1 program: '
                                                'tool.exe.'), text)
                if sentence is None:
                    self.assertNotIn('turned off', text)
                    self.assertEqual(status, 0)
                else:
                    self.assertIn(sentence.strip(), text)

    def test_group_policy_that_ignores_local_rules_is_named_only_when_it_does(self):
        path = 'C:\\Managed\\agent.exe'
        for state, status, sentence in [
                (firewalldouble.MODIFY_STATE_GP_OVERRIDE, 4,
                 'Windows ignores these rules: group policy turns off local firewall rules in the '
                 'active public profile.'),
                (0, 0, None)]:
            with self.subTest(state=state):
                self.double.seed([])
                self.double.settings(modify_state=state)
                text, got, records = self.run_worker('block', [path])
                self.assertEqual((got, len(records)), (status, 1))
                if sentence is None:
                    self.assertEqual(text, 'Network access was blocked for 1 program: agent.exe.')
                else:
                    self.assertEqual(text, 'Network access was blocked for 1 program: '
                                     'agent.exe.\n\n' + sentence)

    def test_the_window_moves_while_a_slow_firewall_is_asked(self):
        paths = ['C:\\Slow\\tool %d.exe' % n for n in range(5)]
        self.double.seed([netsh_rule(path) for path in paths])
        self.double.settings(delay={'Item': 300})
        text, status, records = self.run_worker('block', paths)
        self.assertEqual((status, records), (0, []))
        shown = '\n'.join(text for _, text in self.run.progress)
        # Each program's question shows its count before any netsh (none runs).
        for n in range(5):
            self.assertIn('Program %d of 5' % (n + 1), shown)

    def test_the_window_counts_the_selection_while_netsh_runs_too(self):
        # Three of five already blocked: the two netsh runs are counted
        # among the five programs, not as runs of their own.
        paths = ['C:\\Counted\\tool %d.exe' % n for n in range(5)]
        self.double.seed([netsh_rule(path) for path in paths[:3]])
        self.prefix.set_netsh_sleep(700)
        text, status, records = self.run_worker('block', paths)
        self.assertEqual((status, len(records)), (0, 2))
        # The window shows while netsh runs (Wine's comes up after a moment):
        # one total, the selection's, whatever it was read at.
        texts = [text for _, text in self.run.progress]
        self.assertEqual(set(re.findall(r'Program \d+ of (\d+)', '\n'.join(texts))), {'5'}, texts)

    def test_netsh_side_by_side_loses_no_change_to_the_store(self):
        # Four netsh at a time, each taking its time, while the store holds
        # 500 rules of other programs.
        others = [rule('Other %04d' % n, 'c:\\other\\%04d.exe' % n) for n in range(500)]
        self.double.seed(others)
        self.prefix.set_netsh_sleep(100)
        paths = ['C:\\Many\\program %02d.exe' % n for n in range(24)]
        text, status, records = self.run_worker('block', paths)
        self.assertEqual((text, status, len(records)),
                         ('Network access was blocked for 24 programs: program 00.exe, '
                          'program 01.exe, program 02.exe, program 03.exe, program 04.exe, '
                          'program 05.exe, program 06.exe, program 07.exe, program 08.exe, '
                          'program 09.exe and 14 more.', 0, 24))
        self.assert_rules(others + [netsh_rule(path) for path in paths])
        text, status, records = self.run_worker('unblock', paths[::2])
        self.assertEqual((status, len(records)), (0, 12))
        self.assert_rules(others + [netsh_rule(path) for path in paths[1::2]])


if __name__ == '__main__':
    unittest.main()
