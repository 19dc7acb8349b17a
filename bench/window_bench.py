"""Times the companion's window under wine64 with the firewall double
holding 10,000 rules, 1,000 of them Vantorel's: from the window's start
until its list is full (its status line counts the 1,000 programs), beside
a bare enumeration of the same store (every rule's name read through
INetFwRules::_NewEnum, from its program's start until its end), the two
alternating in one prefix. Then once more while the window is asked to
answer (WM_NULL) without a pause until its list is full: the longest it
took to answer. Last, the same pairs with a store of ten rules, one of
them Vantorel's: what the window's own start costs beside a bare
enumeration of next to nothing.

  window_bench.py ROOT OUT_DIR X64_BUILD_DIR ENUMERATOR

OUT_DIR holds x64/VantorelShell.exe; X64_BUILD_DIR e2e/launch.exe,
e2e/fake_netsh.exe, e2e/window_client.exe and e2e/firewall_double.dll;
ENUMERATOR the bare enumeration (bench/enumerate_rules.cc, built for
x86-64). Prints "window_list_ms <window> <bare enumeration>" for each pair
"window_answer_ms <longest answer> <asks>" and "window_start_ms <window>
<bare enumeration>" for each pair of the small store.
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
FULL = 'Vantorel has rules for 1,000 programs.'
SMALL = 10  # rules of the small store, the first of them Vantorel's
ONE = 'Vantorel has a rule for 1 program.'


def store(prefix):
    """Every tenth rule Vantorel's: programs in a hundred folders of ten,
    one in twenty of them no longer there. The others are Windows' own kind
    of rules, inbound and outbound, for programs of the system."""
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
                    out.write(shellwine.minimal_image())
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
    root, out_dir, build_dir, enumerator = sys.argv[1:5]
    build = winetest.build_for('x64', out_dir, build_dir)
    launch_exe, fake_netsh = winetest.launch_and_netsh(build)
    prefix = shellwine.ShellPrefix(root, launch_exe, build)
    try:
        prefix.boot()
        prefix.install_netsh(fake_netsh)
        double = fd.FirewallDouble(prefix, build)
        double.install()
        double.seed(store(prefix))
        prefix.copy_in(os.path.join(out_dir, 'x64', 'VantorelShell.exe'), COMPANION)
        prefix.copy_in(enumerator, ENUMERATE)
        client = CLIENT_FOLDER + '\\window_client.exe'
        prefix.copy_in(os.path.join(build_dir, 'e2e', 'window_client.exe'), client)

        def window_ms(status=FULL):
            lines = []
            WindowSession(prefix, client, COMPANION).add('wait-status', status).run(lines=lines)
            return done_ms(lines, 'wait-status')

        def bare_ms():
            seen = WindowSession(prefix, client, None).add('run', ENUMERATE).run()
            took, status = seen.ran[0]
            if status != 0:
                raise RuntimeError('the bare enumeration failed')
            return took

        window_ms()  # the prefix's files into the cache
        bare_ms()
        for _ in range(PAIRS):
            print('window_list_ms %.1f %.1f' % (window_ms(), bare_ms()), flush=True)
        busy = WindowSession(prefix, client, COMPANION).add('busy-until-status', FULL).run().busy
        print('window_answer_ms %d %d' % busy[0], flush=True)
        double.seed(store(prefix)[:SMALL])
        window_ms(ONE)
        for _ in range(PAIRS):
            print('window_start_ms %.1f %.1f' % (window_ms(ONE), bare_ms()), flush=True)
    finally:
        prefix.close()


if __name__ == '__main__':
    main()
