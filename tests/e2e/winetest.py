"""Runs Windows programs under Wine in a throwaway prefix and reads what a
recording stand-in for netsh.exe saw when it was started.

Standard library only; run with /usr/bin/python3.

Which build runs, and how: every suite takes its build from here, named by
the environment variable VANTOREL_E2E_BUILD (the CMake function
vantorel_wine_test in cmake/wine_tests.cmake adds one ctest test per build
and sets it, with the folders below):

    build = selected_build()     # a Build, checked; raises BuildMissing
    launch_exe, fake_netsh_exe = launch_and_netsh(build)  # of its bitness
    prefix = WinePrefix(root, launch_exe, build)

  x64         out/x64/*.exe with the x86-64 helpers (build/x64/e2e) under
              wine64.
  i686-wow64  the shipped out/*.exe with the i686 helpers (build/i686/e2e)
              under wine64 with Debian's 32-bit Wine beside it (a copy of the
              machine's wine64 next to the 32-bit loader, as wine32 installs
              them; WINEDLLPATH): 64-bit Windows, each 32-bit program a
              32-bit process, as on a machine with wine32 installed. (The
              machine's wine64 alone would run it in Wine 8's experimental
              WoW64 mode, whose 32-bit GDI refuses every object.) A 32-bit
              program's system32 is syswow64 on disk, so the stand-in goes
              there; a 32-bit program installs under
              "Program Files (x86)" and registers in the 32-bit view. The
              client acting as Explorer is the x86-64 one.
  i686-32     the same programs and helpers under the unpacked 32-bit wine
              with WINEARCH=win32: 32-bit Windows, no syswow64.
The 32-bit Wine files come from tests/wine32/fetch.sh (test.sh runs it)
under VANTOREL_WINE32_DIR (build/wine32); when they are missing or of
another version, selected_build() raises with the reason, so the i686 runs
fail rather than pass without running. The cache's mode file says how the
32-bit Wine runs: natively, or emulated (qemu-i386 runs the loader of an
i386 root; fetch.sh picks it where the machine runs no 32-bit code, or when
VANTOREL_WINE32=emulated). Emulated, the i686-32 build runs through it
(Build.emulated) and the suites make their runs fewer and wait longer
(time_scale, emulated_size); the WoW64 build runs only natively. On a
machine that runs no 32-bit x86 code at all (cannot_run_32_bit_code()),
the i686-wow64 runs print the reason and exit with SKIP_STATUS, which ctest
lists as not run. Wine's exit status alone proves nothing (wine64 exits 0
for a 32-bit program that never ran): the tests check what the stand-in
recorded.

Build(name, bits, exe_dir, tools_dir, client_dir, wine, environment,
      system32, program_files, registry_view, system_view, emulated): exe_dir holds Vantorel.exe and
VantorelShell.exe; tools_dir launch.exe, fake_netsh.exe and the probes,
client_dir drop_client.exe; environment the variables Wine needs for it;
system32 the folder (a C:\\ path as a 64-bit program names it) where the
build's own system32 is on disk; registry_view reg.exe's switch for the
view the build's own registrations go to (as the package writes them), and
system_view the switch for the system's own view, where group policy
writes (None: a 32-bit system has one view); emulated whether its 32-bit
Wine runs under the emulator.

    time_scale(build)          how many times longer its waits may take
    run_timeout(build)         the seconds after which one of its runs is hung
    emulated_size(build, n, m) n natively, m under emulation

    launch_exe, fake_netsh_exe = tool_paths(x64_build_dir)
    prefix = WinePrefix(root, launch_exe)  # root: a folder of its own
    prefix.boot()                          # fresh prefix, server kept running
    prefix.install_netsh(fake_netsh_exe)   # as <build.system32>\\netsh.exe
    status = prefix.run('app.exe block x.exe', 'C:\\', 'C:\\app\\app.exe')
    records = prefix.take_records()        # read and clear netsh.exe.log
    prefix.close()                         # stop the server, remove root

tool_paths(x64_build_dir) -> (launch.exe, fake_netsh.exe) of the x86-64 build.

WinePrefix(root, launch_exe, build=None): a prefix in root/prefix for build
(None: the x64 one, from the module's defaults). Its programs run
without a display, with netsh.exe loaded from disk rather than as Wine's
builtin, and with the ANSI code page of LOCALES[1252] (Wine takes it from
LC_ALL) unless a run names another.
  .boot()                        wineboot -i under a persistent wineserver.
  .close()                       wineserver -k, then removes root.
  .environment()                 the environment every wine command gets.
  .unix_path(windows_path)       the file behind a C:\\ path (str); the
                                 case must match the folders on disk.
  .copy_in(unix_file, windows_path)  copies a file in, making its folders.
  .wine                          the wine binary of the build.
  .install_netsh(fake_netsh_exe, folder=None)  copies the stand-in in as
                                 <folder>\\netsh.exe (None: the build's
                                 system32 as its programs see it).
  .remove_netsh(folder=None)     deletes <folder>\\netsh.exe if present.
  .run(command_line, current_directory, program=None, code_page=1252)
                                 -> exit status (int)
                                 starts program (None: CreateProcessW takes it
                                 from the command line) with exactly the
                                 UTF-16 of command_line and current_directory
                                 under that ANSI code page, and returns once
                                 the program and everything it started have
                                 ended. Also sets .last_run.
  .last_run                      RunResult(status, processes, code_page) of
                                 the latest run; processes counts the program
                                 and all it started, so 1 means it started
                                 nothing.
  .take_records(folder=None) -> [Record]: the records in
                                 <folder>\\netsh.exe.log, oldest first; the
                                 log is removed.
  .log_exists(folder)            whether <folder>\\netsh.exe.log exists.

Record(command_line, flags, show, current_directory, parent, pid, start, end,
firewall_exit, firewall_text):
GetCommandLineW and the current directory as str (lone surrogates kept),
STARTUPINFO dwFlags and wShowWindow, the ID of the process that started
netsh, its own ID, and the system times (ms) it began and, when a sleep was
asked for (set_netsh_sleep) and it lived to the end of it, ended (else None);
where the prefix has the firewall double's store (firewalldouble.py), the
exit code and printed text of netsh's change to it (else None).
take_records raises NetshTextError when the stand-in could not read a
command it applied to the store.
  .set_netsh_sleep(ms, folder=None, only=None)  each later netsh sleeps
                                 ms before it ends (None: not at all,
                                 0xFFFFFFFF: for ever); with only, a dict
                                 {text: ms}, those whose command line holds
                                 text sleep that long instead.
split_program(command_line) -> (program, rest): the first token as Windows
programs find it (quoted, or up to the first blank), and the text after the
single blank that follows it.

Texts are str, sent and read as UTF-16 (lone surrogates pass).
LaunchError is raised when launch.exe itself fails or its output is unclear.
"""

