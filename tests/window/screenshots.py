"""Takes the README's pictures, each as Wine draws it on a virtual display
(Xvfb), of the x86-64 build under wine64 over the firewall double's rules:
the shell's context menu for a program with the companion's verbs
registered as the package registers them, the entries of the Windows 11 menu
handler as a test program builds them into a menu from the handler's answers
(Wine's shell puts no such handler into a menu), the worker's result box
after a block of two programs, its progress window while a netsh made slow
runs, and the companion's window in English and in Japanese. Run by hand
after ./build.sh; it needs Debian's xvfb, x11-apps (xwd) and
fonts-ipafont-gothic (Japanese), and installs what is missing with apt-get.

    /usr/bin/python3 tests/window/screenshots.py [OUTPUT_FOLDER]   (default docs/)

Writes menu-en.png, menu11-en.png, box-en.png, progress-en.png,
window-en.png and window-ja.png: each the one window alone, frame included,
cropped from the screen (menu11-en.png: the menu and its open sub-menu, the
screen between them transparent), as 8-bit palette PNGs.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as tree

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
WXS = os.path.join(ROOT, 'package', 'Vantorel.wxs')
CLASSES = os.path.join(ROOT, 'cmake', 'shell_classes.cmake')
sys.path[:0] = [os.path.join(HERE, '..', 'e2e'), os.path.join(HERE, '..', 'shell'), HERE]
import firewalldouble as fd  # noqa: E402
import shellwine  # noqa: E402
import winetest  # noqa: E402
from test_window_wine import rule_name  # noqa: E402
from windowsession import CLIENT_FOLDER, WindowSession  # noqa: E402

PACKAGES = {'Xvfb': 'xvfb', 'xwd': 'x11-apps'}
FONT_PACKAGE = 'fonts-ipafont-gothic'
JAPANESE_FONT = 'IPAPGothic'
DISPLAY = ':93'
SCREEN = (1280, 800)
LOCALES = {'en': 'en_US.UTF-8', 'ja': 'ja_JP.UTF-8'}
# The progress window's picture: a worker blocking this many programs, each
# netsh taking NETSH_MS, pictured when its count first says PROGRESS_DONE or more.
PROGRESS_COUNT = 12
PROGRESS_DONE = 5
NETSH_MS = 1500
COUNT = {'en': 'Vantorel has rules for 6 programs.', 'ja': 'Vantorel のルールがあるプログラム: 6 個'}


def install_missing():
    missing = [package for program, package in PACKAGES.items() if shutil.which(program) is None]
    done = subprocess.run(['dpkg-query', '-W', '-f=${Status}', FONT_PACKAGE],
                          capture_output=True, text=True, check=False)
    if 'install ok installed' not in done.stdout:
        missing.append(FONT_PACKAGE)
    if missing:
        sudo = [] if os.geteuid() == 0 else ['sudo']
        subprocess.run(sudo + ['apt-get', 'install', '-y', '-q'] + missing, check=True,
                       env=dict(os.environ, DEBIAN_FRONTEND='noninteractive'))


# The descriptions of the window tests' described program (described.rc).
DESCRIBED = ('Vantorel test program', 'Vantorel-Testprogramm')


def described_program(template, description):
    """The described program's bytes with description as the FileDescription
    of both its translations (as long as theirs at most: the rest is nulls,
    where a string value ends)."""
    image = template
    for text in DESCRIBED:
        if len(description) > len(text):
            raise ValueError('too long a description: %r' % description)
        image = image.replace(text.encode('utf-16-le'),
                              description.ljust(len(text), '\0').encode('utf-16-le'))
    return image


def xwd_to_png(xwd, png, box, shapes=None):
    """An X window dump of a TrueColor screen (24 or 32 bits a pixel), cropped to box
    (left, top, right, bottom), as an 8-bit palette PNG (PIL): Wine's windows have
    few colours, so the palette mostly holds them all. With shapes (boxes within
    box), what lies outside them all is transparent rather than the bare screen."""
    from PIL import Image, ImageDraw
    with open(xwd, 'rb') as dump:
        data = dump.read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height, byte_order, bits_per_pixel, bytes_per_line, colours = \
        fields[0], fields[4], fields[5], fields[7], fields[11], fields[12], fields[19]
    pixels = data[header_size + colours * 12:][:bytes_per_line * height]
    layouts = {(24, 0): 'BGR', (24, 1): 'RGB', (32, 0): 'BGRX', (32, 1): 'XRGB'}
    image = Image.frombytes('RGB', (width, height), pixels, 'raw',
                            layouts[(bits_per_pixel, byte_order)], bytes_per_line)
    image = image.crop(box)
    # The bare screen is one colour: then the window was gone, or not drawn yet.
    if len(image.getcolors(box_area(box)) or ()) < 4:
        raise RuntimeError('nothing drawn at %r for %s' % (box, png))
    if not shapes:
        image.quantize(colors=256, dither=Image.Dither.NONE).save(png, optimize=True)
        print('wrote %s' % png)
        return
    # The palette's last entry stands for transparent.
    image = image.quantize(colors=TRANSPARENT, dither=Image.Dither.NONE)
    palette = image.getpalette()[:TRANSPARENT * 3]
    image.putpalette(palette + [0] * (TRANSPARENT * 3 - len(palette)) + [0, 0, 0])
    inside = Image.new('1', image.size, 0)
    for left, top, right, bottom in shapes:
        ImageDraw.Draw(inside).rectangle((left - box[0], top - box[1], right - box[0] - 1,
                                          bottom - box[1] - 1), fill=1)
    image.paste(TRANSPARENT, mask=inside.point(lambda value: 255 - value * 255, 'L'))
    image.save(png, optimize=True, transparency=TRANSPARENT)
    print('wrote %s' % png)


TRANSPARENT = 255


def box_area(box):
    return max(1, (box[2] - box[0]) * (box[3] - box[1]))


def shoot(prefix, png, box, shapes=None):
    """The screen now, cropped to box, as png (see xwd_to_png)."""
    xwd = os.path.join(prefix.root, 'screen.xwd')
    with open(xwd, 'wb') as dump:
        subprocess.run(['xwd', '-root', '-silent', '-display', DISPLAY], stdout=dump, check=True)
    xwd_to_png(xwd, png, box, shapes)


class DisplayPrefix(shellwine.ShellPrefix):
    """A prefix whose programs draw on the virtual display, Wine drawing the
    windows' frames itself (no window manager)."""

    def environment(self, code_page=1252):
        environment = super().environment(code_page)
        environment['DISPLAY'] = DISPLAY
        return environment

    def boot(self):
        super().boot()
        self.reg('add', 'HKCU\\Software\\Wine\\Drivers', '/v', 'Graphics', '/d', 'x11', '/f')
        self.reg('add', 'HKCU\\Software\\Wine\\X11 Driver', '/v', 'Managed', '/d', 'N', '/f')
        self.reg('add', 'HKCU\\Software\\Wine\\X11 Driver', '/v', 'Decorated', '/d', 'Y', '/f')
        self.restart()

    def restart(self):
        """The server and services again, with the settings as they are now."""
        self._wine(winetest.WINESERVER, '-k')
        self._wine(winetest.WINESERVER, '-w')
        self._wine(winetest.WINESERVER, '-p')

    def replace_fonts(self, face):
        """Wine's dialog and message fonts drawn with face (a font of the
        machine's), or, with None, as Wine draws them."""
        key = 'HKCU\\Software\\Wine\\Fonts\\Replacements'
        for replaced in ('Tahoma', 'MS Shell Dlg', 'MS UI Gothic', 'Microsoft Sans Serif'):
            if face is None:
                self._wine(self.wine, 'reg', 'delete', key, '/v', replaced, '/f')
            else:
                self.reg('add', key, '/v', replaced, '/d', face, '/f')
        self.restart()


