"""Runs Windows programs under wine64 in a throwaway prefix and reads what a
recording stand-in for netsh.exe saw when it was started.

Standard library only; run with /usr/bin/python3.

    launch_exe, fake_netsh_exe = tool_paths(x64_build_dir)
    prefix = WinePrefix(root, launch_exe)  # root: a folder of its own
    prefix.boot()                          # fresh prefix, server kept running
    prefix.install_netsh(fake_netsh_exe)   # as C:\\windows\\system32\\netsh.exe
    status = prefix.run('app.exe block x.exe', 'C:\\', 'C:\\app\\app.exe')
    records = prefix.take_records()        # read and clear netsh.exe.log
    prefix.close()                         # stop the server, remove root

tool_paths(x64_build_dir) -> (launch.exe, fake_netsh.exe) of the x86-64 build.

WinePrefix(root, launch_exe): a prefix in root/prefix. Its programs run
without a display, with netsh.exe loaded from disk rather than as Wine's
builtin, and with the ANSI code page of LOCALES[1252] (Wine takes it from
LC_ALL) unless a run names another.
  .boot()                        wineboot -i under a persistent wineserver.
  .close()                       wineserver -k, then removes root.
  .environment()                 the environment every wine command gets.
  .unix_path(windows_path)       the file behind a C:\\ path (str); the
                                 case must match the folders on disk.
  .copy_in(unix_file, windows_path)  copies a file in, making its folders.
  .install_netsh(fake_netsh_exe, folder=SYSTEM32)  copies the stand-in in
                                 as <folder>\\netsh.exe.
  .remove_netsh(folder=SYSTEM32) deletes <folder>\\netsh.exe if present.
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
  .take_records(folder=SYSTEM32) -> [Record]: the records in
                                 <folder>\\netsh.exe.log, oldest first; the
                                 log is removed.
  .log_exists(folder)            whether <folder>\\netsh.exe.log exists.

Record(command_line, flags, show, current_directory, parent, pid, start, end):
GetCommandLineW and the current directory as str (lone surrogates kept),
STARTUPINFO dwFlags and wShowWindow, the ID of the process that started
netsh, its own ID, and the system times (ms) it began and, when a sleep was
asked for (set_netsh_sleep) and it lived to the end of it, ended (else None).
  .set_netsh_sleep(ms, folder=SYSTEM32, only=None)  each later netsh sleeps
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
import os
import shutil
import subprocess

WINE = '/usr/lib/wine/wine64'
WINESERVER = '/usr/lib/wine/wineserver'
SYSTEM32 = 'C:\\windows\\system32'
# The locale that gives Wine each ANSI code page.
LOCALES = {1252: 'en_US.UTF-8', 932: 'ja_JP.UTF-8', 950: 'zh_TW.UTF-8', 1251: 'ru_RU.UTF-8'}
STARTF_USESHOWWINDOW = 0x1
SW_HIDE = 0

# A run that outlasts this is hung; launch.exe gives up on its own earlier.
RUN_TIMEOUT_SECONDS = 300

Record = collections.namedtuple(
    'Record', 'command_line flags show current_directory parent pid start end')
RunResult = collections.namedtuple('RunResult', 'status processes code_page')


class LaunchError(Exception):
    pass


def tool_paths(x64_build_dir):
    folder = os.path.join(x64_build_dir, 'e2e')
    return os.path.join(folder, 'launch.exe'), os.path.join(folder, 'fake_netsh.exe')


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


def _parse_records(lines):
    """The records, each with the end time of its "end" line, if any: that
    of the latest record of its process ID before it (IDs are reused)."""
    records, latest = [], {}
    for line in lines:
        if line.startswith('end '):
            fields = dict(field.split('=', 1) for field in line.split(' ')[1:])
            index = latest.pop(int(fields['pid'], 16), None)
            if index is not None:
                records[index] = records[index]._replace(end=int(fields['at'], 16))
        else:
            record = _parse_record(line)
            latest[record.pid] = len(records)
            records.append(record)
    return records


class WinePrefix:
    def __init__(self, root, launch_exe):
        self.root = root
        self.path = os.path.join(root, 'prefix')
        self.launch_exe = launch_exe
        self.last_run = None
        self._requests = 0

    def environment(self, code_page=1252):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(('LC_', 'WINE')) and key not in ('DISPLAY', 'WAYLAND_DISPLAY')}
        env.update(
            WINEPREFIX=self.path,
            WINEDEBUG='-all',
            # The stand-in, not Wine's builtin netsh; no Mono or Gecko setup.
            WINEDLLOVERRIDES='netsh.exe=n;mscoree,mshtml=',
            # Picks the ANSI code page; launch.exe reports the one in use.
            LANG=LOCALES[code_page],
            LC_ALL=LOCALES[code_page],
        )
        return env

    def _wine(self, *arguments, code_page=1252):
        """Runs a wine command; returns (exit status, stdout bytes, stderr bytes).

        The output goes through files, not pipes: the server and services a
        wine command starts outlive it and would hold a pipe open."""
        with open(os.path.join(self.root, 'wine.out'), 'w+b') as out, \
                open(os.path.join(self.root, 'wine.err'), 'w+b') as err:
            done = subprocess.run(arguments, env=self.environment(code_page), cwd=self.root,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  timeout=RUN_TIMEOUT_SECONDS)
            out.seek(0)
            err.seek(0)
            return done.returncode, out.read(), err.read()[-2000:]

    def boot(self):
        os.makedirs(self.path, exist_ok=True)
        # Persistent, so every later run finds the server and the services up.
        self._wine(WINESERVER, '-p')
        status, _, errors = self._wine(WINE, 'wineboot', '-i')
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

    def install_netsh(self, fake_netsh_exe, folder=SYSTEM32):
        return self.copy_in(fake_netsh_exe, folder + '\\netsh.exe')

    def remove_netsh(self, folder=SYSTEM32):
        try:
            os.remove(self.unix_path(folder + '\\netsh.exe'))
        except FileNotFoundError:
            pass

    def _log_path(self, folder):
        return self.unix_path(folder + '\\netsh.exe.log')

    def log_exists(self, folder=SYSTEM32):
        return os.path.exists(self._log_path(folder))

    def take_records(self, folder=SYSTEM32):
        path = self._log_path(folder)
        try:
            with open(path, encoding='ascii') as log:
                lines = log.read().splitlines()
        except FileNotFoundError:
            return []
        os.remove(path)
        return _parse_records(lines)

    def set_netsh_sleep(self, ms, folder=SYSTEM32, only=None):
        path = self.unix_path(folder + '\\netsh.exe.sleep')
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
            status, output, errors = self._wine(WINE, 'C:\\e2e-launch\\launch.exe', request,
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