import collections
import errno
import os
import shutil
import subprocess
import sys

WINE = '/usr/lib/wine/wine64'
WINESERVER = '/usr/lib/wine/wineserver'
SYSTEM32 = 'C:\\windows\\system32'
SYSWOW64 = 'C:\\windows\\syswow64'
BUILDS = ('x64', 'i686-wow64', 'i686-32')
# Inside the folder tests/wine32/fetch.sh fills.
WINE32_DLL_PATH = 'root/usr/lib/i386-linux-gnu/wine'
WINE32_LOADER = 'root/usr/lib/wine/wine'
# The 64-bit loader of the WoW64 prefixes, with the 32-bit one beside it.
WOW64_LOADER = 'wow64/usr/lib/wine/wine64'
# NAME=value lines that every run of the 32-bit Wine takes.
WINE32_ENVIRONMENT = 'environment'
# "native" or "emulated": how the cache's 32-bit Wine runs.
WINE32_MODE = 'mode'
# Emulated: the script that starts the i386 root's loader under qemu-i386,
# and the root's DLLs.
WINE32_EMULATED_WINE = 'wine'
WINE32_EMULATED_DLL_PATH = 'i386/usr/lib/i386-linux-gnu/wine'
# How many times longer a run of the emulated 32-bit Wine may take than a
# native one (its programs run several times slower).
EMULATED_TIME_SCALE = 8
# The locale that gives Wine each ANSI code page.
LOCALES = {1252: 'en_US.UTF-8', 932: 'ja_JP.UTF-8', 950: 'zh_TW.UTF-8', 1251: 'ru_RU.UTF-8'}
STARTF_USESHOWWINDOW = 0x1
SW_HIDE = 0