def class_ids():
    """The shell classes' IDs by name (BLOCK, UNBLOCK, MENU, ...)."""
    with open(CLASSES, encoding='ascii') as source:
        return dict(re.findall(r'set\(VANTOREL_(\w+)_CLASS_ID "(\{[^}]+\})"\)', source.read()))


def package_verbs(companion):
    """The companion's classes and the verbs on .exe files, as the package
    writes them (its components DropTargetClasses and ContextMenu): (key,
    value name or None for the default value, data), the companion's path
    and the class IDs put in."""
    ids = class_ids()
    names = {'BlockClassId': ids['BLOCK'], 'UnblockClassId': ids['UNBLOCK']}
    space = {'wix': 'http://schemas.microsoft.com/wix/2006/wi'}
    values = []
    for component in tree.parse(WXS).getroot().iterfind('.//wix:Component', space):
        if component.get('Id') not in ('DropTargetClasses', 'ContextMenu'):
            continue
        for value in component.iterfind('wix:RegistryValue', space):
            data = value.get('Value').replace('[#VantorelShellExe]', companion)
            data = re.sub(r'\$\(var\.(\w+)\)', lambda found: names[found.group(1)], data)
            key = re.sub(r'\$\(var\.(\w+)\)', lambda found: names[found.group(1)], value.get('Key'))
            values.append(('HKCR\\' + key, value.get('Name'), data))
    if not values:
        raise RuntimeError('no verbs found in %s' % WXS)
    return values


