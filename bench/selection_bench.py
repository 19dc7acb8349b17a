"""Times whole selections of the companion's worker under wine64, as the
user waits for them: from the worker's start until its box is closed, with
a netsh stand-in that takes 250 ms. Each size is run by the product and by
a build of it that runs one netsh at a time, one after the other.

  selection_bench.py ROOT PRODUCT_SHELL ONE_AT_A_TIME_SHELL X64_BUILD_DIR

X64_BUILD_DIR holds e2e/launch.exe, e2e/fake_netsh.exe and
e2e/drop_client.exe. Prints "selection_ms <paths> <product> <one at a time>"
lines; a size one of whose runs went wrong (under load Wine now and then
refuses a start) is reported as "selection_lost <paths> <what went wrong>"
and the next size is taken.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'e2e'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'shell'))
import shellwine  # noqa: E402
import winetest  # noqa: E402

SIZES = (1, 10, 50, 150)
NETSH_MS = 250
CLIENT = 'C:\\bench\\drop_client.exe'


class LostRun(Exception):
    """A run that did not do what was asked: no figure to time."""


def timed_ms(prefix, shell, paths):
    command_line = '"%s" worker block %s' % (shell, ' '.join('"%s"' % path for path in paths))
    start = time.monotonic()
    run = shellwine.run_processes(prefix, CLIENT, [(0, command_line)])
    elapsed = (time.monotonic() - start) * 1000
    if len(run.records) != len(paths) or len(run.boxes) != 1:
        raise LostRun('%s ran %d netsh for %d paths and showed %d boxes'
                      % (shell, len(run.records), len(paths), len(run.boxes)))
    return elapsed


def main():
    root, product, one_at_a_time, build_dir = sys.argv[1:5]
    launch_exe, fake_netsh = winetest.tool_paths(build_dir)
    prefix = shellwine.ShellPrefix(root, launch_exe)
    try:
        prefix.boot()
        prefix.install_netsh(fake_netsh)
        prefix.copy_in(os.path.join(build_dir, 'e2e', 'drop_client.exe'), CLIENT)
        shells = ('C:\\bench\\product\\VantorelShell.exe',
                  'C:\\bench\\one\\VantorelShell.exe')
        prefix.copy_in(product, shells[0])
        prefix.copy_in(one_at_a_time, shells[1])
        prefix.set_netsh_sleep(NETSH_MS)
        timed_ms(prefix, shells[0], ['C:\\warm\\up.exe'])  # the prefix's files into the cache
        for size in SIZES:
            paths = ['C:\\Selection\\program %03d.exe' % i for i in range(size)]
            try:
                figures = [timed_ms(prefix, shell, paths) for shell in shells]
            except LostRun as lost:
                print('selection_lost %d %s' % (size, lost), flush=True)
                continue
            print('selection_ms %d %d %d' % (size, figures[0], figures[1]), flush=True)
    finally:
        prefix.close()


if __name__ == '__main__':
    main()
