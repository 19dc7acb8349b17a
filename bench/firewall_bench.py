"""Times what asking the firewall costs a large selection: the companion's
worker blocking 150 programs under wine64 against the firewall double
holding 10,000 rules (half of them Vantorel's, for other programs), beside
the same selection where the firewall cannot answer (every call of the
double failing with E_NOTIMPL, as Wine's own does), alternating, each run
on the same 10,000 rules. From the worker's start until its box is closed,
with a netsh stand-in that takes 250 ms and applies each rule to the store.

Then, in the same prefix, what a large restore costs against 10,000 rules,
with a netsh stand-in that takes no time: blocking 300 programs whose rules
are all in the store (no netsh: the firewall answers for each by name),
beside restoring 300 programs none of which has a rule (no netsh: one walk
of the rules and the matching of each program), alternating; and after
each such pair, restoring the 300 blocked programs (300 netsh deletes).

  firewall_bench.py ROOT PRODUCT_SHELL OUT_DIR X64_BUILD_DIR

Prints "firewall_ms <answers> <cannot answer>" lines, one per pair, then
"restore_walk_ms <already blocked> <restore, nothing to delete>" and
"restore_delete_ms <restore, 300 deleted>" lines; a pair or run that went
wrong (under load Wine now and then refuses a start) is reported as
"firewall_lost", "restore_walk_lost" or "restore_delete_lost <what went
wrong>" and the next is taken.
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
RESTORE_PROGRAMS = 300
RULES = 10000
PAIRS = 3
NETSH_MS = 250
CLIENT = 'C:\\bench\\drop_client.exe'
SHELL = 'C:\\bench\\product\\VantorelShell.exe'


class LostRun(Exception):
    """A run that did not do what was asked: no figure to time."""


def timed_ms(prefix, paths, verb='block', netsh=None, box=None):
    """Wall time of one worker run; netsh: the netsh runs it must make (one
    per path unless given); box: its box's text, if given."""
    command_line = '"%s" worker %s %s' % (SHELL, verb,
                                          ' '.join('"%s"' % path for path in paths))
    netsh = len(paths) if netsh is None else netsh
    start = time.monotonic()
    run = shellwine.run_processes(prefix, CLIENT, [(0, command_line)])
    elapsed = (time.monotonic() - start) * 1000
    if len(run.records) != netsh or len(run.boxes) != 1:
        raise LostRun('%s: %d netsh for %d paths and %d boxes' % (
            verb, len(run.records), len(paths), len(run.boxes)))
    if box is not None and run.boxes[0][1] != box:
        raise LostRun('%s: box %r' % (verb, run.boxes[0][1]))
    return elapsed


def restore_figures(prefix, double, filler):
    """restore_walk_ms and restore_delete_ms lines: 300 programs against
    10,000 rules, their rules spread evenly among the filler's."""
    paths = ['C:\\Restore\\program %03d.exe' % n for n in range(RESTORE_PROGRAMS)]
    spacing = RULES // RESTORE_PROGRAMS
    blocked = list(filler)
    for n, path in enumerate(paths):
        blocked[n * spacing] = firewalldouble.netsh_rule(path)
    prefix.set_netsh_sleep(0)
    double.settings()
    count = len(paths)
    # The box names the first ten, then counts the rest.
    named = '%s and %d more' % (', '.join('program %03d.exe' % n for n in range(10)), count - 10)
    for _ in range(PAIRS):
        try:
            double.seed(blocked)
            walk = [timed_ms(prefix, paths, 'block', 0, '%d programs were already blocked, so'
                             ' nothing was added for them: %s.' % (count, named))]
            double.seed(filler)
            walk.append(timed_ms(prefix, paths, 'unblock', 0, '%d programs were not blocked, so'
                                 ' there was nothing to restore: %s.' % (count, named)))
        except LostRun as lost:
            print('restore_walk_lost %s' % lost, flush=True)
        else:
            print('restore_walk_ms %d %d' % tuple(walk), flush=True)
        try:
            double.seed(blocked)
            deleted = timed_ms(prefix, paths, 'unblock', count,
                               'Network access was restored for %d programs: %s.' % (count, named))
        except LostRun as lost:
            print('restore_delete_lost %s' % lost, flush=True)
        else:
            print('restore_delete_ms %d' % deleted, flush=True)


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
        restore_figures(prefix, double, store)
    finally:
        prefix.close()


if __name__ == '__main__':
    main()
