"""Times what asking the firewall costs a large selection: the companion's
worker blocking 150 programs under wine64 against the firewall double
holding 10,000 rules (half of them Vantorel's, for other programs), beside
the same selection where the firewall cannot answer (every call of the
double failing with E_NOTIMPL, as Wine's own does), alternating, each run
on the same 10,000 rules. From the worker's start until its box is closed,
with a netsh stand-in that takes 250 ms and applies each rule to the store.

  firewall_bench.py ROOT PRODUCT_SHELL OUT_DIR X64_BUILD_DIR

Prints "firewall_ms <answers> <cannot answer>" lines, one per pair; a pair
one of whose runs went wrong (under load Wine now and then refuses a start)
is reported as "firewall_lost <what went wrong>" and the next pair is taken.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'shell'))
import firewalldouble  # noqa: E402
import shellwine  # noqa: E402
import winetest  # noqa: E402

PROGRAMS = 150
RULES = 10000
PAIRS = 3
NETSH_MS = 250
CLIENT = 'C:\\bench\\drop_client.exe'
SHELL = 'C:\\bench\\product\\VantorelShell.exe'


class LostRun(Exception):
    """A run that did not do what was asked: no figure to time."""


def timed_ms(prefix, paths):
    command_line = '"%s" worker block %s' % (SHELL, ' '.join('"%s"' % path for path in paths))
    start = time.monotonic()
    run = shellwine.run_processes(prefix, CLIENT, [(0, command_line)])
    elapsed = (time.monotonic() - start) * 1000
    if len(run.records) != len(paths) or len(run.boxes) != 1:
        raise LostRun('%d netsh for %d paths and %d boxes' % (len(run.records), len(paths),
                                                               len(run.boxes)))
    return elapsed


def main():
    root, product, out_dir, build_dir = sys.argv[1:5]
    build = winetest.build_for('x64', out_dir, build_dir)
    launch_exe, fake_netsh = winetest.tool_paths(build_dir)
    prefix = shellwine.ShellPrefix(root, launch_exe, build)
    try:
        prefix.boot()
        shellwine.hold_desktop(prefix)
        prefix.install_netsh(fake_netsh)
        prefix.copy_in(os.path.join(build_dir, 'e2e', 'drop_client.exe'), CLIENT)
        prefix.copy_in(product, SHELL)
        double = firewalldouble.FirewallDouble(prefix, build)
        double.install()
        store = [firewalldouble.rule('Vantorel-other %05d.exe-%032x' % (n, n),
                                     'c:\\elsewhere\\other %05d.exe' % n) if n % 2 else
                 firewalldouble.rule('Some app %05d' % n, 'c:\\apps\\%05d.exe' % n,
                                     action=firewalldouble.ALLOW)
                 for n in range(RULES)]
        prefix.set_netsh_sleep(NETSH_MS)
        paths = ['C:\\Selection\\program %03d.exe' % n for n in range(PROGRAMS)]
        answers = {'answers': {}, 'cannot': {'*': firewalldouble.E_NOTIMPL}}
        double.seed(store)
        timed_ms(prefix, ['C:\\warm\\up.exe'])  # the prefix's files into the cache
        for _ in range(PAIRS):
            figures = []
            try:
                for fail in answers.values():
                    double.seed(store)
                    double.settings(fail=fail)
                    figures.append(timed_ms(prefix, paths))
            except LostRun as lost:
                print('firewall_lost %s' % lost, flush=True)
                continue
            print('firewall_ms %d %d' % tuple(figures), flush=True)
    finally:
        prefix.close()


if __name__ == '__main__':
    main()
