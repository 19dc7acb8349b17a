"""Times the companion's window under wine64 with the firewall double
holding 10,000 rules, 1,000 of them Vantorel's: from the window's start
until its list is full (its status line counts the 1,000 programs), beside
a bare enumeration of the same store (every rule's name read through
INetFwRules::_NewEnum, from its program's start until its end), the two
alternating in one prefix. The programs' files are real programs with a
version resource (tests/window/described.rc), so that the window looks up
an icon and a description for each, after its list is full. Then once
more while the window is asked to answer (WM_NULL) without a pause until
its list is full: the longest it took to answer. Then once more while its
list is asked for its count (LVM_GETITEMCOUNT) without a pause from when
the list is full until every file's icon and description are in: the
longest and the median answer, and how long the lookups took. Last, the
same pairs with a store of ten rules, one of them Vantorel's: what the
window's own start costs beside a bare enumeration of next to nothing.
Between them, with the large store, pairs of the floor (a program that
shows a window like the companion's, with 1,000 rows it makes up, and says
in its status line what the companion's says once its list is full: what
any such window costs here, reading nothing), timed as the window is, and
the bare enumeration.

  window_bench.py ROOT OUT_DIR X64_BUILD_DIR ENUMERATOR FLOOR

OUT_DIR holds x64/VantorelShell.exe; X64_BUILD_DIR e2e/launch.exe,
e2e/fake_netsh.exe, e2e/window_client.exe, e2e/described.exe and
e2e/firewall_double.dll; ENUMERATOR the bare enumeration
(bench/enumerate_rules.cc, built for x86-64); FLOOR the floor
(bench/window_floor.cc, built for x86-64). Prints "window_list_ms
<window> <bare enumeration>" for each pair, "window_answer_ms <longest
answer> <asks>", "window_lookup_answer_ms <longest answer> <median answer>
<asks> <ms from the full list to the last file looked up>", "window_floor_ms
<floor> <bare enumeration>" for each pair, and "window_start_ms <window> <bare enumeration>" for each pair of the small
store.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
for folder in ('e2e', 'shell', 'window'):
    sys.path.insert(0, os.path.join(HERE, '..', 'tests', folder))
import firewalldouble as fd  # noqa: E402
import shellwine  # noqa: E402
import winetest  # noqa: E402
from windowsession import CLIENT_FOLDER, WindowSession  # noqa: E402

RULES = 10000
OURS = 1000
PAIRS = 5
COMPANION = 'C:\\bench\\VantorelShell.exe'
ENUMERATE = 'C:\\bench\\enumerate_rules.exe'
FLOOR = 'C:\\bench\\window_floor.exe'
FULL = 'Vantorel has rules for 1,000 programs.'
THERE = OURS - OURS // 20  # the programs whose files are there
SMALL = 10  # rules of the small store, the first of them Vantorel's
ONE = 'Vantorel has a rule for 1 program.'


def store(prefix, program):
    """Every tenth rule Vantorel's: programs in a hundred folders of ten
    (each a copy of program's bytes), one in twenty of them no longer there.
    The others are Windows' own kind of rules, inbound and outbound, for
    programs of the system."""
    with open(program, 'rb') as source:
        image = source.read()
    rules = []
    for n in range(RULES):
        if n % (RULES // OURS) == 0:
            number = n // (RULES // OURS)
            folder = 'C:\\Program Files\\Maker %02d\\Product %02d' % (number // 10 % 10, number // 10)
            name = 'tool%04d.exe' % number
            if number % 20 != 7:
                path = prefix.unix_path(folder + '\\' + name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'wb') as out:
                    out.write(image)
            rules.append(fd.rule('Vantorel-%s-%032x' % (name, n), (folder + '\\' + name).lower()))
        else:
            rules.append(fd.rule('Core Networking - rule %05d' % n,
                                 'c:\\windows\\system32\\svc%05d.exe' % n,
                                 direction=fd.DIR_IN if n % 2 else fd.DIR_OUT))
    return rules


def done_ms(seen_lines, command):
    for line in seen_lines:
        fields = line.split(' ')
        if fields[0] == 'done' and fields[1] == command:
            return float(fields[2])
    raise RuntimeError('the client did not get through %s' % command)


def main():
    root, out_dir, build_dir, enumerator, floor = sys.argv[1:6]
    build = winetest.build_for('x64', out_dir, build_dir)
    launch_exe, fake_netsh = winetest.launch_and_netsh(build)
    prefix = shellwine.ShellPrefix(root, launch_exe, build)
    try:
        prefix.boot()
        prefix.install_netsh(fake_netsh)
        double = fd.FirewallDouble(prefix, build)
        double.install()
        rules = store(prefix, os.path.join(build_dir, 'e2e', 'described.exe'))
        double.seed(rules)
        prefix.copy_in(os.path.join(out_dir, 'x64', 'VantorelShell.exe'), COMPANION)
        prefix.copy_in(enumerator, ENUMERATE)
        prefix.copy_in(floor, FLOOR)
        client = CLIENT_FOLDER + '\\window_client.exe'
        prefix.copy_in(os.path.join(build_dir, 'e2e', 'window_client.exe'), client)

        def window_ms(status=FULL, program=COMPANION):
            lines = []
            WindowSession(prefix, client, program).add('wait-status', status).run(lines=lines)
            return done_ms(lines, 'wait-status')

        def run_ms(program):
            seen = WindowSession(prefix, client, None).add('run', program).run()
            took, status = seen.ran[0]
            if status != 0:
                raise RuntimeError('%s failed' % program)
            return took

        def bare_ms():
            return run_ms(ENUMERATE)

        window_ms()  # the prefix's files into the cache
        bare_ms()
        for _ in range(PAIRS):
            print('window_list_ms %.1f %.1f' % (window_ms(), bare_ms()), flush=True)
        busy = WindowSession(prefix, client, COMPANION).add('busy-until-status', FULL).run().busy
        print('window_answer_ms %d %d' % busy[0], flush=True)
        lines = []
        looked = (WindowSession(prefix, client, COMPANION).add('wait-status', FULL)
                  .add('answers-until-looked', THERE).run(lines=lines).answers)
        longest, median, asks, _ = looked[0]
        took = done_ms(lines, 'answers-until-looked') - done_ms(lines, 'wait-status')
        print('window_lookup_answer_ms %.1f %.1f %d %.1f' % (longest, median, asks, took),
              flush=True)
        window_ms(program=FLOOR)
        for _ in range(PAIRS):
            print('window_floor_ms %.1f %.1f' % (window_ms(program=FLOOR), bare_ms()), flush=True)
        double.seed(rules[:SMALL])
        window_ms(ONE)
        for _ in range(PAIRS):
            print('window_start_ms %.1f %.1f' % (window_ms(ONE), bare_ms()), flush=True)
    finally:
        prefix.close()


if __name__ == '__main__':
    main()
