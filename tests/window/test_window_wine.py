"""VantorelShell.exe's window under Wine, started without arguments as the
Start-menu entry starts it, over the firewall double's rules
(tests/e2e/firewalldouble.py), driven and read by window_client.exe as a
user at the keyboard and a screen reader would (windowsession.py). Wine's
null display driver makes real windows without a display; keys and clicks
go through SendInput.

Runs for the build winetest.selected_build() names: its companion, its
double and the x86-64 client.
"""

import hashlib
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, '..', 'e2e'), os.path.join(HERE, '..', 'shell')]
import firewalldouble as fd  # noqa: E402
import shellwine  # noqa: E402
import winetest  # noqa: E402
from windowsession import CLIENT_FOLDER, GO_FILE, WindowSession  # noqa: E402

LVS_REPORT = 0x1
LVS_SINGLESEL = 0x4
LVS_SHOWSELALWAYS = 0x8
LVS_SHAREIMAGELISTS = 0x40
LVS_OWNERDATA = 0x1000
WS_EX_ACCEPTFILES = 0x10
WS_EX_CLIENTEDGE = 0x200
LVS_EX_LABELTIP = 0x4000
LVS_EX_INFOTIP = 0x400
LVS_EX_FULLROWSELECT = 0x20
HDF_SORTUP = 0x400
HDF_SORTDOWN = 0x200
DPI_AWARENESS_PER_MONITOR_AWARE = 2

BLOCKED = 'Blocked'
OFF = 'Rule switched off'
LIMITED_PORT = 'Limited: only TCP port 443'
LIMITED_PRIVATE = 'Limited: not in the domain and public profiles'
EVERY_PROFILE = 'Applies in the domain, private and public profiles'
MISSING = 'Program no longer exists'
UNAVAILABLE = 'Drive or share not available'
LIST_LABEL = '&Programs with a rule from Vantorel:'
BUTTONS = ['&Restore network access', '&Open file location', 'Remove rules of &missing programs',
           'Re&fresh', '&Block a program…']


def rule_name(path):
    """The name Vantorel.exe gives path's rule under code page 1252 (the MD5
    of its UTF-8 where the code page cannot hold it)."""
    lower = path.lower()
    try:
        digest = hashlib.md5(lower.encode('cp1252')).hexdigest()
    except UnicodeEncodeError:
        digest = hashlib.md5(lower.encode('utf-8')).hexdigest()
    return 'Vantorel-%s-%s' % (lower.rsplit('\\', 1)[1], digest)


def without_ids(rules):
    """The store's rules as they read, whatever their ids."""
    return [{field: value for field, value in rule.items() if field != 'id'} for rule in rules]


def count_status(count):
    return ('Vantorel has a rule for 1 program.' if count == 1
            else 'Vantorel has rules for {:,} programs.'.format(count))