def register_verbs(prefix, build, companion):
    for key, name, data in package_verbs(companion):
        which = ['/ve'] if name is None else ['/v', name]
        prefix.reg('add', key, *which, '/t', 'REG_SZ', '/d', data, '/f', view=build.registry_view)


def run_probe(prefix, build, probe, before, go, after, take_line):
    """(exit status, lines) of probe run in English with the arguments
    before, go and after, each line it prints handed to take_line; once
    take_line answers True (its picture taken), the go-ahead file go is
    written, on which the probe closes its menu and ends."""
    environment = dict(prefix.environment(), LANG='en_US.UTF-8', LC_ALL='en_US.UTF-8')
    probe_run = subprocess.Popen([prefix.wine, probe] + before + [go] + after,
                                 env=environment, cwd=prefix.root, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    lines = []
    try:
        for raw in probe_run.stdout:
            lines.append(raw.decode('ascii').rstrip('\r\n'))
            if take_line(lines[-1]):
                with open(prefix.unix_path(go), 'w', encoding='ascii') as out:
                    out.write('go\n')
        probe_run.wait(timeout=winetest.run_timeout(build))
    finally:
        if probe_run.poll() is None:
            probe_run.kill()
            probe_run.wait()
        probe_run.stdout.close()
    return probe_run.returncode, lines


def take_menu(prefix, build, out_dir):
    """The menu the shell shows for a program, with the mouse on Vantorel's
    block entry where the shell lists it; the entries it gave are printed."""
    probe = 'C:\\menu-probe\\context_menu_probe.exe'
    prefix.copy_in(os.path.join(build.client_dir, 'context_menu_probe.exe'), probe)
    program = 'C:\\Program Files\\Example Setup\\Updater.exe'
    entries, verbs = [], []

    def take_line(line):
        fields = line.split(' ')
        if fields[0] == 'item' and fields[2] != '-':
            verbs.append(winetest.from_wide(bytes.fromhex(fields[3])))
            entries.append(winetest.from_wide(bytes.fromhex(fields[4])))
        elif fields[0] == 'item':
            entries.append('-')
        elif fields[0] == 'place':
            shoot(prefix, os.path.join(out_dir, 'menu-en.png'),
                  tuple(int(value) for value in fields[2:6]))
            return True
        return False

    status, lines = run_probe(prefix, build, probe, [program], 'C:\\menu-probe\\go.txt',
                              ['Vantorel.Block'], take_line)
    if status != 0 or not any(line.startswith('place') for line in lines):
        raise winetest.LaunchError('context_menu_probe.exe failed (exit %s): %s'
                                   % (status, '\n'.join(lines)[-2000:]))
    print('the shell\'s menu for %s: %s' % (program, ' | '.join(entries)))
    if not {'vantorel.block', 'vantorel.unblock'} <= {verb.lower() for verb in verbs}:
        print('note: Wine\'s menu does not list both of Vantorel\'s verbs; the picture shows '
              'what it listed')


ECS_HIDDEN = 2
ECF_HASSUBCOMMANDS = 1


def register_menu_handler(prefix, build, companion):
    """VantorelMenu.dll beside the companion, its class in process as the
    package declares it (and as the menu's Wine test registers it); the
    class ID."""
    handler = companion.rsplit('\\', 1)[0] + '\\VantorelMenu.dll'
    prefix.copy_in(os.path.join(build.exe_dir, 'VantorelMenu.dll'), handler)
    class_id = class_ids()['MENU']
    key = 'HKCR\\CLSID\\%s\\InprocServer32' % class_id
    prefix.reg('add', key, '/ve', '/d', handler, '/f', view=build.system_view)
    prefix.reg('add', key, '/v', 'ThreadingModel', '/d', 'Apartment', '/f', view=build.system_view)
    return class_id


def read_probe_line(line, answers, items):
    """An "answer" or "item" line of command_menu_probe.exe into answers
    ((at, name): (HRESULT, value)) or items (position: (state, bitmap, label))."""
    fields = line.split(' ')
    if fields[0] == 'answer':
        at, name, result = fields[1], fields[2], int(fields[3], 16)
        value = fields[4] if len(fields) > 4 else ''
        if name in ('title', 'icon'):
            value = winetest.from_wide(bytes.fromhex(value))
        elif name in ('state', 'flags'):
            value = int(value, 16)
        answers[(at, name)] = (result, value)
    elif fields[0] == 'item':
        items[fields[1]] = (int(fields[2], 16), fields[3] == '1',
                            winetest.from_wide(bytes.fromhex(fields[4])))


def check_command_menu(answers, items):
    """That the shown menu holds exactly what the handler answered: its
    entry with its title and icon, and in its sub-menu the titles of the
    sub-commands it did not hide, in its order. Returns those titles."""
    def answered(at, name):
        result, value = answers.get((at, name), (1, None))
        if result != 0:
            raise winetest.LaunchError('the handler did not answer %s of %s: %r'
                                       % (name, at, answers.get((at, name))))
        return value

    if answered('top', 'state') & ECS_HIDDEN or not answered('top', 'flags') & ECF_HASSUBCOMMANDS:
        raise winetest.LaunchError('the handler shows no entry with sub-commands: %r' % answers)
    subs = sorted({int(at) for at, _ in answers if at.isdigit()})
    titles = [answered(str(at), 'title') for at in subs if not answered(str(at), 'state') & ECS_HIDDEN]
    top = items.get('0')
    shown = [items[position][2] for position in sorted(
        (position for position in items if position.startswith('0.')),
        key=lambda position: int(position[2:]))]
    if top is None or top[2] != answered('top', 'title') or not top[1] or shown != titles or \
            not titles or not answered('top', 'icon'):
        raise winetest.LaunchError('the menu holds %r, the handler answered %r' % (items, answers))
    return titles


def take_command_menu(prefix, build, companion, out_dir, programs):
    """What Vantorel's Windows 11 menu handler answers for a selection of
    programs, as command_menu_probe.exe builds it into a popup menu, with
    its entry's sub-menu open; the answers are printed."""
    class_id = register_menu_handler(prefix, build, companion)
    probe = 'C:\\menu-probe\\command_menu_probe.exe'
    prefix.copy_in(os.path.join(build.client_dir, 'command_menu_probe.exe'), probe)
    answers, items, menus, titles = {}, {}, [], []

    def take_line(line):
        read_probe_line(line, answers, items)
        if line.startswith('place menu '):
            menus.append(tuple(int(value) for value in line.split(' ')[2:6]))
        elif line == 'placed':
            titles.extend(check_command_menu(answers, items))
            if len(menus) != 2:
                raise winetest.LaunchError('not the menu and its sub-menu shown: %r' % menus)
            shoot(prefix, os.path.join(out_dir, 'menu11-en.png'),
                  (min(menu[0] for menu in menus), min(menu[1] for menu in menus),
                   max(menu[2] for menu in menus), max(menu[3] for menu in menus)), menus)
            return True
        return False

    status, lines = run_probe(prefix, build, probe, [class_id], 'C:\\menu-probe\\go11.txt',
                              programs, take_line)
    if status != 0 or 'placed' not in lines:
        raise winetest.LaunchError('command_menu_probe.exe failed (exit %s): %s'
                                   % (status, '\n'.join(lines)[-2000:]))
    print('the menu handler\'s entries for %d programs: %s (icon %s) > %s'
          % (len(programs), answers[('top', 'title')][1], answers[('top', 'icon')][1],
             ' | '.join(titles)))


def watch_worker(prefix, build, client, lines, on_line):
    """drop_client.exe run over request lines, on_line called with each line
    it prints while it runs (its output read from a file as it grows:
    processes it starts may outlive it)."""
    request = 'C:\\e2e-worker\\request.txt'
    with open(prefix.unix_path(request), 'w', encoding='ascii') as out:
        out.write(''.join(line + '\n' for line in lines))
    output_path = os.path.join(prefix.root, 'client.out')
    environment = dict(prefix.environment(), LANG='en_US.UTF-8', LC_ALL='en_US.UTF-8')
    with open(output_path, 'wb') as output, open(output_path, 'rb') as reader:
        run = subprocess.Popen([prefix.wine, client, request], env=environment, cwd=prefix.root,
                               stdin=subprocess.DEVNULL, stdout=output,
                               stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + winetest.run_timeout(build)
        pending = b''
        seen = []
        while True:
            ended = run.poll() is not None
            pending += reader.read()
            *complete, pending = pending.split(b'\n')
            for line in complete:
                seen.append(line.decode('ascii').rstrip('\r'))
                on_line(seen[-1])
            if ended:
                break
            if time.monotonic() > deadline:
                run.kill()
                raise winetest.LaunchError('drop_client.exe did not end')
            time.sleep(0.05)
    if run.returncode != 0 or any(line.startswith('error') for line in seen):
        raise winetest.LaunchError('drop_client.exe failed (exit %d): %s'
                                   % (run.returncode, '\n'.join(seen)[-2000:]))


def worker_line(companion, paths):
    return 'run 0 ' + winetest.wide('"%s" worker block %s' % (
        companion, ' '.join('"%s"' % path for path in paths))).hex()


def take_box(prefix, build, client, companion, out_dir, paths):
    """The box of a worker that blocked paths, kept open for the picture."""
    shots = []

    def on_line(line):
        fields = line.split(' ')
        if fields[0] == 'box':
            text = winetest.from_wide(bytes.fromhex(fields[2]))
            print('the box says: %r' % text)
            if not all(path.rsplit('\\', 1)[1] in text for path in paths):
                raise winetest.LaunchError('the box names not every program blocked')
        elif fields[:2] == ['place', 'box'] and not shots:
            time.sleep(0.5)  # drawn
            shots.append(fields)
            shoot(prefix, os.path.join(out_dir, 'box-en.png'),
                  tuple(int(value) for value in fields[3:7]))

    watch_worker(prefix, build, client, ['boxes 4000', worker_line(companion, paths)], on_line)
    if not shots:
        raise winetest.LaunchError('the worker showed no box')


def take_progress(prefix, build, client, companion, out_dir, paths, done):
    """The progress window of a worker blocking paths, each netsh taking its
    time, once its count first says done or more ("Program 5 of 12")."""
    shots = []
    texts = []

    def counted(text):
        found = re.search(r'(\d+) of %d' % len(paths), text)
        return found is not None and int(found.group(1)) >= done

    def on_line(line):
        fields = line.split(' ')
        if fields[0] == 'progress':
            texts.append(winetest.from_wide(bytes.fromhex(fields[2])))
        elif fields[:2] == ['place', 'progress'] and not shots and counted(texts[-1]):
            time.sleep(0.1)  # drawn
            shots.append(fields)
            shoot(prefix, os.path.join(out_dir, 'progress-en.png'),
                  tuple(int(value) for value in fields[3:7]))

    prefix.set_netsh_sleep(NETSH_MS)
    try:
        watch_worker(prefix, build, client, [worker_line(companion, paths)], on_line)
    finally:
        prefix.set_netsh_sleep(None)
    if not shots:
        raise winetest.LaunchError('no progress window counted %d: %r' % (done, texts[-5:]))


def make_programs(prefix, images):
    """Writes each path's image (a dict of paths to bytes) into the prefix."""
    for path, image in images.items():
        unix_path = prefix.unix_path(path)
        os.makedirs(os.path.dirname(unix_path), exist_ok=True)
        with open(unix_path, 'wb') as out:
            out.write(image)


def take_window(prefix, client, companion, out_dir, language, locale):
    # Wine's own fonts have no Japanese; Debian's IPA Gothic has.
    prefix.replace_fonts(JAPANESE_FONT if language == 'ja' else None)
    xwd = os.path.join(prefix.root, 'screen.xwd')

    def during():
        with open(xwd, 'wb') as dump:
            subprocess.run(['xwd', '-root', '-silent', '-display', DISPLAY], stdout=dump,
                           check=True)

    # The second row selected, the list sorted by program; a picture when
    # the list is full and its files' descriptions are in.
    seen = (WindowSession(prefix, client, companion).add('wait-status', COUNT[language])
            .add('answers-until-looked', 5).add('key', 'down').add('key', 'down').add('sleep', 500).add('read').add('go')
            .run(locale=locale, during=during))
    xwd_to_png(xwd, os.path.join(out_dir, 'window-%s.png' % language),
               seen.reads[0].places['window'])


def main():
    out_dir = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'docs'))
    install_missing()
    build = winetest.build_for('x64', os.path.join(ROOT, 'out'), os.path.join(ROOT, 'build', 'x64'))
    launch_exe, netsh_exe = winetest.launch_and_netsh(build)
    xvfb = subprocess.Popen(['Xvfb', DISPLAY, '-screen', '0', '%dx%dx24' % SCREEN, '-dpi', '96', '-nolisten',
                             'tcp'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    prefix = DisplayPrefix(tempfile.mkdtemp(prefix='vantorel-screenshots-'), launch_exe, build)
    try:
        time.sleep(1)
        prefix.boot()
        prefix.install_netsh(netsh_exe)
        double = fd.FirewallDouble(prefix, build)
        double.install()
        companion = build.program_files + '\\Vantorel\\VantorelShell.exe'
        prefix.copy_in(os.path.join(build.exe_dir, 'VantorelShell.exe'), companion)
        # Each program with its rule's fields (None: uninstalled since) and
        # its description.
        programs = {
            'C:\\Program Files\\Example Setup\\Updater.exe': ({}, 'Example Setup updater'),
            'C:\\Program Files\\Example Editor\\Editor.exe': ({'enabled': False}, 'Example Editor'),
            'C:\\Tools\\Sync\\SyncClient.exe': ({'profiles': fd.PUBLIC}, 'Sync client'),
            'C:\\Games\\Launcher\\Launcher.exe': ({}, 'Game launcher'),
            'C:\\Portable\\Downloader.exe': ({}, 'Portable downloader'),
            'C:\\Old\\Setup\\Installer.exe': (None, None),
        }
        with open(os.path.join(build.client_dir, 'described.exe'), 'rb') as source:
            template = source.read()
        make_programs(prefix, {path: described_program(template, description)
                               for path, (fields, description) in programs.items()
                               if fields is not None})

        register_verbs(prefix, build, companion)
        take_menu(prefix, build, out_dir)
        take_command_menu(prefix, build, companion, out_dir,
                          ['C:\\Program Files\\Example Setup\\Updater.exe',
                           'C:\\Program Files\\Example Editor\\Editor.exe'])

        worker_client = 'C:\\e2e-worker\\drop_client.exe'
        prefix.copy_in(os.path.join(build.client_dir, 'drop_client.exe'), worker_client)
        take_box(prefix, build, worker_client, companion, out_dir,
                 ['C:\\Program Files\\Example Setup\\Updater.exe',
                  'C:\\Games\\Launcher\\Launcher.exe'])
        many = ['C:\\Program Files\\Example Suite\\tool %02d.exe' % number
                for number in range(1, PROGRESS_COUNT + 1)]
        make_programs(prefix, {path: shellwine.minimal_image() for path in many})
        take_progress(prefix, build, worker_client, companion, out_dir, many, PROGRESS_DONE)

        client = CLIENT_FOLDER + '\\window_client.exe'
        prefix.copy_in(os.path.join(build.client_dir, 'window_client.exe'), client)
        double.seed([fd.rule(rule_name(path), path.lower(), **(fields or {}))
                     for path, (fields, _) in programs.items()])
        for language, locale in LOCALES.items():
            take_window(prefix, client, companion, out_dir, language, locale)
    finally:
        prefix.close()
        xvfb.terminate()
        xvfb.wait()


if __name__ == '__main__':
    main()