# A run that outlasts this is hung; launch.exe gives up on its own earlier.
RUN_TIMEOUT_SECONDS = 300

Record = collections.namedtuple(
    'Record', 'command_line flags show current_directory parent pid start end firewall_exit '
    'firewall_text', defaults=(None, None))
RunResult = collections.namedtuple('RunResult', 'status processes code_page')
Build = collections.namedtuple(
    'Build', 'name bits exe_dir tools_dir client_dir wine environment system32 program_files '
    'registry_view system_view emulated', defaults=(False,))


def time_scale(build):
    """The factor for the waits of runs of build (1 unless emulated)."""
    return EMULATED_TIME_SCALE if build is not None and build.emulated else 1


def run_timeout(build):
    """The seconds after which a run of build is taken as hung."""
    return RUN_TIMEOUT_SECONDS * time_scale(build)


def emulated_size(build, native, emulated):
    """How many items or tries a suite runs for build: the full native count,
    or a smaller one that still covers the same behaviour under emulation."""
    return emulated if build is not None and build.emulated else native


class LaunchError(Exception):
    pass


class BuildMissing(Exception):
    """A build cannot run here: its files, or 32-bit Wine, are missing."""


def tool_paths(x64_build_dir):
    folder = os.path.join(x64_build_dir, 'e2e')
    return os.path.join(folder, 'launch.exe'), os.path.join(folder, 'fake_netsh.exe')