class WindowUnderWine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.build = winetest.selected_build()
        launch_exe, netsh_exe = winetest.launch_and_netsh(cls.build)
        companion = os.path.join(cls.build.exe_dir, 'VantorelShell.exe')
        client = os.path.join(cls.build.client_dir, 'window_client.exe')
        for needed in (launch_exe, netsh_exe, companion, client):
            if not os.path.isfile(needed):
                raise RuntimeError('missing %s: run build.sh first' % needed)
        cls.prefix = shellwine.ShellPrefix(tempfile.mkdtemp(prefix='vantorel-window-'), launch_exe,
                                           cls.build)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        cls.prefix.install_netsh(netsh_exe)
        cls.double = fd.FirewallDouble(cls.prefix, cls.build)
        cls.double.install()
        cls.companion = cls.build.program_files + '\\Vantorel\\VantorelShell.exe'
        cls.prefix.copy_in(companion, cls.companion)
        cls.client = CLIENT_FOLDER + '\\window_client.exe'
        cls.prefix.copy_in(client, cls.client)

    def setUp(self):
        self.double.seed([])
        self.double.settings()
        self.prefix.take_records()

    def session(self):
        return WindowSession(self.prefix, self.client, self.companion)

    def program(self, path):
        """A program file at path (a minimal image), and its rule's path."""
        unix_path = self.prefix.unix_path(path)
        os.makedirs(os.path.dirname(unix_path), exist_ok=True)
        with open(unix_path, 'wb') as out:
            out.write(shellwine.minimal_image())
        return path

    def blocked(self, path, **fields):
        """The rule netsh makes for path (lower-cased, as Vantorel names it)."""
        return fd.rule(rule_name(path), path.lower(), **fields)

    def assert_window_closed_cleanly(self, seen):
        self.assertEqual(seen.exit, 0)

    # The list, as a screen reader reads it.

    def test_reads_each_kind_of_rule(self):
        kept = [self.program('C:\\Apps\\Łódź.exe'), self.program('C:\\Apps\\Off.exe'),
                self.program('C:\\Apps\\Private.exe'), self.program('C:\\Apps\\Port.exe'),
                self.program('C:\\Apps\\Twice.exe'), self.program('C:\\Apps\\Other.exe'),
                self.program('C:\\Program Files\\Example Editor\\Editor Of Texts.exe')]
        rules = [
            self.blocked(kept[0]),
            self.blocked(kept[1], enabled=False),
            self.blocked(kept[2], profiles=fd.PRIVATE),
            self.blocked(kept[3], protocol=fd.TCP, remote_ports='443'),
            self.blocked('C:\\Gone\\Missing.exe'),
            self.blocked(kept[6]),  # long names, in the rule in lower case
            self.blocked(kept[4], enabled=False),
            fd.rule(rule_name(kept[4]) + '', kept[4].lower()),  # a second rule, which blocks
            # Not Vantorel's: another product's, and rules that block nothing.
            fd.rule('Other Product - other.exe', kept[5].lower()),
            fd.rule('Vantorel-Updater', kept[5].lower()),
            self.blocked(kept[5], direction=fd.DIR_IN),
            fd.rule(rule_name('C:\\Apps\\Allowed.exe'), 'c:\\apps\\allowed.exe', action=fd.ALLOW),
        ]
        self.double.seed(rules)
        seen = (self.session().add('wait-status', count_status(7)).add('wait-icon', 0).add('read')
                .add('key', 'ctrl+a').add('key', 'ctrl+c').add('clipboard').run())
        read = seen.reads[0]
        # (A name outside the code page too, as the clipboard must hold it.)
        # In the order people sort them: "ł" among the l's. A file that is
        # there is named as it is on disk, a missing one as its rule has it.
        expected = [['Editor Of Texts.exe', 'C:\\Program Files\\Example Editor', BLOCKED],
                    ['Łódź.exe', 'C:\\Apps', BLOCKED],
                    ['missing.exe', 'c:\\gone', MISSING],
                    ['Off.exe', 'C:\\Apps', OFF],
                    ['Port.exe', 'C:\\Apps', LIMITED_PORT],
                    ['Private.exe', 'C:\\Apps', LIMITED_PRIVATE],
                    ['Twice.exe', 'C:\\Apps', BLOCKED]]
        self.assertEqual(read.rows, expected)
        # A file that is there has an icon; the missing one none.
        self.assertEqual([icon >= 0 for icon in read.icons],
                         [True, True, False, True, True, True, True])
        self.assertEqual(read.title, 'Vantorel')
        self.assertEqual(read.label, LIST_LABEL)
        self.assertTrue(read.label_visible)
        self.assertEqual(read.list_name, 'Programs with a rule from Vantorel:')
        self.assertEqual([text for text, _ in read.headers],
                         ['Program', 'Folder', 'State', 'Description'])
        # These minimal images have no version resource: no description.
        self.assertEqual(read.descriptions, [''] * 7)
        self.assertEqual([text for text, _ in read.buttons], BUTTONS)
        self.assertTrue(read.list_visible)
        self.assertFalse(read.notice_visible)
        self.assertFalse(read.warning_visible)
        self.assertEqual(read.focus, 'list')
        self.assertEqual(seen.clipboards,
                         [''.join('\t'.join(row + ['']) + '\r\n' for row in expected)])
        # The rules are only read.
        self.assertEqual(without_ids(self.double.rules()), without_ids(rules))
        self.assertEqual(self.prefix.take_records(), [])
        self.assertEqual(seen.boxes, [])
        self.assert_window_closed_cleanly(seen)

    def test_each_file_shows_its_description(self):
        # A program with a version resource shows its FileDescription, in
        # the translation of the user's UI language (English listed first,
        # German second), once it has been looked up; one without a version
        # resource, and a missing one, show none. The column sorts, and
        # Ctrl+C copies it.
        described = 'C:\\Apps\\Described.exe'
        self.prefix.copy_in(os.path.join(self.build.client_dir, 'described.exe'), described)
        plain = self.program('C:\\Apps\\plain.exe')
        self.double.seed([self.blocked(described), self.blocked(plain),
                          self.blocked('C:\\Gone\\gone.exe')])
        english = 'Vantorel test program'
        german = 'Vantorel-Testprogramm'
        seen = (self.session().add('wait-status', count_status(3)).add('answers-until-looked', 1)
                .add('read').add('key', 'ctrl+a').add('key', 'ctrl+c').add('clipboard')
                .add('click-header', 3).add('read').run())
        read, by_description = seen.reads
        self.assertEqual([row[0] for row in read.rows], ['Described.exe', 'gone.exe', 'plain.exe'])
        self.assertEqual(read.descriptions, [english, '', ''])
        self.assertEqual(read.headers[3][0], 'Description')
        self.assertEqual(seen.clipboards[0].split('\r\n')[0],
                         'Described.exe\tC:\\Apps\t%s\t%s' % (BLOCKED, english))
        self.assertEqual([row[0] for row in by_description.rows],
                         ['gone.exe', 'plain.exe', 'Described.exe'])
        self.assertEqual(by_description.headers[3][1] & (HDF_SORTUP | HDF_SORTDOWN), HDF_SORTUP)
        # The description column is as wide as it was made; the folder
        # column takes the rest.
        left, _, right, _ = read.places['list']
        self.assertLessEqual(sum(read.widths), right - left)
        self.assertGreater(read.widths[3], 100)
        seen = (self.session().add('wait-status', 'Vantorel hat Regeln für 3 Programme.')
                .add('answers-until-looked', 1).add('read').run(locale='de_DE.UTF-8'))
        self.assertEqual(seen.reads[0].descriptions, [german, '', ''])
        self.assertEqual(seen.reads[0].headers[3][0], 'Beschreibung')

    def test_answers_while_it_looks_up_the_files(self):
        # The files' icons and descriptions are looked up a few at a time,
        # the window taking its messages between them: asked again and
        # again from when the list is full, the list shows rows without
        # their description that have it later. (A window that looked them
        # all up before it answered again would show each row complete.)
        programs = ['C:\\Many\\tool%03d.exe' % n for n in range(120)]
        described = os.path.join(self.build.client_dir, 'described.exe')
        for path in programs:
            self.prefix.copy_in(described, path)
        self.double.seed([self.blocked(path) for path in programs])
        seen = (self.session().add('wait-status', count_status(120))
                .add('answers-until-looked', 120).add('read').run())
        _, _, asks, late = seen.answers[0]
        self.assertGreater(late, 0, seen.answers)
        self.assertGreaterEqual(asks, 120)
        self.assertEqual(seen.reads[0].descriptions, ['Vantorel test program'] * 120)
        self.assertTrue(all(icon >= 0 for icon in seen.reads[0].icons))
        self.assert_window_closed_cleanly(seen)

    def test_icons_come_with_the_first_one_looked_up(self):
        # Until a file's icon is found the list holds an image list of its
        # own (which keeps the icons' place); the first icon found brings
        # the system's image list, which the list draws from from then on.
        gone = self.blocked('C:\\Gone\\gone.exe')
        self.double.seed([gone])

        def a_program_appears():
            self.double.seed([gone, self.blocked(self.program('C:\\Apps\\there.exe'))])

        seen = (self.session().add('wait-status', count_status(1)).add('read').add('go')
                .add('key', 'f5').add('wait-status', count_status(2)).add('wait-icon', 1)
                .add('read').run(during=a_program_appears))
        before, after = seen.reads
        self.assertEqual([icon >= 0 for icon in before.icons], [False])
        self.assertEqual([icon >= 0 for icon in after.icons], [False, True])
        self.assertNotEqual(before.image_list, 0)
        self.assertNotEqual(after.image_list, 0)
        self.assertNotEqual(after.image_list, before.image_list)
        self.assert_window_closed_cleanly(seen)

    def test_says_where_rules_have_no_effect_and_what_else_blocks(self):
        # The firewall off in the public profile, in use: a line above the
        # list says so, and no row says "Blocked" alone. A program another
        # product's rule blocks too (under another spelling) names it.
        a, b = self.program('C:\\Apps\\a.exe'), self.program('C:\\Apps\\b.exe')
        self.double.seed([self.blocked(a), self.blocked(b),
                          fd.rule('MyCorp block b.exe', 'c:/apps/B.EXE')])
        self.double.settings(profiles=fd.PUBLIC, enabled=(1, 1, 0))
        read = self.session().add('wait-status', count_status(2)).add('read').run().reads[0]
        off = 'Blocked, but the firewall is off'
        self.assertEqual(read.rows, [
            ['a.exe', 'C:\\Apps', off],
            ['b.exe', 'C:\\Apps', off + '; also blocked by the rule “MyCorp block b.exe”, which '
                                         'Vantorel did not make']])
        self.assertTrue(read.warning_visible)
        self.assertEqual(read.warning, 'Windows Defender Firewall is turned off in the active '
                                       'public profile, so these rules have no effect there until '
                                       'it is turned on.')
        # The line stands between the label and the list, and takes room.
        warning, listed, label = read.places['warning'], read.places['list'], read.places['label']
        self.assertLess(label[3], warning[1] + 1)
        self.assertGreater(warning[3], warning[1])
        self.assertLessEqual(warning[3], listed[1])
        # Group policy that ignores local rules, the firewall on.
        self.double.settings(profiles=fd.PUBLIC, modify_state=fd.MODIFY_STATE_GP_OVERRIDE)
        read = self.session().add('wait-status', count_status(2)).add('read').run().reads[0]
        self.assertEqual(read.rows[0][2], 'Blocked, but group policy ignores local rules')
        self.assertTrue(read.warning.startswith('Windows ignores these rules: group policy'),
                        read.warning)

    def test_columns_take_the_width_and_esc_closes(self):
        # The folder column takes what the other two leave, also after the
        # window grows, so no horizontal scroll bar; names sort as people
        # sort them (letters with accents among their own, numbers by value).
        names = ['zoom.exe', 'übersetzer.exe', 'tool.exe', 'app10.exe', 'app2.exe']
        self.double.seed([self.blocked(self.program('C:\\Apps\\' + name)) for name in names])
        seen = (self.session().add('wait-status', count_status(5)).add('size', '800x480')
                .add('read').add('size', '1020x640').add('read').add('key', 'escape')
                .add('wait-exit').run())
        before, after = seen.reads
        self.assertEqual([row[0] for row in before.rows],
                         ['app2.exe', 'app10.exe', 'tool.exe', 'übersetzer.exe', 'zoom.exe'])
        for read in (before, after):
            left, _, right, _ = read.places['list']
            # The list's client area: its width less its sunken edge.
            self.assertLessEqual(sum(read.widths), right - left)
            self.assertGreater(sum(read.widths), right - left - 12)
        self.assertEqual([after.widths[n] for n in (0, 2, 3)], [before.widths[n] for n in (0, 2, 3)])
        grown = ((after.places['list'][2] - after.places['list'][0]) -
                 (before.places['list'][2] - before.places['list'][0]))
        self.assertGreater(grown, 200)
        self.assertEqual(after.widths[1] - before.widths[1], grown)
        self.assertEqual(seen.exit, 0)

    def test_reads_again_when_the_rules_change_elsewhere(self):
        # Vantorel.exe blocks a program while the window is open: the
        # window is told by the rules' key (which the double's store
        # touches as the firewall service does) and lists it by itself,
        # keeping the selected row selected.
        a, c = self.program('C:\\Apps\\a.exe'), self.program('C:\\Apps\\c.exe')
        self.double.seed([self.blocked(a), self.blocked(c)])
        tool = self.build.program_files + '\\Vantorel\\Vantorel.exe'
        self.prefix.copy_in(os.path.join(self.build.exe_dir, 'Vantorel.exe'), tool)
        b = self.program('C:\\Apps\\b.exe')
        seen = (self.session().add('wait-status', count_status(2)).add('key', 'end')
                .add('run', '"%s" block "%s"' % (tool, b)).add('wait-status', count_status(3))
                .add('read').run())
        read = seen.reads[0]
        self.assertEqual([row[0] for row in read.rows], ['a.exe', 'b.exe', 'c.exe'])
        self.assertEqual((read.selected, read.focused), ([2], [2]))  # c.exe still
        self.assertEqual(seen.ran[0][1], 0)

    def test_the_filter_narrows_the_rows(self):
        # Shift+Tab from the list goes to the filter box; what is typed there
        # narrows the rows to the paths that hold it; Delete there is the
        # box's own key, not a restore.
        self.double.seed([self.blocked(self.program(path)) for path in (
            'C:\\Apps\\alpha.exe', 'C:\\Tools\\beta.exe', 'C:\\Games\\gamma.exe')])
        seen = (self.session().add('wait-status', count_status(3)).add('key', 'shift+tab')
                .add('type', 'TOOL').add('read').add('key', 'home').add('key', 'delete')
                .add('read').run())
        typed, deleted = seen.reads
        self.assertEqual(typed.focus, 'filter')
        self.assertEqual([row[0] for row in typed.rows], ['beta.exe'])
        self.assertEqual([row[0] for row in deleted.rows], ['beta.exe'])  # "OOL" holds no path
        self.assertEqual(seen.questions, [])
        self.assertEqual(len(self.double.rules()), 3)

    def test_what_the_list_is(self):
        self.double.seed([self.blocked(self.program('C:\\Apps\\a.exe'))])
        read = self.session().add('wait-status', count_status(1)).add('read').run().reads[0]
        # A report view in virtual mode, several rows selectable, the
        # selection shown without the focus, whole rows selected.
        self.assertEqual(read.style & (LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS),
                         LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS)
        self.assertFalse(read.style & LVS_SINGLESEL)
        # The system's image list is shared, never the list's to destroy; cut-off
        # names and rows have tips; the window takes files dropped onto it.
        self.assertTrue(read.style & LVS_SHAREIMAGELISTS)
        self.assertEqual(read.extended_style & (LVS_EX_LABELTIP | LVS_EX_INFOTIP),
                         LVS_EX_LABELTIP | LVS_EX_INFOTIP)
        self.assertTrue(read.window_extended_style & WS_EX_ACCEPTFILES)
        self.assertTrue(read.extended_style & LVS_EX_FULLROWSELECT)
        self.assertEqual(read.awareness, DPI_AWARENESS_PER_MONITOR_AWARE)
        # Sorted by program name to begin with.
        self.assertEqual([fmt & (HDF_SORTUP | HDF_SORTDOWN) for _, fmt in read.headers],
                         [HDF_SORTUP, 0, 0, 0])

    def test_a_thousand_rules_among_others(self):
        rules = []
        for n in range(1000):
            rules.append(self.blocked('C:\\Tools\\Set %d\\tool%04d.exe' % (n % 7, n)))
            rules.append(fd.rule('Core Networking %d' % n, 'c:\\windows\\system32\\svc%d.exe' % n))
        self.double.seed(rules)
        # End scrolls to the last row; "Remove rules of missing programs"
        # (Alt+M) asks about all of them (answered No here).
        seen = (self.session().add('wait-status', count_status(1000)).add('read')
                .add('key', 'ctrl+a').add('key', 'ctrl+c').add('clipboard')
                .add('key', 'end').add('read').add('key', 'alt+m').add('sleep', 500).run())
        first, at_end = seen.reads
        rows = first.rows
        self.assertEqual(len(rows), 1000)
        self.assertEqual([row[0] for row in rows], ['tool%04d.exe' % n for n in range(1000)])
        self.assertEqual(rows[8], ['tool0008.exe', 'c:\\tools\\set 1', MISSING])
        self.assertEqual(seen.clipboards[0].count('\r\n'), 1000)
        self.assertEqual(first.selected, [])
        self.assertEqual(at_end.focused, [999])
        self.assertIn(999, at_end.shown)
        self.assertNotIn(0, at_end.shown)
        self.assertEqual(seen.questions,
                         ['Remove the rules of 1,000 programs that no longer exist?'])

    # What the user does with it.

    def test_restoring_two_rows(self):
        paths = [self.program('C:\\Apps\\Alpha.exe'), self.program('C:\\Apps\\Beta.exe'),
                 self.program('C:\\Apps\\Gamma.exe')]
        kept = self.blocked(paths[1])
        self.double.seed([self.blocked(paths[0]), kept, self.blocked(paths[2])])
        # Alpha and Gamma: Home selects the first row, Ctrl+Down moves the
        # focus alone, Ctrl+Space adds the row; Delete restores.
        seen = (self.session().add('wait-status', count_status(3))
                .add('key', 'home').add('key', 'ctrl+down').add('key', 'ctrl+down')
                .add('key', 'ctrl+space').add('read').add('answer', 'yes').add('key', 'delete')
                .add('wait-status', count_status(1)).add('read').run())
        self.assertEqual(seen.reads[0].selected, [0, 2])
        self.assertEqual(seen.questions, ['Restore network access for 2 programs?'])
        # The question is the window's own, No its default.
        self.assertEqual(seen.box_looks[0][1:], ('window', 'yes+no', 'no', True))
        self.assertEqual(without_ids(self.double.rules()), without_ids([kept]))
        self.assertEqual(seen.reads[1].rows, [['Beta.exe', 'C:\\Apps', BLOCKED]])
        records = self.prefix.take_records()
        self.assertEqual(sorted(winetest.split_program(record.command_line)[1] for record in records),
                         sorted('advfirewall firewall delete rule name="%s" dir=out program="%s"'
                                % (rule_name(path), path.lower()) for path in (paths[0], paths[2])))
        # One worker, started by the window as Explorer's restore starts it
        # (a 64-bit client cannot read a 32-bit process's command line).
        window_pid = seen.processes[0][0]
        workers = [command for pid, image, command in seen.processes
                   if image == self.companion and pid != window_pid]
        self.assertEqual(len(workers), 1)
        if self.build.name != 'i686-wow64':
            # Last, the companion's event, which the worker sets once it
            # has its ticket (a 20-digit id the clock picks).
            self.assertRegex(workers[0], '^' + re.escape(
                '"%s" worker unblock "c:\\apps\\alpha.exe" "c:\\apps\\gamma.exe" "queued|'
                % self.companion) + '[0-9]{19}"$')
        self.assertEqual(len(seen.boxes), 1)
        self.assertEqual(seen.boxes[0][1],
                         'Network access was restored for 2 programs: alpha.exe and gamma.exe.')
        self.assert_window_closed_cleanly(seen)

    def test_properties_name_the_rules_and_their_limits(self):
        # A limited rule says in its row what limits it. Properties (Alt+Enter,
        # or the menu's entry by its access key) shows the selected row's
        # rules in a box the window owns, with OK (the default) and the
        # information icon; with two rows selected Alt+Enter shows nothing.
        port, private = self.program('C:\\Apps\\Port.exe'), self.program('C:\\Apps\\Private.exe')
        port_rule = self.blocked(port, protocol=fd.TCP, remote_ports='443',
                                 remote_addresses='10.0.0.0/8')
        private_rule = self.blocked(private, profiles=fd.PRIVATE)
        off_rule = self.blocked(private, enabled=False)
        self.double.seed([port_rule, private_rule, off_rule,
                          fd.rule('MyCorp block port.exe', 'C:\\Apps\\PORT.EXE')])
        seen = (self.session().add('wait-status', count_status(2)).add('read')
                .add('key', 'home').add('key', 'alt+enter').add('wait-box')
                .add('key', 'down').add('key', 'apps').add('key', 'i').add('wait-box')
                .add('key', 'ctrl+a').add('key', 'alt+enter').add('sleep', 500).add('read').run())
        other = ('also blocked by the rule “MyCorp block port.exe”, which Vantorel did not make')
        self.assertEqual(seen.reads[0].rows, [
            ['Port.exe', 'C:\\Apps', 'Limited: only TCP port 443, only some remote addresses; '
                                     + other],
            ['Private.exe', 'C:\\Apps', LIMITED_PRIVATE]])
        self.assertEqual([text for _, text in seen.boxes], [
            '\n'.join(['C:\\Apps\\Port.exe', '',
                       'Rule: ' + port_rule['name'],
                       'Limited: only TCP port 443, only some remote addresses',
                       EVERY_PROFILE, 'Protocol: TCP', 'Remote ports: 443',
                       'Remote addresses: 10.0.0.0/8', '',
                       'A' + other[1:] + '.']),
            '\n'.join(['C:\\Apps\\Private.exe', '',
                       'Rule: ' + private_rule['name'], LIMITED_PRIVATE,
                       'Applies in the private profile', '',
                       'Rule: ' + off_rule['name'], OFF, EVERY_PROFILE]),
        ])
        self.assertEqual([look[1:] for look in seen.box_looks],
                         [('window', 'ok', 'ok', True)] * 2)
        self.assertEqual(seen.reads[1].selected, [0, 1])
        self.assertEqual(seen.questions, [])
        # The rules are only read.
        self.assertEqual(len(self.double.rules()), 4)
        self.assert_window_closed_cleanly(seen)

    def test_block_fully_from_the_menu(self):
        # A rule of Vantorel's limited to TCP port 443: the menu key, then
        # "Block fully" by its access key; the worker adds Vantorel's full
        # rule beside it, and the row then says "Blocked". The menu also
        # copies the path.
        path = self.program('C:\\Apps\\Port.exe')
        limited = self.blocked(path, protocol=fd.TCP, remote_ports='443')
        self.double.seed([limited])
        seen = (self.session().add('wait-status', count_status(1)).add('key', 'home')
                .add('key', 'apps').add('key', 'b').add('wait-status', count_status(1))
                .add('sleep', 300).add('read').add('key', 'apps').add('key', 'p')
                .add('clipboard').run())
        self.assertEqual(seen.reads[0].rows, [['Port.exe', 'C:\\Apps', BLOCKED]])
        self.assertEqual(without_ids(self.double.rules()),
                         without_ids([limited, self.blocked(path)]))
        self.assertEqual(len(seen.boxes), 1)
        self.assertEqual(seen.clipboards, ['C:\\Apps\\Port.exe\r\n'])
        self.assert_window_closed_cleanly(seen)

    def test_block_from_the_window(self):
        # With nothing blocked: "Block a program…" (Alt+B) opens the file
        # dialog; the program chosen there is blocked by one worker, as
        # from Explorer. Then a folder dropped onto the window: its programs
        # are blocked as by the folder's entry. The list shows each by
        # itself (the rules' key changed).
        chosen = self.program('C:\\Picked\\one.exe')
        folder_programs = [self.program('C:\\Dropped\\two.exe'),
                           self.program('C:\\Dropped\\Sub\\three.exe')]
        seen = (self.session().add('wait-notice').add('key', 'alt+b')
                .add('choose', ('Block a program', chosen)).add('wait-status', count_status(1))
                .add('drop', 'C:\\Dropped').add('wait-status', count_status(3)).add('read').run())
        self.assertEqual([row[0] for row in seen.reads[0].rows],
                         ['one.exe', 'three.exe', 'two.exe'])
        # The folder's two netsh runs go at once: their rules come in either
        # order.
        by_name = lambda rules: sorted(without_ids(rules), key=lambda rule: rule['name'])
        self.assertEqual(by_name(self.double.rules()),
                         by_name([self.blocked(path) for path in [chosen] + folder_programs]))
        self.assertEqual([text for _, text in seen.boxes][0],
                         'Network access was blocked for 1 program: one.exe.')
        self.assertEqual(len(seen.boxes), 2)
        self.assert_window_closed_cleanly(seen)

    def test_removing_the_rules_of_missing_programs(self):
        kept = self.blocked(self.program('C:\\Apps\\Here.exe'))
        self.double.seed([self.blocked('C:\\Old\\Gone.exe'), kept,
                          self.blocked('C:\\Removed\\Away.exe', enabled=False)])
        # Tab from the list skips the Restore and Open buttons while nothing
        # is selected; Space presses "Remove rules of missing programs",
        # which asks first: No changes nothing, Yes removes.
        seen = (self.session().add('wait-status', count_status(3)).add('key', 'tab').add('read')
                .add('key', 'space').add('sleep', 500).add('read').add('answer', 'yes').add('key', 'space')
                .add('wait-status', count_status(1)).add('read').run())
        first, answered, after = seen.reads
        self.assertEqual(first.focus, 'button2')
        self.assertEqual(answered.focus, 'button2', answered)
        self.assertEqual([enabled for _, enabled in first.buttons], [False, False, True, True, True])
        self.assertEqual(first.rows, [['away.exe', 'c:\\removed', MISSING],
                                      ['gone.exe', 'c:\\old', MISSING],
                                      ['Here.exe', 'C:\\Apps', BLOCKED]])
        self.assertEqual(seen.questions,
                         ['Remove the rules of 2 programs that no longer exist?'] * 2)
        self.assertEqual(without_ids(self.double.rules()), without_ids([kept]))
        self.assertEqual(after.rows, [['Here.exe', 'C:\\Apps', BLOCKED]])
        self.assertEqual([text for _, text in seen.boxes],
                         ['The rules of 2 programs that no longer exist were removed: away.exe '
                          'and gone.exe.'])
        self.assert_window_closed_cleanly(seen)

    def test_gone_only_where_windows_says_so_for_certain(self):
        # Present files under other spellings (Wine's 8.3 name, a trailing
        # dot, "/" separators, "\\?\\", "..") are there; a drive letter no
        # volume has cannot be checked; only a file its volume says is not
        # there is missing, and only its rule goes with "Remove rules of
        # missing programs".
        long_path = self.program('C:\\Spelled\\Long Program Name.exe')
        short = shellwine.short_path(self.prefix, self.build, long_path)
        for name in ('Third.exe', 'Slashed.exe', 'Verbatim.exe', 'Dots.exe'):
            self.program('C:\\Spelled\\' + name)
        programs = [short, 'C:\\Spelled\\Third.exe.', 'C:/Spelled/Slashed.exe',
                    '\\\\?\\C:\\Spelled\\Verbatim.exe', 'C:\\Spelled\\Old\\..\\Dots.exe']
        absent = 'Q:\\Stick\\Portable.exe'
        gone = 'C:\\Spelled\\Gone.exe'
        self.assertFalse(os.path.lexists(os.path.join(self.prefix.path, 'dosdevices', 'q:')))

        def named(path):
            name = re.split(r'[\\/]', path.lower())[-1]
            return fd.rule('Vantorel-%s-%s' % (name, hashlib.md5(path.lower().encode()).hexdigest()),
                           path.lower())

        # The long spelling's rule too: one program, one row (the first met's).
        self.double.seed([named(path) for path in programs + [long_path, absent, gone]])
        seen = (self.session().add('wait-status', count_status(7)).add('read')
                .add('key', 'alt+m').add('sleep', 500).run())
        listed, = seen.reads

        def folder_and_name(path):  # as the window splits a path
            folder, name = re.match(r'^(.*)[\\\\/]([^\\\\/]*)$', path.lower()).groups()
            return name, folder

        states = {tuple(row[:2]): row[2] for row in listed.rows}
        # The files there by their names on disk; the others as their rules have them.
        expected = {(name, 'C:\\Spelled'): BLOCKED for name in (
            'Long Program Name.exe', 'Third.exe', 'Slashed.exe', 'Verbatim.exe', 'Dots.exe')}
        expected[folder_and_name(absent)] = UNAVAILABLE
        expected[folder_and_name(gone)] = MISSING
        self.assertEqual(len(listed.rows), 7)
        self.assertEqual(sorted(states), sorted(expected))
        self.assertEqual(states, expected)
        self.assertEqual(seen.questions,
                         ['Remove the rule of 1 program that no longer exists?'])
        self.assert_window_closed_cleanly(seen)

    def test_any_program_text_in_the_store_makes_a_row(self):
        # Programs no rule of Vantorel.exe holds, as a store may: each has a
        # row that shows its text and its rule's state, none but the full
        # path is looked at as a file, and the window ends cleanly.
        longest = 'c:\\deep' + '\\abcdefg' * 4094
        longest += 'x' * (32767 - len(longest) - 4) + '.exe'
        self.assertEqual(len(longest), 32767)
        programs = ['"c:\\apps\\quoted.exe"', 'c:\\apps\\tab\there.exe',
                    '%programfiles%\\app\\env.exe', 'relative\\app.exe',
                    '\\??\\c:\\apps\\nt.exe', '\\\\.\\pipe\\device.exe', 'c:app.exe']
        self.double.seed([fd.rule('Vantorel-odd%d.exe-%s' % (n, hashlib.md5(path.encode()).hexdigest()),
                                  path) for n, path in enumerate(programs + [longest])])
        seen = (self.session().add('wait-status', count_status(len(programs) + 1)).add('read')
                .run())
        read = seen.reads[0]
        self.assertEqual(len(read.rows), len(programs) + 1)
        states = {}
        for name, folder, state in read.rows:
            states.setdefault(state, []).append(name)
        # The longest path with its "\\\\?\\" is longer than any path Windows
        # takes: whether it exists cannot be told.
        self.assertEqual(states.get(UNAVAILABLE), [longest.rsplit('\\', 1)[1]])
        self.assertEqual(sorted(states[BLOCKED]), sorted(
            re.split(r'[\\\\/]', path)[-1] for path in programs))
        self.assertEqual(seen.boxes, [])
        self.assert_window_closed_cleanly(seen)

    def test_keyboard(self):
        paths = [self.program('C:\\Apps\\Gamma.exe'), self.program('C:\\Apps\\alpha.exe'),
                 self.program('C:\\Apps\\Beta.exe'), self.program('C:\\Tools\\Galaxy.exe')]
        self.double.seed([self.blocked(path) for path in paths[:3]])
        added = [self.blocked(path) for path in paths]

        def add_a_rule():
            self.double.seed(added)

        session = (self.session().add('wait-status', count_status(3))
                   .add('key', 'down').add('key', 'down').add('key', 'shift+down').add('read')
                   .add('key', 'tab').add('read').add('key', 'tab').add('key', 'tab')
                   .add('key', 'tab').add('read').add('key', 'tab').add('key', 'tab')
                   .add('key', 'tab').add('read').add('key', 'shift+tab').add('read')
                   .add('key', 'delete').add('key', 'alt+p').add('read')
                   .add('key', 'ctrl+a').add('read').add('key', 'ctrl+c').add('clipboard')
                   .add('go').add('key', 'f5').add('wait-status', count_status(4))
                   .add('key', 'home').add('type', 'ga').add('read')
                   .add('key', 'enter').add('sleep', 1000))
        seen = session.run(during=add_a_rule)
        (extended, on_restore, on_refresh, back_in_list, back_on_refresh, by_access_key, all_rows,
         found) = seen.reads
        # Down selects the first row, then the next; Shift+Down adds a row.
        self.assertEqual(extended.selected, [1, 2])
        self.assertEqual(extended.focused, [2])
        # Tab visits the buttons in order, the filter box, then the list;
        # Shift+Tab goes back.
        self.assertEqual([read.focus for read in (on_restore, on_refresh, back_in_list,
                                                  back_on_refresh)],
                         ['button0', 'button3', 'list', 'filter'])
        # Delete on a button restores nothing; Alt+P is the list's access key.
        self.assertEqual(by_access_key.focus, 'list')
        self.assertEqual(by_access_key.selected, [1, 2])
        self.assertEqual(all_rows.selected, [0, 1, 2])
        self.assertEqual(seen.clipboards, [
            'alpha.exe\tC:\\Apps\tBlocked\t\r\nBeta.exe\tC:\\Apps\tBlocked\t\r\n'
            'Gamma.exe\tC:\\Apps\tBlocked\t\r\n'])
        # F5 read the rules again; typing finds a row by its first letters.
        self.assertEqual([row[0] for row in found.rows],
                         ['alpha.exe', 'Beta.exe', 'Galaxy.exe', 'Gamma.exe'])
        self.assertEqual(found.focused, [2])
        self.assertEqual(found.selected, [2])
        # Enter shows the focused program in Explorer (Wine's opens its
        # folder); no worker was started.
        explorers = [command for _, image, command in seen.processes
                     if image.lower().endswith('\\explorer.exe')]
        self.assertTrue(any('"c:\\tools"' in command.lower() for command in explorers))
        self.assertFalse(any('apps' in command.lower() for command in explorers))
        self.assertEqual(self.prefix.take_records(), [])
        self.assertEqual(seen.boxes, [])
        self.assert_window_closed_cleanly(seen)

    def test_typing_finds_the_next_row_by_its_first_letters(self):
        self.double.seed([self.blocked(self.program(path)) for path in (
            'C:\\Apps\\Gamma.exe', 'C:\\Apps\\alpha.exe', 'C:\\Tools\\Galaxy.exe')])
        # After a pause the same letter again goes on from the focused row,
        # and round to the top.
        seen = (self.session().add('wait-status', count_status(3)).add('key', 'home')
                .add('type', 'ga').add('read').add('sleep', 1500).add('type', 'g').add('read')
                .add('sleep', 1500).add('type', 'g').add('read').run())
        self.assertEqual([row[0] for row in seen.reads[0].rows],
                         ['Alpha.exe', 'Galaxy.exe', 'Gamma.exe'])
        self.assertEqual([read.focused for read in seen.reads], [[1], [2], [1]])
        self.assertEqual([read.selected for read in seen.reads], [[1], [2], [1]])

    def test_the_focus_leaves_a_button_switched_off(self):
        self.double.seed([self.blocked(self.program('C:\\Apps\\Alpha.exe'))])
        # Restore has the focus when F5 empties the list and switches it
        # off: the focus goes back to the list, where the keys still work.
        seen = (self.session().add('wait-status', count_status(1)).add('key', 'down')
                .add('key', 'tab').add('read').add('key', 'f5').add('wait-status', count_status(1))
                .add('read').run())
        on_restore, after = seen.reads
        self.assertEqual(on_restore.focus, 'button0')
        self.assertEqual(after.focus, 'list')
        self.assertEqual([enabled for _, enabled in after.buttons], [False, False, True, True, True])
        self.assert_window_closed_cleanly(seen)

    def test_sorting_by_the_headers(self):
        self.double.seed([self.blocked(self.program('C:\\B\\one.exe')),
                          self.blocked(self.program('C:\\A\\two.exe'), enabled=False),
                          self.blocked('C:\\C\\three.exe')])
        # Clicks apart, as two clicks and not a double click.
        seen = (self.session().add('wait-status', count_status(3)).add('key', 'end')
                .add('click-header', 1).add('read').add('sleep', 1000).add('click-header', 1)
                .add('read').add('sleep', 1000).add('click-header', 2).add('read')
                .add('key', 'ctrl+c').add('clipboard').run())
        by_folder, by_folder_down, by_state = seen.reads
        marks = lambda read: [fmt & (HDF_SORTUP | HDF_SORTDOWN) for _, fmt in read.headers]
        self.assertEqual([row[0] for row in by_folder.rows], ['two.exe', 'one.exe', 'three.exe'])
        self.assertEqual(marks(by_folder), [0, HDF_SORTUP, 0, 0])
        self.assertEqual([row[0] for row in by_folder_down.rows],
                         ['three.exe', 'one.exe', 'two.exe'])
        self.assertEqual(marks(by_folder_down), [0, HDF_SORTDOWN, 0, 0])
        self.assertEqual([row[0] for row in by_state.rows], ['one.exe', 'two.exe', 'three.exe'])
        self.assertEqual(marks(by_state), [0, 0, HDF_SORTUP, 0])
        # The selected row (two.exe, the last by name) stays selected.
        self.assertEqual([read.selected for read in seen.reads], [[0], [2], [1]])
        self.assertEqual(seen.clipboards, ['two.exe\tC:\\A\t%s\t\r\n' % OFF])

    def test_the_list_area_says_the_firewall_cannot_answer_with_retry(self):
        program = self.program('C:\\Apps\\a.exe')
        self.double.seed([self.blocked(program)])
        self.double.settings(fail={'*': fd.RPC_S_SERVER_UNAVAILABLE})

        def service_back():
            self.double.settings()

        # Enter on Retry while the firewall still cannot answer: the same
        # again. Then, once it answers, Enter brings the rows.
        seen = (self.session().add('wait-notice').add('read').add('key', 'enter').add('sleep', 500)
                .add('wait-notice').add('read').add('go').add('key', 'enter')
                .add('wait-status', count_status(1)).add('read').run(during=service_back))
        failed, again, back = seen.reads
        text = ('The Windows Firewall could not be read (error 0x800706BA), so the programs '
                'Vantorel blocks cannot be listed. Check that the Windows Defender Firewall '
                'service is running, then press F5.')
        for read in (failed, again):
            self.assertFalse(read.list_visible)
            self.assertTrue(read.notice_visible)
            self.assertEqual(read.notice, text)
            self.assertEqual(read.status, '')
            # In the list's area, with the list's edge, not on the window's
            # bare background.
            self.assertEqual(read.places['notice'], read.places['list'])
            self.assertTrue(read.notice_extended_style & WS_EX_CLIENTEDGE)
            # Retry under the text, in the middle of that area, has the focus.
            self.assertTrue(read.retry_visible)
            self.assertEqual(read.retry, 'Re&try')
            self.assertTrue(read.retry_enabled)
            self.assertEqual(read.focus, 'retry')
            left, top, right, bottom = read.places['notice']
            r_left, r_top, r_right, r_bottom = read.places['retry']
            self.assertTrue(left < r_left < r_right < right and top < r_top < r_bottom < bottom,
                            read.places)
            self.assertLessEqual(abs((left + right) - (r_left + r_right)), 2, read.places)
            # Below at least a line of text.
            self.assertGreater(r_top - top, read.places['label'][3] - read.places['label'][1])
            # Only "Block a program…" and Refresh can act.
            self.assertEqual([enabled for _, enabled in read.buttons],
                             [False, False, False, True, True])
        self.assertTrue(back.list_visible)
        self.assertFalse(back.notice_visible)
        self.assertFalse(back.retry_visible)
        self.assertEqual(back.focus, 'list')
        self.assertEqual(back.rows, [['a.exe', 'C:\\Apps', BLOCKED]])
        self.assert_window_closed_cleanly(seen)

    def test_one_line_when_vantorel_blocks_nothing(self):
        self.double.seed([fd.rule('Other Product - app.exe', 'c:\\apps\\app.exe')])
        read = self.session().add('wait-notice').add('read').run().reads[0]
        self.assertFalse(read.list_visible)
        self.assertEqual(read.places['notice'], read.places['list'])
        self.assertTrue(read.notice_extended_style & WS_EX_CLIENTEDGE)
        self.assertFalse(read.retry_visible)  # reading again would find nothing more
        # Wine reports Windows 10: Explorer's entry is in its first menu.
        self.assertEqual(read.notice, 'Vantorel blocks no program.\nTo block one, choose “Block a '
                                      'program…”, drop it onto this window, or right-click it in '
                                      'Explorer and choose “Block network access”.')

    def test_texts_in_german_and_japanese(self):
        self.double.seed([self.blocked(self.program('C:\\Apps\\a.exe')),
                          self.blocked('C:\\Apps\\gone.exe', enabled=False),
                          self.blocked(self.program('C:\\Apps\\b.exe'), profiles=fd.PUBLIC)])
        cases = [
            ('de_DE.UTF-8', 'Vantorel hat Regeln für 3 Programme.',
             '&Programme mit einer Regel von Vantorel:',
             ['Programm', 'Ordner', 'Status', 'Beschreibung'],
             ['Netzwerkzugriff &wiederherstellen', '&Dateipfad öffnen',
              'Regeln &fehlender Programme entfernen', '&Aktualisieren', 'Programm &blockieren…'],
             ['Blockiert', 'Eingeschränkt: nicht in den Domänen- und privaten Profilen',
              'Programm existiert nicht mehr'],
             ['Regel: ' + rule_name('C:\\Apps\\b.exe'),
              'Eingeschränkt: nicht in den Domänen- und privaten Profilen',
              'Gilt im öffentlichen Profil'], 'e'),
            ('ja_JP.UTF-8', 'Vantorel のルールがあるプログラム: 3 個',
             'Vantorel のルールがあるプログラム(&P):', ['プログラム', 'フォルダー', '状態', '説明'],
             ['ネットワーク アクセスを復元(&R)', 'ファイルの場所を開く(&O)',
              '存在しないプログラムのルールを削除(&M)', '最新の情報に更新(&F)',
              'プログラムをブロック(&B)…'],
             ['ブロック済み', '制限付き: ドメイン プロファイルとプライベート プロファイルを除く',
              'プログラムが存在しません'],
             ['ルール: ' + rule_name('C:\\Apps\\b.exe'),
              '制限付き: ドメイン プロファイルとプライベート プロファイルを除く',
              '適用先: パブリック プロファイル'], 'i'),
        ]
        for locale, status, label, headers, buttons, states, properties, key in cases:
            with self.subTest(locale=locale):
                # b.exe's Properties (the second row), by its menu entry's
                # access key.
                seen = (self.session().add('wait-status', status).add('read')
                        .add('key', 'home').add('key', 'down').add('key', 'apps').add('key', key)
                        .add('wait-box').run(locale=locale))
                read = seen.reads[0]
                self.assertEqual(read.title, 'Vantorel')
                self.assertEqual(read.label, label)
                self.assertEqual([text for text, _ in read.headers], headers)
                self.assertEqual([text for text, _ in read.buttons], buttons)
                self.assertEqual([row[2] for row in read.rows], states)
                self.assertEqual([text for _, text in seen.boxes],
                                 ['\n'.join(['C:\\Apps\\b.exe', ''] + properties)])

    def test_scaling_to_a_monitor_of_another_scale(self):
        self.double.seed([self.blocked(self.program('C:\\Apps\\a.exe'))])
        seen = (self.session().add('wait-status', count_status(1)).add('read').add('dpi', 192)
                .add('read').run())
        normal, doubled = seen.reads
        self.assertEqual(normal.awareness, DPI_AWARENESS_PER_MONITOR_AWARE)
        # The columns and the margins twice as wide (the folder column then
        # takes what the others leave), the buttons taller.
        self.assertEqual([doubled.widths[0], doubled.widths[2]],
                         [2 * normal.widths[0], 2 * normal.widths[2]])
        left, _, right, _ = normal.places['list']
        self.assertLessEqual(sum(normal.widths), right - left)
        self.assertEqual(doubled.places['list'][0], 2 * normal.places['list'][0])
        for button in ('button0', 'button1', 'button2', 'button3', 'button4'):
            normal_place, doubled_place = normal.places[button], doubled.places[button]
            self.assertGreater(doubled_place[3] - doubled_place[1],
                               1.5 * (normal_place[3] - normal_place[1]))
            self.assertGreater(doubled_place[2] - doubled_place[0],
                               1.5 * (normal_place[2] - normal_place[0]))
        for read in (normal, doubled):
            self.assert_laid_out(read)

    def assert_laid_out(self, read):
        """Every control inside the client area, none over another (the
        notice shares the list's place), the buttons in a row under the
        status line, the status line under the list."""
        _, _, width, height = read.places['client']
        names = ['label', 'list', 'status', 'button0', 'button1', 'button2', 'button3', 'button4']
        for name in names + ['notice']:
            left, top, right, bottom = read.places[name]
            self.assertTrue(0 <= left < right <= width and 0 <= top < bottom <= height,
                            (name, read.places[name], width, height))
        for n, first in enumerate(names):
            for second in names[n + 1:]:
                a, b = read.places[first], read.places[second]
                overlap = a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]
                self.assertFalse(overlap, (first, a, second, b))
        self.assertLessEqual(read.places['label'][3], read.places['list'][1])
        self.assertLessEqual(read.places['list'][3], read.places['status'][1])
        self.assertLessEqual(read.places['status'][3], read.places['button0'][1])

    def test_answers_while_it_reads(self):
        # The reading stops after its first rules until the client's go: by
        # then the window has had the rows so far (each rule's properties
        # take their time, longer than the reading's batch time in all), and
        # it is read and asked to answer while the reading waits.
        rules = [self.blocked('C:\\Slow\\tool%02d.exe' % n) for n in range(40)]
        self.double.seed(rules)
        self.double.settings(delay={'rule': 5}, hold={'rule': (100, GO_FILE)})
        seen = (self.session().add('wait-rows-over', 0).add('key', 'tab').add('read')
                .add('busy', 500).add('go').add('wait-status', count_status(40)).add('read')
                .run())
        while_reading, done = seen.reads
        # Rows are shown as they arrive, and the keyboard is served meanwhile.
        self.assertTrue(while_reading.status.startswith("Reading the firewall's rules… "),
                        while_reading.status)
        self.assertLess(len(while_reading.rows), 40)
        # "Remove rules of missing programs" is off until the files were
        # looked at: Tab goes on to Refresh.
        self.assertEqual([enabled for _, enabled in while_reading.buttons],
                         [False, False, False, True, True])
        self.assertEqual(while_reading.focus, 'button3')
        self.assertEqual(len(done.rows), 40)
        self.assertGreater(seen.busy[0][1], 1)

    def test_a_restore_asked_for_while_it_reads_waits_for_the_reading(self):
        # Delete on a row shown while the reading is held: nothing starts, the
        # status line says the restore waits, and once the reading ends the
        # worker restores that program.
        rules = [self.blocked('C:\\Slow\\tool%02d.exe' % n) for n in range(40)]
        self.double.seed(rules)
        self.double.settings(delay={'rule': 5}, hold={'rule': (100, GO_FILE)})
        held = {}

        def while_held():
            held['records'] = self.prefix.take_records()
            held['rules'] = len(self.double.rules())

        seen = (self.session().add('wait-rows-over', 0).add('key', 'home').add('answer', 'yes')
                .add('key', 'delete').add('sleep', 300).add('read').add('go').add('wait-status', count_status(39)).add('read')
                .run(during=while_held))
        asked, done = seen.reads
        self.assertEqual(asked.status, 'Network access for the selected programs will be restored '
                                       'once the rules have been read.')
        self.assertEqual((held['records'], held['rules']), ([], 40))
        self.assertEqual(len(done.rows), 39)
        self.assertNotIn('tool00.exe', [row[0] for row in done.rows])
        self.assertEqual([text for _, text in seen.boxes],
                         ['Network access was restored for 1 program: tool00.exe.'])
        self.assert_window_closed_cleanly(seen)

    def test_keeps_nothing(self):
        self.double.seed([self.blocked(self.program('C:\\Apps\\a.exe'))])

        def registry():
            """The registry's keys and values, as reg.exe exports them."""
            texts = []
            for hive in ('HKLM', 'HKCU'):
                export = 'C:\\window-client\\%s.reg' % hive
                status, _, errors = self.prefix._wine(self.prefix.wine, 'reg', 'export', hive,
                                                      export, '/y')
                if status != 0:
                    raise RuntimeError('reg export %s failed: %r' % (hive, errors))
                with open(self.prefix.unix_path(export), encoding='utf-16', errors='replace') as out:
                    texts.append(out.read())
                os.remove(self.prefix.unix_path(export))
            return '\n'.join(texts)

        def files():
            found = set()
            for directory, _, names in os.walk(os.path.join(self.prefix.path, 'drive_c')):
                found.update(os.path.join(directory, name) for name in names)
            return found

        before_registry, before_files = registry(), files()
        (self.session().add('wait-status', count_status(1)).add('click-header', 2)
         .add('dpi', 144).add('key', 'ctrl+a').add('key', 'ctrl+c').run())
        after_files = files() - before_files
        self.assertEqual({path for path in after_files
                          if not path.startswith(self.prefix.unix_path(CLIENT_FOLDER))}, set())
        self.assertEqual(registry().lower().count('vantorel'),
                         before_registry.lower().count('vantorel'))
