"""Runs drop_client.exe, the stand-in for Explorer, in a Wine prefix made
for VantorelShell.exe, and reads what it saw.

Standard library only; run with /usr/bin/python3 beside winetest.py. The
build, and so the wine binary, the helpers and where netsh.exe goes, is
winetest's (winetest.selected_build(); see the top of winetest.py).

    prefix = ShellPrefix(root, launch_exe, build)  # a winetest.WinePrefix
    prefix.boot()
    prefix.reg('add', key, ...)             # reg.exe; raises when it fails
    prefix.reg('add', key, ..., view=build.registry_view)  # /reg:32|64 or none
    run = drop(prefix, client, class_id, 'C:\\Apps', ['Tool.exe'])
    image = minimal_image()                 # bytes the companion takes for a program
    hold_desktop(prefix)                    # Wine's desktop kept out of the clients' jobs

drop(prefix, client, class_id, folder, files, formats='all', drop='yes',
items=(), then=None) runs the client (a C:\\ path in the prefix) for a
selection of files in folder, which it makes first (each a minimal program
image), and returns a Run; formats 'shell-items' hides the data object's
CF_HDROP list, drop 'no' leaves after DragEnter. items adds to the selection,
after files and in order, ('file', name), ('text', name), ('dir', name),
('shortcut', name, target) or ('held', name), a program file the client
holds open for writing (as a download is) until it ends; then, a second class ID, has the selection
dropped on that class too before the first drop target is let go.

drops(prefix, client, selections) has the client drop each selection, a
Selection(after_ms, hold_ms, class_id, folder, files, items), from a thread
of its own, after_ms milliseconds after the first (and, with an item ('await',
name), once the named event is set), holding its drop target
hold_ms after its Drop (process 0), or from a thread of client process
process (1, 2, ...: a drop_client.exe of its own in the run's job, as
another Explorer process is); it returns a Run whose dropped holds each
selection's HRESULT and whose drop is the first failure (or 0).

menu(prefix, client, class_id, folder, files, items=(), invoke=None,
disconnected=False, quiet_ms=None) has the client ask the context menu
handler of class_id, in process, for the selection of files and items in
folder (items as for drop, and ('virtual', parsing name): a namespace item
of no folder) as Windows 11's first menu asks it, and invoke the
sub-command of that index; disconnected gives it a selection whose calls
all fail instead. It returns a Run whose drop is Invoke's HRESULT and whose
menu is a Menu: each answer as (HRESULT, value) by ('menu', call) or
(sub-command index, call), the call 'state', 'title', 'icon', 'flags',
'canonical' or 'subcommands', and unload, DllCanUnloadNow's HRESULTs while
the handler was held and after. When nothing starts within quiet_ms
(default 2000) of the calls, the run ends.

run_processes(prefix, client, starts, boxes_ms=0) has the client start,
instead of a drop, each (after_ms, command_line) of starts that many
milliseconds after it began, in its job, and returns a Run as drop does
(drop 0); with boxes_ms, each box is closed only that long after it was
read.

Run(drop, events, images, boxes, statuses, records, ended, icons, progress,
dropped): the HRESULT of activation, DragEnter and Drop; ('start'|'end',
pid) in the order the job reported them (not of Wine's own desktop
process, which a process of the run may have started again); the image
path of each process that ran long enough to be asked; (pid, text) of each
result box, in order; the exit status of each process still there when it
was reported; the netsh records (winetest.Record) the run left; for each
process that ended after the drop targets were let go, how many
milliseconds after; (pid, icon, foreground) of each box, icon 'error',
'warning', 'information', 'question', 'none', 'other' or 'unreadable' (Wine
lets no other process read an icon's pixels); (pid, text) of each new text
of a progress window, its lines joined with newlines; and, for drops, the
HRESULT of each selection's drop.
"""

import collections
import os
import subprocess
import tempfile
import time
import unittest

import winetest

# Wine's desktop process, which the first process that needs it starts.
DESKTOP = '\\windows\\system32\\explorer.exe'

Run = collections.namedtuple('Run', 'drop events images boxes statuses records ended icons '
                                  'progress dropped menu', defaults=((), None))
Menu = collections.namedtuple('Menu', 'answers unload')
Selection = collections.namedtuple('Selection',
                                   'after_ms hold_ms class_id folder files items process',
                                   defaults=((), 0))