def _installed_wine_version():
    done = subprocess.run(['dpkg-query', '-W', '-f=${Version}', 'libwine'],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
    return done.stdout.decode().strip() if done.returncode == 0 else None


def wine32_mode(wine32_dir):
    """"native" or "emulated", as fetch.sh prepared wine32_dir (None: not
    prepared)."""
    try:
        with open(os.path.join(wine32_dir, WINE32_MODE), encoding='ascii') as file:
            return file.read().strip()
    except OSError:
        return None


def check_wine32(wine32_dir, loader=None):
    """Raises BuildMissing unless wine32_dir holds the 32-bit Wine files of the
    installed Wine version and loader (default: the native 32-bit loader)
    starts."""
    fetch = 'tests/wine32/fetch.sh (test.sh runs it) fetches them'
    try:
        with open(os.path.join(wine32_dir, 'version'), encoding='ascii') as file:
            cached = file.read().strip()
    except OSError:
        raise BuildMissing('the 32-bit Wine files are missing from %s: %s; see its output '
                           'in the test.sh log' % (wine32_dir, fetch)) from None
    installed = _installed_wine_version()
    if cached.split(' layout ')[0] != installed or not all(
            os.path.exists(os.path.join(wine32_dir, name))
            for name in (WINE32_ENVIRONMENT, WOW64_LOADER)) or wine32_mode(wine32_dir) is None:
        raise BuildMissing('%s holds 32-bit Wine %s, but Wine %s is installed, or its files '
                           'are of an older layout: %s again' % (wine32_dir, cached, installed, fetch))
    emulator = loader is not None
    loader = loader or os.path.join(wine32_dir, WINE32_LOADER)
    try:
        done = subprocess.run([loader, '--version'], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, check=False, timeout=60)
    except OSError as error:
        if error.errno == errno.ENOEXEC:
            raise BuildMissing('this machine does not run 32-bit (i386) programs: starting %s '
                               'gives "%s"; the i686 runs need a machine whose kernel runs '
                               '32-bit programs (IA32 emulation)' % (loader, error.strerror)) from None
        raise BuildMissing('cannot start %s: %s' % (loader, error)) from None
    except subprocess.TimeoutExpired:
        raise BuildMissing('%s --version did not end within a minute' % loader) from None
    # The script that starts the emulator fails, rather than the kernel
    # refusing it, when the emulator or the root is broken.
    if emulator and done.returncode != 0:
        raise BuildMissing('%s --version exits %d: the emulated 32-bit Wine does not start; '
                           '%s again' % (loader, done.returncode, fetch))


def wine32_environment(wine32_dir):
    """The variables fetch.sh wrote for the 32-bit Wine (empty when it has
    not run: check_wine32 says so)."""
    try:
        with open(os.path.join(wine32_dir, WINE32_ENVIRONMENT), encoding='utf-8') as file:
            return dict(line.rstrip('\n').split('=', 1) for line in file if '=' in line)
    except OSError:
        return {}


def build_for(name, out_dir, x64_build_dir, i686_build_dir=None, wine32_dir=None):
    """The Build called name, from the output and build folders."""
    x64_tools = os.path.join(x64_build_dir, 'e2e')
    if name == 'x64':
        return Build(name, 64, os.path.join(out_dir, 'x64'), x64_tools, x64_tools, WINE, {},
                     SYSTEM32, 'C:\\Program Files', '/reg:64', '/reg:64')
    if name not in BUILDS:
        raise ValueError('unknown build %r (one of %s)' % (name, ', '.join(BUILDS)))
    if not i686_build_dir or not wine32_dir:
        raise BuildMissing('the i686 runs need VANTOREL_I686_BUILD_DIR and VANTOREL_WINE32_DIR')
    i686_tools = os.path.join(i686_build_dir, 'e2e')
    environment = wine32_environment(wine32_dir)
    environment['WINEDLLPATH'] = os.path.join(wine32_dir, WINE32_DLL_PATH)
    if name == 'i686-wow64':
        return Build(name, 32, out_dir, i686_tools, x64_tools,
                     os.path.join(wine32_dir, WOW64_LOADER), environment, SYSWOW64,
                     'C:\\Program Files (x86)', '/reg:32', '/reg:64')
    environment.update(WINEARCH='win32', WINESERVER=WINESERVER)
    emulated = wine32_mode(wine32_dir) == 'emulated'
    wine = os.path.join(wine32_dir, WINE32_LOADER)
    if emulated:
        # The i386 root's own loader, DLLs and libraries.
        wine = os.path.join(wine32_dir, WINE32_EMULATED_WINE)
        environment['WINEDLLPATH'] = os.path.join(wine32_dir, WINE32_EMULATED_DLL_PATH)
        environment.pop('LD_LIBRARY_PATH', None)
    return Build(name, 32, out_dir, i686_tools, i686_tools, wine, environment, SYSTEM32,
                 'C:\\Program Files', None, None, emulated)


# The exit status of a Wine suite whose build this machine cannot run at all
# (ctest's SKIP_RETURN_CODE for these tests: listed as not run, not passed).
SKIP_STATUS = 77
# A 32-bit program every machine that runs the i686 tests has (libc6-i386).
I386_PROBE = '/lib/ld-linux.so.2'


def cannot_run_32_bit_code():
    """Why this machine runs no 32-bit x86 code at all, or None. Wine's WoW64
    and its 32-bit loader both need the kernel's 32-bit mode: a kernel
    without IA32 emulation, or a virtual machine that offers none, refuses
    any 32-bit program with "Exec format error"."""
    try:
        subprocess.run([I386_PROBE, '--version'], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False, timeout=60)
    except OSError as error:
        if error.errno == errno.ENOEXEC:
            return ('this machine does not run 32-bit x86 code: starting %s gives "%s"'
                    % (I386_PROBE, error.strerror))
    return None


def selected_build():
    """The Build named by VANTOREL_E2E_BUILD (default x64), from
    VANTOREL_OUT_DIR, VANTOREL_X64_BUILD_DIR, VANTOREL_I686_BUILD_DIR and
    VANTOREL_WINE32_DIR; for an i686 build, the 32-bit Wine files are
    checked first (BuildMissing says what is wrong; SKIP_STATUS ends the
    process where no 32-bit code runs)."""
    out_dir = os.environ.get('VANTOREL_OUT_DIR')
    x64_build_dir = os.environ.get('VANTOREL_X64_BUILD_DIR')
    if not out_dir or not x64_build_dir:
        raise BuildMissing('VANTOREL_OUT_DIR and VANTOREL_X64_BUILD_DIR must be set')
    build = build_for(os.environ.get('VANTOREL_E2E_BUILD', 'x64'), out_dir, x64_build_dir,
                      os.environ.get('VANTOREL_I686_BUILD_DIR'),
                      os.environ.get('VANTOREL_WINE32_DIR'))
    if build.emulated:
        # Runs wherever the emulator runs: only a missing or broken one stops it.
        check_wine32(os.environ['VANTOREL_WINE32_DIR'], build.wine)
        print('the %s build runs under emulation (qemu-i386)' % build.name, file=sys.stderr)
    elif build.bits == 32:
        reason = cannot_run_32_bit_code()
        if reason and build.name == 'i686-wow64':
            print('SKIPPED: the %s build cannot run here: %s; WoW64 needs the machine\'s '
                  '32-bit mode (emulation runs only the i686-32 build)' % (build.name, reason),
                  file=sys.stderr)
            sys.exit(SKIP_STATUS)
        if reason:
            raise BuildMissing('%s, but %s holds the native 32-bit Wine: run tests/wine32/'
                               'fetch.sh with VANTOREL_WINE32 unset or emulated'
                               % (reason, os.environ['VANTOREL_WINE32_DIR']))
        check_wine32(os.environ['VANTOREL_WINE32_DIR'])
    return build


def launch_and_netsh(build):
    """(launch.exe, fake_netsh.exe) of build: the helpers of its own bitness."""
    return tool_paths(os.path.dirname(build.tools_dir))


def wide(text):
    """The UTF-16LE bytes of text, lone surrogates included."""
    return text.encode('utf-16-le', 'surrogatepass')


def from_wide(data):
    return data.decode('utf-16-le', 'surrogatepass')


def split_program(command_line):
    if command_line.startswith('"'):
        end = command_line.find('"', 1)
        if end < 0:
            return command_line[1:], ''
        program, rest = command_line[1:end], command_line[end + 1:]
    else:
        end = len(command_line)
        for i, unit in enumerate(command_line):
            if unit in ' \t':
                end = i
                break
        program, rest = command_line[:end], command_line[end:]
    return program, rest[1:] if rest[:1] in (' ', '\t') else rest


def _parse_record(line):
    fields = dict(field.split('=', 1) for field in line.split(' '))
    return Record(command_line=from_wide(bytes.fromhex(fields['cmd'])),
                  flags=int(fields['flags'], 16),
                  show=int(fields['show'], 16),
                  current_directory=from_wide(bytes.fromhex(fields['cwd'])),
                  parent=int(fields['parent'], 16),
                  pid=int(fields['pid'], 16),
                  start=int(fields['start'], 16),
                  end=None)


class NetshTextError(Exception):
    """The netsh stand-in was given a command it cannot apply to the store."""


def _parse_records(lines):
    """The records, each with the end time of its "end" line and the outcome
    of its "fw" line, if any: those of the latest record of its process ID
    before it (IDs are reused)."""
    records, latest = [], {}
    for line in lines:
        if line.startswith('fw '):
            fields = dict(field.split('=', 1) for field in line.split(' ')[1:])
            index = latest.get(int(fields['pid'], 16))
            if 'error' in fields:
                raise NetshTextError('netsh stand-in: %s, for %r' % (
                    from_wide(bytes.fromhex(fields['error'])),
                    records[index].command_line if index is not None else None))
            if index is not None:
                records[index] = records[index]._replace(
                    firewall_exit=int(fields['exit'], 16),
                    firewall_text=from_wide(bytes.fromhex(fields['text'])))
        elif line.startswith('end '):
            fields = dict(field.split('=', 1) for field in line.split(' ')[1:])
            index = latest.get(int(fields['pid'], 16))
            if index is not None:
                records[index] = records[index]._replace(end=int(fields['at'], 16))
        else:
            record = _parse_record(line)
            latest[record.pid] = len(records)
            records.append(record)
    return records


class WinePrefix:
    def __init__(self, root, launch_exe, build=None):
        self.root = root
        self.path = os.path.join(root, 'prefix')
        self.launch_exe = launch_exe
        self.build = build or Build('x64', 64, None, None, None, WINE, {}, SYSTEM32,
                                    'C:\\Program Files', '/reg:64', '/reg:64')
        self.wine = self.build.wine
        self.last_run = None
        self._requests = 0

    def environment(self, code_page=1252):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(('LC_', 'WINE')) and key not in ('DISPLAY', 'WAYLAND_DISPLAY')}
        env.update(
            WINEPREFIX=self.path,
            WINEDEBUG='-all',
            # The stand-in, not Wine's builtin netsh; no Mono or Gecko setup;
            # and no menu entries of this machine's desktop for the Start-menu
            # entries a package makes in the prefix.
            WINEDLLOVERRIDES='netsh.exe=n;winemenubuilder.exe=d;mscoree,mshtml=',
            # Picks the ANSI code page; launch.exe reports the one in use.
            LANG=LOCALES[code_page],
            LC_ALL=LOCALES[code_page],
        )
        env.update(self.build.environment)
        return env

    def _wine(self, *arguments, code_page=1252):
        """Runs a wine command; returns (exit status, stdout bytes, stderr bytes).

        The output goes through files, not pipes: the server and services a
        wine command starts outlive it and would hold a pipe open."""
        with open(os.path.join(self.root, 'wine.out'), 'w+b') as out, \
                open(os.path.join(self.root, 'wine.err'), 'w+b') as err:
            done = subprocess.run(arguments, env=self.environment(code_page), cwd=self.root,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  timeout=run_timeout(self.build))
            out.seek(0)
            err.seek(0)
            return done.returncode, out.read(), err.read()[-2000:]

    def boot(self):
        os.makedirs(self.path, exist_ok=True)
        # Persistent, so every later run finds the server and the services up.
        self._wine(WINESERVER, '-p')
        status, _, errors = self._wine(self.wine, 'wineboot', '-i')
        if status != 0:
            raise LaunchError('wineboot -i failed: %r' % errors)
        self.copy_in(self.launch_exe, 'C:\\e2e-launch\\launch.exe')

    def close(self):
        if os.path.isdir(self.path):
            self._wine(WINESERVER, '-k')
            self._wine(WINESERVER, '-w')
        shutil.rmtree(self.root, ignore_errors=True)

    def unix_path(self, windows_path):
        if windows_path[:3].lower() != 'c:\\':
            raise ValueError('only C:\\ paths map into the prefix: %r' % windows_path)
        parts = [part for part in windows_path[3:].split('\\') if part]
        return os.path.join(self.path, 'drive_c', *parts)

    def copy_in(self, unix_file, windows_path):
        target = self.unix_path(windows_path)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(unix_file, target)
        return target

    def install_netsh(self, fake_netsh_exe, folder=None):
        return self.copy_in(fake_netsh_exe, (folder or self.build.system32) + '\\netsh.exe')

    def remove_netsh(self, folder=None):
        folder = folder or self.build.system32
        try:
            os.remove(self.unix_path(folder + '\\netsh.exe'))
        except FileNotFoundError:
            pass

    def _log_path(self, folder):
        return self.unix_path((folder or self.build.system32) + '\\netsh.exe.log')

    def log_exists(self, folder=None):
        return os.path.exists(self._log_path(folder))

    def take_records(self, folder=None):
        path = self._log_path(folder)
        try:
            with open(path, encoding='ascii') as log:
                lines = log.read().splitlines()
        except FileNotFoundError:
            return []
        os.remove(path)
        return _parse_records(lines)

    def set_netsh_sleep(self, ms, folder=None, only=None):
        path = self.unix_path((folder or self.build.system32) + '\\netsh.exe.sleep')
        if ms is None and not only:
            if os.path.exists(path):
                os.remove(path)
            return
        lines = ['%d %s' % (text_ms, wide(text).hex()) for text, text_ms in (only or {}).items()]
        if ms is not None:
            lines.append('%d' % ms)
        with open(path, 'w', encoding='ascii') as out:
            out.write(''.join(line + '\n' for line in lines))

    def run(self, command_line, current_directory, program=None, code_page=1252):
        self._requests += 1
        request = 'C:\\e2e-launch\\request-%d.txt' % self._requests
        fields = [wide('' if program is None else program),
                  wide(current_directory), wide(command_line)]
        request_file = self.unix_path(request)
        with open(request_file, 'w', encoding='ascii') as out:
            out.write(''.join(field.hex() + '\n' for field in fields))
        try:
            status, output, errors = self._wine(self.wine, 'C:\\e2e-launch\\launch.exe', request,
                                                code_page=code_page)
        finally:
            os.remove(request_file)
        output = output.decode('ascii', 'replace')
        values = dict(line.split(' ', 1) for line in output.splitlines() if ' ' in line)
        if status != 0 or 'error' in values or not {'status', 'processes', 'acp'} <= values.keys():
            raise LaunchError('launch.exe failed (exit %d): %s %r'
                              % (status, output.strip(), errors))
        self.last_run = RunResult(status=int(values['status']),
                                  processes=int(values['processes']),
                                  code_page=int(values['acp']))
        return self.last_run.status
