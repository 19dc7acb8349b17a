"""How winetest turns the cache of tests/wine32/fetch.sh into the i686 builds,
for each of its modes, and how fetch.sh takes VANTOREL_WINE32. Runs no Wine:
the cache here is made of the files winetest reads, with scripts standing in
for the loaders."""

import contextlib
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest  # noqa: E402

FETCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'wine32', 'fetch.sh')


class Wine32Cache:
    """A folder laid out as fetch.sh leaves it, in mode."""

    def __init__(self, root, mode, loader_status=0):
        self.path = root
        with open(os.path.join(root, 'version'), 'w', encoding='ascii') as out:
            out.write('%s layout 4 %s\n' % (winetest._installed_wine_version(), mode))
        with open(os.path.join(root, 'mode'), 'w', encoding='ascii') as out:
            out.write(mode + '\n')
        with open(os.path.join(root, 'environment'), 'w', encoding='utf-8') as out:
            out.write('LD_LIBRARY_PATH=%s/root/usr/lib/i386-linux-gnu\n' % root)
            out.write('VANTOREL_WINE32=%s\n' % mode)
        for script in (winetest.WINE32_LOADER, winetest.WINE32_EMULATED_WINE, winetest.WOW64_LOADER):
            path = os.path.join(root, script)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='ascii') as out:
                out.write('#!/bin/sh\nexit %d\n' % loader_status)
            os.chmod(path, 0o755)

    def build(self, name):
        return winetest.build_for(name, '/out', '/x64', '/i686', self.path)