class ShellPrefix(winetest.WinePrefix):
    """A prefix whose programs can make windows, and files of any name.

    The client makes its files through Windows, and Wine can only name files
    outside ASCII on disk under a UTF-8 locale that the machine has: C.UTF-8
    always is, and gives the ANSI code page 1252 too. Every program of the
    prefix runs under it, since Wine's services do not start for programs of
    another locale. Wine's null display driver makes real windows without a
    display, so the result box exists and can be read.

    A test may set locale to another UTF-8 locale for a while: Wine takes the
    UI language of the programs then started from it."""

    locale = 'C.UTF-8'

    def environment(self, code_page=1252):
        if code_page != 1252:
            raise ValueError('this prefix has the ANSI code page 1252 only')
        environment = super().environment(code_page)
        environment.update(LANG=self.locale, LC_ALL=self.locale)
        return environment

    def reg(self, *arguments, view=None):
        arguments += (view,) if view else ()
        status, _, errors = self._wine(self.wine, 'reg', *arguments)
        if status != 0:
            raise RuntimeError('reg %s failed: %r' % (' '.join(arguments), errors))

    def boot(self):
        super().boot()
        self.reg('add', 'HKCU\\Software\\Wine\\Drivers', '/v', 'Graphics', '/d', 'null', '/f')
        # The desktop and services again, now with the null driver.
        self._wine(winetest.WINESERVER, '-k')
        self._wine(winetest.WINESERVER, '-w')
        self._wine(winetest.WINESERVER, '-p')
        status, _, errors = self._wine(self.wine, 'wineboot')
        if status != 0:
            raise winetest.LaunchError('wineboot failed: %r' % errors)


def _prefix_processes(prefix, name):
    """IDs of this prefix's Wine processes whose command line holds name."""
    found = []
    for pid in os.listdir('/proc'):
        try:
            with open('/proc/%s/cmdline' % pid, 'rb') as cmdline, \
                    open('/proc/%s/environ' % pid, 'rb') as environ:
                if (name.encode() in cmdline.read().lower() and
                        b'WINEPREFIX=' + prefix.path.encode() + b'\0' in environ.read() + b'\0'):
                    found.append(int(pid))
        except (OSError, ValueError):
            continue
    return found


