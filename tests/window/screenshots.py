"""Takes the README's pictures of the companion's window: VantorelShell.exe
(the x86-64 build) under wine64 on a virtual display (Xvfb), over the
firewall double's rules, in English and in Japanese. Run by hand after
./build.sh; it needs Debian's xvfb, x11-apps (xwd) and fonts-ipafont-gothic
(Japanese), and installs what is missing with apt-get.

    tests/window/screenshots.py [OUTPUT_FOLDER]   (default docs/)

Writes window-en.png and window-ja.png: the window alone, as Wine draws
it, frame included.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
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


def xwd_to_png(xwd, png, box):
    """An X window dump of a TrueColor screen (24 or 32 bits a pixel), cropped to box
    (left, top, right, bottom), as PNG (PIL)."""
    from PIL import Image
    with open(xwd, 'rb') as dump:
        data = dump.read()
    fields = struct.unpack('>25I', data[:100])
    header_size, width, height, byte_order, bits_per_pixel, bytes_per_line, colours = \
        fields[0], fields[4], fields[5], fields[7], fields[11], fields[12], fields[19]
    pixels = data[header_size + colours * 12:][:bytes_per_line * height]
    layouts = {(24, 0): 'BGR', (24, 1): 'RGB', (32, 0): 'BGRX', (32, 1): 'XRGB'}
    image = Image.frombytes('RGB', (width, height), pixels, 'raw',
                            layouts[(bits_per_pixel, byte_order)], bytes_per_line)
    image.crop(box).save(png, optimize=True)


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
        client = CLIENT_FOLDER + '\\window_client.exe'
        prefix.copy_in(os.path.join(build.client_dir, 'window_client.exe'), client)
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
        rules = []
        for path, (fields, description) in programs.items():
            if fields is not None:
                unix_path = prefix.unix_path(path)
                os.makedirs(os.path.dirname(unix_path), exist_ok=True)
                with open(unix_path, 'wb') as out:
                    out.write(described_program(template, description))
            rules.append(fd.rule(rule_name(path), path.lower(), **(fields or {})))
        double.seed(rules)
        for language, locale in LOCALES.items():
            # Wine's own fonts have no Japanese; Debian's IPA Gothic has.
            prefix.replace_fonts(JAPANESE_FONT if language == 'ja' else None)
            xwd = os.path.join(prefix.root, 'screen.xwd')

            def shoot():
                with open(xwd, 'wb') as dump:
                    subprocess.run(['xwd', '-root', '-silent', '-display', DISPLAY], stdout=dump,
                                   check=True)

            # The second row selected, the list sorted by program; a picture
            # when the list is full and its files' descriptions are in.
            seen = (WindowSession(prefix, client, companion).add('wait-status', COUNT[language])
                    .add('answers-until-looked', 5)
                    .add('key', 'down').add('key', 'down').add('sleep', 500).add('read').add('go')
                    .run(locale=locale, during=shoot))
            read = seen.reads[0]
            frame = read.places['window']
            xwd_to_png(xwd, os.path.join(out_dir, 'window-%s.png' % language), frame)
            print('wrote %s' % os.path.join(out_dir, 'window-%s.png' % language))
    finally:
        prefix.close()
        xvfb.terminate()
        xvfb.wait()


if __name__ == '__main__':
    main()
