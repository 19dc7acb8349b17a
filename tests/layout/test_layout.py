"""Checks who may include whom in the product's sources.

The companion's code is split by who runs it: explorer/ runs as the user,
worker/ runs elevated, and what crosses between them is handoff/ (plus the
shared texts/). A reviewer reads worker/ to see what runs with administrator
rights; that only holds while neither side reaches into the other. The
window (window/) runs as the user too: it may start the worker through
explorer/, never reach into worker/. The portable core (digest/, rules/,
driver/) knows nothing of the companion.

Also no include cycle between two files: a module (x.h with x.cc) that
needs another which needs it back is one idea split in two.

Standard library only; run with /usr/bin/python3 from this folder.
"""

import os
import re
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)

CORE = {'digest', 'rules', 'driver', 'platform'}
# The folders each folder's product files may include (its own always).
ALLOWED = {
    'digest': set(),
    'rules': {'digest', 'platform'},
    'driver': {'rules', 'digest', 'platform'},
    'platform': set(),
    'texts': CORE,
    'handoff': CORE,
    'firewall': CORE | {'texts'},
    'explorer': CORE | {'handoff', 'texts', 'firewall'},
    'worker': CORE | {'handoff', 'texts', 'firewall'},
    'window': CORE | {'handoff', 'texts', 'firewall', 'explorer'},
    'menu': CORE | {'texts'},
    'shell': CORE | {'handoff', 'texts', 'firewall', 'explorer', 'worker', 'window'},
    # The installer's custom actions: they run as the system, and need
    # nothing of the companion.
    'setup': CORE,
}


def is_test(path):
    return os.path.basename(path).endswith('_test.cc')


def sources(folders=ALLOWED):
    """The .h and .cc files under the folders, as paths from the root."""
    found = []
    for folder in sorted(folders):
        for directory, _, names in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(names):
                if name.endswith(('.h', '.cc')):
                    found.append(os.path.relpath(os.path.join(directory, name), ROOT))
    return found


def includes(path):
    with open(os.path.join(ROOT, path), encoding='utf-8') as source:
        return INCLUDE.findall(source.read())


def top_folder(path):
    return path.split('/', 1)[0] if '/' in path else None


def module_of(path):
    """x.h and x.cc are one module, named x (folders included)."""
    return os.path.splitext(path)[0]


def forbidden_includes(files, read=includes):
    """(file, included) pairs that cross a line the table above draws."""
    crossings = []
    for path in files:
        folder = top_folder(path)
        allowed = ALLOWED[folder] | {folder}
        if is_test(path):
            allowed = allowed | {'tests'}
        for included in read(path):
            target = top_folder(included)
            if target is not None and target not in allowed:
                crossings.append((path, included))
    return crossings


def include_cycle(files, read=includes):
    """One cycle between modules as a list of module names, or None."""
    graph = {}
    for path in files:
        if is_test(path):
            continue
        module = module_of(path)
        edges = graph.setdefault(module, set())
        for included in read(path):
            target = module_of(included)
            if target != module:
                edges.add(target)
    state = {}  # module -> 1 while on the path, 2 when done

    def visit(module, path):
        state[module] = 1
        for target in sorted(graph.get(module, ())):
            if state.get(target) == 1:
                return path[path.index(target):] + [target]
            if target not in state:
                found = visit(target, path + [target])
                if found:
                    return found
        state[module] = 2
        return None

    for module in sorted(graph):
        if module not in state:
            found = visit(module, [module])
            if found:
                return found
    return None


class LayoutTest(unittest.TestCase):
    def test_every_folder_of_sources_is_in_the_table(self):
        # Tests, fuzz targets and benchmarks may include what they exercise.
        unchecked = {'tests', 'fuzz', 'bench', 'build', 'out', 'dist'}
        folders = set()
        for name in os.listdir(ROOT):
            if name in unchecked or name.startswith('.'):
                continue
            for _, _, names in os.walk(os.path.join(ROOT, name)):
                if any(file.endswith(('.h', '.cc')) for file in names):
                    folders.add(name)
        self.assertEqual(set(), folders - set(ALLOWED))

    def test_no_file_includes_across_the_lines(self):
        self.assertEqual([], forbidden_includes(sources()))

    def test_no_include_cycle(self):
        self.assertIsNone(include_cycle(sources()))


class CheckerTest(unittest.TestCase):
    """The checks themselves, on small made-up trees, so that a check that
    can never fail is noticed."""

    def test_crossings_are_found(self):
        tree = {
            'explorer/a.cc': ['explorer/a.h', 'worker/b.h', 'texts/m.h'],
            'worker/b.cc': ['explorer/a.h', 'handoff/c.h'],
            'worker/b_test.cc': ['tests/support/fake.h'],
            'explorer/d.cc': ['tests/support/fake.h'],
            'rules/r.cc': ['texts/m.h', 'digest/md5.h'],
            'shell/s.cc': ['explorer/a.h', 'worker/b.h'],
        }
        self.assertEqual(
            [('explorer/a.cc', 'worker/b.h'), ('worker/b.cc', 'explorer/a.h'),
             ('explorer/d.cc', 'tests/support/fake.h'), ('rules/r.cc', 'texts/m.h')],
            forbidden_includes(list(tree), tree.__getitem__))

    def test_cycles_are_found(self):
        cases = [
            ({'texts/m.cc': ['texts/m.h', 'texts/p.h'], 'texts/p.cc': ['texts/p.h', 'texts/m.h']},
             ['texts/m', 'texts/p', 'texts/m']),
            ({'texts/a.h': ['texts/b.h'], 'texts/b.h': ['texts/c.h'], 'texts/c.cc': ['texts/a.h']},
             ['texts/a', 'texts/b', 'texts/c', 'texts/a']),
            ({'texts/a.cc': ['texts/a.h', 'texts/b.h'], 'texts/b.cc': ['texts/b.h'],
              'texts/a_test.cc': ['texts/a.h'], 'texts/b_test.cc': ['texts/a.h']}, None),
        ]
        for tree, cycle in cases:
            with self.subTest(tree=tree):
                self.assertEqual(cycle, include_cycle(list(tree), tree.__getitem__))


if __name__ == '__main__':
    unittest.main()