def hold_desktop(prefix, wait_seconds=120):
    """Keeps a window open in prefix (Wine's notepad, outside any client's
    job) until the prefix's server is stopped, and waits until Wine's
    desktop process runs. Wine ends its desktop process a while after the
    last window closes and starts it again for the next program that needs
    one: started by a program in a client's job, it would stay in that job,
    and the client would wait for it. Tests that make slow changes to the
    prefix between runs (seeding a large firewall store, reg.exe) hold it."""
    prefix.desktop_holder = subprocess.Popen(
        [prefix.wine, 'notepad.exe'], env=prefix.environment(), cwd=prefix.root,
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + wait_seconds * winetest.time_scale(prefix.build)
    while time.monotonic() < deadline:
        if _prefix_processes(prefix, 'notepad.exe') and _prefix_processes(prefix, 'explorer.exe'):
            time.sleep(1)  # the notepad window on the desktop
            return
        time.sleep(0.2)
    raise winetest.LaunchError('Wine\'s desktop did not start for notepad.exe')


def minimal_image():
    """The smallest file the companion takes for a program: "MZ", e_lfanew
    0x40, and "PE\\0\\0" there."""
    image = bytearray(0x80)
    image[0:2] = b'MZ'
    image[0x3C] = 0x40
    image[0x40:0x44] = b'PE\0\0'
    return bytes(image)


def own_tests(loader, case_class):
    """The tests case_class defines itself, not those of the class it builds
    on, which has its own file (for a module's load_tests)."""
    names = [name for name in loader.getTestCaseNames(case_class) if name in case_class.__dict__]
    return unittest.TestSuite(case_class(name) for name in names)


def _wide_hex(text):
    return winetest.wide(text).hex()


def _item_lines(files, items):
    lines = ['file ' + _wide_hex(name) for name in files]
    lines += [' '.join([item[0]] + [_wide_hex(value) for value in item[1:]]) for item in items]
    return lines


def drop(prefix, client, class_id, folder, files, formats='all', drop='yes', items=(), then=None):
    lines = ['class ' + _wide_hex(class_id), 'folder ' + _wide_hex(folder),
             'formats ' + formats, 'drop ' + drop]
    lines += _item_lines(files, items)
    if then is not None:
        lines.append('then ' + _wide_hex(then))
    return _client_run(prefix, client, lines)


def drops(prefix, client, selections, environment=None):
    lines = []
    for selection in selections:
        lines.append('select %d %d %s %s %d' % (selection.after_ms, selection.hold_ms,
                                                _wide_hex(selection.class_id),
                                                _wide_hex(selection.folder), selection.process))
        lines += _item_lines(selection.files, selection.items)
    return _client_run(prefix, client, lines, environment)


def menu(prefix, client, class_id, folder, files, items=(), invoke=None, disconnected=False,
         quiet_ms=None):
    lines = ['menu ' + _wide_hex(class_id), 'folder ' + _wide_hex(folder)]
    lines += _item_lines(files, items)
    if invoke is not None:
        lines.append('invoke %d' % invoke)
    if disconnected:
        lines.append('disconnected yes')
    if quiet_ms is not None:
        lines.append('quiet %d' % quiet_ms)
    return _client_run(prefix, client, lines)


def _menu_answer(fields):
    """(key, (HRESULT, value)) of a "menu" or "sub" line's fields."""
    key = ('menu', fields[1]) if fields[0] == 'menu' else (int(fields[1]), fields[2])
    rest = fields[2:] if fields[0] == 'menu' else fields[3:]
    result, value = int(rest[0], 16), rest[1] if len(rest) > 1 else ''
    if key[1] in ('title', 'icon', 'canonical'):
        value = winetest.from_wide(bytes.fromhex(value))
    elif key[1] in ('state', 'flags'):
        value = int(value, 16)
    return key, (result, value)


def run_processes(prefix, client, starts, boxes_ms=0):
    return _client_run(prefix, client, ['boxes %d' % boxes_ms] +
                       ['run %d %s' % (after_ms, _wide_hex(command_line))
                        for after_ms, command_line in starts])


def _client_run(prefix, client, lines, environment=None):
    request = client.rsplit('\\', 1)[0] + '\\request.txt'
    with open(prefix.unix_path(request), 'w', encoding='ascii') as out:
        out.write(''.join(line + '\n' for line in lines))
    with tempfile.TemporaryFile() as output:
        # Output through a file: processes the run starts may outlive it.
        done = subprocess.run([prefix.wine, client, request],
                              env=dict(prefix.environment(), **(environment or {})),
                              cwd=prefix.root, stdin=subprocess.DEVNULL, stdout=output,
                              stderr=subprocess.DEVNULL, timeout=winetest.run_timeout(prefix.build))
        output.seek(0)
        text = output.read().decode('ascii')
    os.remove(prefix.unix_path(request))
    if done.returncode != 0 or 'error' in text:
        raise winetest.LaunchError('drop_client.exe failed (exit %d): %s'
                                   % (done.returncode, text[-2000:]))
    events, images, boxes, statuses, ended, icons, progress = [], {}, [], {}, {}, [], []
    drop_result = None
    dropped = []
    answers, unload = {}, None
    for line in text.splitlines():
        fields = line.split(' ')
        if fields[0] == 'drop':
            drop_result = int(fields[1], 16)
        elif fields[0] == 'menu' and fields[1] == 'unload':
            unload = (int(fields[2], 16), int(fields[3], 16))
        elif fields[0] in ('menu', 'sub'):
            key, answer = _menu_answer(fields)
            answers[key] = answer
        elif fields[0] == 'dropped':
            dropped.append(int(fields[2], 16))
        elif fields[0] in ('start', 'end'):
            events.append((fields[0], int(fields[1])))
        elif fields[0] == 'image':
            images[int(fields[1])] = winetest.from_wide(bytes.fromhex(fields[2]))
        elif fields[0] == 'box':
            boxes.append((int(fields[1]), winetest.from_wide(bytes.fromhex(fields[2]))))
        elif fields[0] == 'boxicon':
            icons.append((int(fields[1]), fields[2], fields[3] == '1'))
        elif fields[0] == 'progress':
            progress.append((int(fields[1]), winetest.from_wide(bytes.fromhex(fields[2]))))
        elif fields[0] == 'status':
            statuses[int(fields[1])] = int(fields[2])
        elif fields[0] == 'ended':
            ended[int(fields[1])] = int(fields[2])
    # Wine's desktop process, when a process of the run started it again, is
    # none of the run's.
    desktop = {pid for pid, image in images.items() if image.lower().endswith(DESKTOP)}
    events = [(event, pid) for event, pid in events if pid not in desktop]
    return Run(drop_result, events, images, boxes, statuses, prefix.take_records(), ended, icons,
               progress, tuple(dropped), Menu(answers, unload) if answers else None)


PROBE = 'C:\\probe\\win32_probe.exe'


def short_path(prefix, build, path):
    """The 8.3 spelling Wine gives the existing file path: GetShortPathNameW's
    answer, asked through win32_probe.exe (copied into the prefix once)."""
    if not os.path.isfile(prefix.unix_path(PROBE)):
        prefix.copy_in(os.path.join(build.tools_dir, 'win32_probe.exe'), PROBE)
    status, out, errors = prefix._wine(prefix.wine, PROBE, 'names', path)
    fields = dict(line.split(' ', 1) for line in out.decode('ascii').splitlines() if ' ' in line)
    if status != 0 or fields.get('short', 'none').split(' ')[0] == 'none':
        raise RuntimeError('no short name for %s: %r %r' % (path, out, errors))
    return bytes.fromhex(fields['short'].split(' ')[0]).decode('utf-16-le')