class BuildsOfEachMode(unittest.TestCase):

    def cache(self, mode, loader_status=0):
        root = tempfile.mkdtemp(prefix='vantorel-wine32-')
        self.addCleanup(shutil.rmtree, root)
        return Wine32Cache(root, mode, loader_status)

    def test_emulated_32_bit_windows_runs_the_emulators_loader_with_the_roots_dlls(self):
        cache = self.cache('emulated')
        build = cache.build('i686-32')
        self.assertTrue(build.emulated)
        self.assertEqual(build.wine, os.path.join(cache.path, 'wine'))
        self.assertEqual(build.environment['WINEDLLPATH'],
                         os.path.join(cache.path, 'i386/usr/lib/i386-linux-gnu/wine'))
        # The root's library cache alone: never the native layout's libraries.
        self.assertNotIn('LD_LIBRARY_PATH', build.environment)
        self.assertEqual(build.environment['WINEARCH'], 'win32')
        self.assertEqual(build.environment['WINESERVER'], winetest.WINESERVER)
        self.assertEqual(build.system32, winetest.SYSTEM32)

    def test_native_32_bit_windows_runs_the_native_loader(self):
        cache = self.cache('native')
        build = cache.build('i686-32')
        self.assertFalse(build.emulated)
        self.assertEqual(build.wine, os.path.join(cache.path, winetest.WINE32_LOADER))
        self.assertEqual(build.environment['WINEDLLPATH'],
                         os.path.join(cache.path, winetest.WINE32_DLL_PATH))
        self.assertIn('LD_LIBRARY_PATH', build.environment)

    def test_wow64_stays_native_when_the_cache_is_emulated(self):
        cache = self.cache('emulated')
        build = cache.build('i686-wow64')
        self.assertFalse(build.emulated)
        # The copy of wine64 beside the native 32-bit loader.
        self.assertEqual(build.wine, os.path.join(cache.path, winetest.WOW64_LOADER))
        self.assertTrue(build.environment['WINEDLLPATH'].endswith(winetest.WINE32_DLL_PATH))
        self.assertIn('LD_LIBRARY_PATH', build.environment)
        self.assertEqual(build.system32, winetest.SYSWOW64)

    def test_emulated_runs_wait_longer_and_run_fewer_items(self):
        emulated = self.cache('emulated').build('i686-32')
        native = self.cache('native').build('i686-32')
        self.assertEqual(winetest.run_timeout(native), winetest.RUN_TIMEOUT_SECONDS)
        self.assertEqual(winetest.run_timeout(emulated),
                         winetest.RUN_TIMEOUT_SECONDS * winetest.EMULATED_TIME_SCALE)
        self.assertGreater(winetest.EMULATED_TIME_SCALE, 1)
        self.assertEqual(winetest.emulated_size(native, 6, 1), 6)
        self.assertEqual(winetest.emulated_size(emulated, 6, 1), 1)
        self.assertEqual(winetest.time_scale(None), 1)

    def test_an_emulated_wine_that_does_not_start_is_a_missing_build(self):
        cache = self.cache('emulated', loader_status=1)
        with self.assertRaises(winetest.BuildMissing) as raised:
            winetest.check_wine32(cache.path, cache.build('i686-32').wine)
        self.assertIn('does not start', str(raised.exception))
        starts = self.cache('emulated')
        winetest.check_wine32(starts.path, starts.build('i686-32').wine)

    def test_a_cache_without_its_mode_is_a_missing_build(self):
        cache = self.cache('emulated')
        os.remove(os.path.join(cache.path, 'mode'))
        with self.assertRaises(winetest.BuildMissing):
            winetest.check_wine32(cache.path, os.path.join(cache.path, 'wine'))

    def selected(self, name, cache):
        """(winetest.selected_build() for the build called name over cache, or
        the status it exited with; what it printed)."""
        variables = dict(VANTOREL_E2E_BUILD=name, VANTOREL_OUT_DIR='/out',
                         VANTOREL_X64_BUILD_DIR='/x64', VANTOREL_I686_BUILD_DIR='/i686',
                         VANTOREL_WINE32_DIR=cache.path)
        saved = {name: os.environ.get(name) for name in variables}
        os.environ.update(variables)
        try:
            with contextlib.redirect_stderr(io.StringIO()) as said:
                try:
                    return winetest.selected_build(), said.getvalue()
                except SystemExit as ended:
                    return ended.code, said.getvalue()
        finally:
            for variable, value in saved.items():
                if value is None:
                    os.environ.pop(variable, None)
                else:
                    os.environ[variable] = value

    def without_32_bit_mode(self):
        """Makes winetest's probe a program the kernel refuses, as a machine
        without 32-bit mode refuses every 32-bit one."""
        folder = tempfile.mkdtemp(prefix='vantorel-probe-')
        self.addCleanup(shutil.rmtree, folder)
        probe = os.path.join(folder, 'ld-linux.so.2')
        with open(probe, 'wb') as out:
            out.write(b'\x7fELF not a program for this kernel')
        os.chmod(probe, 0o755)
        saved = winetest.I386_PROBE
        winetest.I386_PROBE = probe
        self.addCleanup(setattr, winetest, 'I386_PROBE', saved)
        self.assertIsNotNone(winetest.cannot_run_32_bit_code())

    def test_an_emulated_cache_runs_32_bit_windows_without_a_skip(self):
        build, said = self.selected('i686-32', self.cache('emulated'))
        self.assertTrue(build.emulated)
        self.assertIn('emulation', said)

    def test_without_32_bit_mode_32_bit_windows_runs_emulated(self):
        self.without_32_bit_mode()
        build, _ = self.selected('i686-32', self.cache('emulated'))
        self.assertTrue(build.emulated)

    def test_without_32_bit_mode_a_native_cache_fails_32_bit_windows_rather_than_skip_it(self):
        self.without_32_bit_mode()
        with self.assertRaises(winetest.BuildMissing) as raised:
            self.selected('i686-32', self.cache('native'))
        self.assertIn('VANTOREL_WINE32', str(raised.exception))

    def test_without_32_bit_mode_wow64_is_skipped_saying_why(self):
        self.without_32_bit_mode()
        status, said = self.selected('i686-wow64', self.cache('emulated'))
        self.assertEqual(status, winetest.SKIP_STATUS)
        self.assertIn('does not run 32-bit x86 code', said)
        self.assertIn('WoW64', said)


class FetchModes(unittest.TestCase):

    def test_an_unknown_mode_is_refused_and_the_cache_left_alone(self):
        cache = tempfile.mkdtemp(prefix='vantorel-wine32-')
        self.addCleanup(shutil.rmtree, cache)
        marker = os.path.join(cache, 'version')
        with open(marker, 'w', encoding='ascii') as out:
            out.write('kept\n')
        done = subprocess.run(['bash', FETCH, cache], env=dict(os.environ, VANTOREL_WINE32='fast'),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        self.assertNotEqual(done.returncode, 0)
        self.assertIn(b'VANTOREL_WINE32 must be native, emulated or unset', done.stderr)
        with open(marker, encoding='ascii') as file:
            self.assertEqual(file.read(), 'kept\n')


if __name__ == '__main__':
    unittest.main()
