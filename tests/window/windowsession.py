"""Runs window_client.exe, the stand-in for a user at the keyboard and for a
screen reader, against VantorelShell.exe's window in a prefix that has the
firewall double, and reads what it saw. Standard library only; beside
winetest.py, shellwine.py and firewalldouble.py (tests/e2e, tests/shell).

    session = WindowSession(prefix, client, companion)
    session.add('wait-status', 'Vantorel has rules for 2 programs.')
    session.add('read')
    session.add('key', 'ctrl+a')
    session.add('read')
    seen = session.run(locale=None, during=None)

add(command, value=None): a command of the client (see the top of
tests/window/window_client.cc); text values are given as str. The session
starts the window first and closes it last (a session made with companion
None starts none). run() returns a Seen, and puts the client's printed
lines in lines (a list, if given); at each add('go') the client waits
while during (a function, if given) runs, so that the test can change the
store meanwhile, and goes on after.

Seen(reads, boxes, progress, processes, clipboards, busy, ran, exit,
questions, answers, box_looks): each read is a Read; boxes and progress
(pid, text); box_looks (pid, owner, buttons, default, icon) of each box and
question in the order they were read (owner 'window', 'none' or 'other';
buttons such as 'ok' or 'yes+no'; default 'ok', 'yes', 'no' or 'none'; icon
a bool); questions the text of each; processes (pid, image, command line);
clipboards a list of str (None: empty clipboard); busy (longest answer ms,
asks); ran (ms, exit status) of each 'run'; exit the window's exit status;
answers (longest answer ms, median answer ms, asks, rows seen incomplete
before they were complete) of each 'answers-until-looked'.

Read(title, style, extended_style, label, label_visible, list_name,
headers, widths, rows, selected, focused, shown, list_visible,
notice_visible, notice, status, warning_visible, warning, buttons, focus, places, dpi,
awareness, icons, window_extended_style, descriptions, notice_extended_style,
retry_visible, retry, retry_enabled, image_list):
rows a list of [name, folder, state]; descriptions each row's description
cell; icons each row's image index (-1 none); image_list the list's small
image list (0 none: a value of the window's process, to compare with another
read of the same window); selected and focused the rows'
indices; shown the range of rows scrolled into view; headers
[(text, format)]; buttons [(text, enabled)]; places {name: (left, top,
right, bottom)} in the window's client area.
"""

import collections
import os
import subprocess

import winetest

Read = collections.namedtuple(
    'Read', 'title style extended_style label label_visible list_name headers widths rows '
    'selected focused shown list_visible notice_visible notice status warning_visible warning '
    'buttons focus places dpi awareness icons window_extended_style descriptions '
    'notice_extended_style retry_visible retry retry_enabled image_list')
Seen = collections.namedtuple('Seen', 'reads boxes progress processes clipboards busy ran exit '
                              'questions answers box_looks')

CLIENT_FOLDER = 'C:\\window-client'
GO_FILE = CLIENT_FOLDER + '\\go.txt'


def _hex(text):
    return winetest.wide(text).hex()


def _text(hex_text):
    return '' if hex_text == '' else winetest.from_wide(bytes.fromhex(hex_text))


class WindowSession:
    def __init__(self, prefix, client, companion):
        self.prefix = prefix
        self.client = client
        self.companion = companion
        # Without a companion, the client only runs what it is given.
        self.commands = [] if companion is None else [('start', _hex('"%s"' % companion))]

    def add(self, command, value=None):
        if command == 'go':
            self.commands.append(('ready', None))
            self.commands.append(('wait-file', _hex(GO_FILE)))
            return self
        if isinstance(value, str) and command in ('wait-status', 'type', 'busy-until-status',
                                                  'run', 'drop'):
            value = _hex(value)
        elif command == 'choose':  # (dialog title, names typed)
            value = '%s %s' % (_hex(value[0]), _hex(value[1]))
        self.commands.append((command, None if value is None else str(value)))
        return self

    def run(self, locale=None, during=None, lines=None):
        commands = self.commands + ([('close', None)] if self.companion is not None else [])
        request = self.prefix.unix_path(CLIENT_FOLDER + '\\request.txt')
        go = self.prefix.unix_path(GO_FILE)
        if os.path.exists(go):
            os.remove(go)
        with open(request, 'w', encoding='ascii') as out:
            for command, value in commands:
                out.write(command + ('' if value is None else ' ' + value) + '\n')
        environment = self.prefix.environment()
        if locale is not None:
            environment.update(LANG=locale, LC_ALL=locale)
        client = subprocess.Popen([self.prefix.wine, self.client, CLIENT_FOLDER + '\\request.txt'],
                                  env=environment, cwd=self.prefix.root, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        lines = [] if lines is None else lines
        try:
            for raw in client.stdout:
                line = raw.decode('ascii').rstrip('\r\n')
                lines.append(line)
                if line.startswith('done ready'):
                    if during is not None:
                        during()
                    write_go(self.prefix)
            client.wait(timeout=winetest.run_timeout(self.prefix.build))
        finally:
            if client.poll() is None:
                client.kill()
                client.wait()
            client.stdout.close()
        text = '\n'.join(lines)
        if client.returncode != 0 or any(line.startswith('error') for line in lines):
            raise winetest.LaunchError('window_client.exe failed (exit %s): %s'
                                       % (client.returncode, text[-3000:]))
        if len([line for line in lines if line.startswith('done ')]) != len(commands):
            raise winetest.LaunchError('window_client.exe stopped early: %s' % text[-3000:])
        return _parse(lines)


def write_go(prefix):
    """The go-ahead for a client waiting at 'go'."""
    path = prefix.unix_path(GO_FILE)
    with open(path, 'w', encoding='ascii') as out:
        out.write('go\n')


def _parse(lines):
    reads, boxes, progress, processes, clipboards, busy, ran = [], [], [], [], [], [], []
    questions, answers, box_looks = [], [], []
    exit_status = None
    current = None
    for line in lines:
        fields = line.split(' ')
        kind = fields[0]
        if kind == 'title':
            current = dict(title=_text(fields[1]), headers=[], widths=[], rows=[], selected=[],
                           focused=[], buttons=[], places={}, icons=[], descriptions=[])
        elif kind == 'style':
            current['style'] = int(fields[1], 16)
            current['extended_style'] = int(fields[2], 16)
            current['window_extended_style'] = int(fields[3], 16)
            current['image_list'] = int(fields[4], 16)
        elif kind == 'label':
            current['label'] = _text(fields[1])
            current['label_visible'] = fields[2] == '1'
        elif kind == 'listname':
            current['list_name'] = _text(fields[1] if len(fields) > 1 else '')
        elif kind == 'header':
            current['headers'].append((_text(fields[2]), int(fields[3], 16)))
        elif kind == 'width':
            current['widths'].append(int(fields[2]))
        elif kind == 'row':
            index = int(fields[1])
            if fields[2] == '1':
                current['selected'].append(index)
            if fields[3] == '1':
                current['focused'].append(index)
            current['icons'].append(int(fields[4]))
            current['rows'].append([_text(cell) for cell in fields[5:8]])
            current['descriptions'].append(_text(fields[8]))
        elif kind == 'shown':
            current['shown'] = range(int(fields[1]), int(fields[1]) + int(fields[2]))
        elif kind == 'list':
            current['list_visible'] = fields[1] == '1'
        elif kind == 'notice':
            current['notice_visible'] = fields[1] == '1'
            current['notice'] = _text(fields[2])
            current['notice_extended_style'] = int(fields[3], 16)
        elif kind == 'status':
            current['status'] = _text(fields[1] if len(fields) > 1 else '')
        elif kind == 'warning':
            current['warning_visible'] = fields[1] == '1'
            current['warning'] = _text(fields[2] if len(fields) > 2 else '')
        elif kind == 'retry':
            current['retry_visible'] = fields[1] == '1'
            current['retry'] = _text(fields[2])
            current['retry_enabled'] = fields[3] == '1'
        elif kind == 'button':
            current['buttons'].append((_text(fields[2]), fields[3] == '1'))
        elif kind == 'focus':
            current['focus'] = fields[1]
        elif kind == 'place':
            current['places'][fields[1]] = tuple(int(value) for value in fields[2:6])
        elif kind == 'dpi':
            current['dpi'] = int(fields[1])
        elif kind == 'awareness':
            current['awareness'] = int(fields[1])
            current.pop('rows_count', None)
            reads.append(Read(**current))
            current = None
        elif kind == 'box':
            boxes.append((int(fields[1]), _text(fields[2])))
        elif kind == 'question':
            questions.append(_text(fields[2]))
        elif kind == 'boxlook':
            box_looks.append((int(fields[1]), fields[2], fields[3], fields[4], fields[5] == '1'))
        elif kind == 'progress':
            progress.append((int(fields[1]), _text(fields[2])))
        elif kind == 'process':
            processes.append((int(fields[1]), _text(fields[2]), _text(fields[3])))
        elif kind == 'clipboard':
            clipboards.append(None if fields[1] == 'none' else _text(fields[1]))
        elif kind == 'busy':
            busy.append((int(fields[1]), int(fields[2])))
        elif kind == 'answers':
            answers.append((float(fields[1]), float(fields[2]), int(fields[3]), int(fields[4])))
        elif kind == 'ran':
            ran.append((float(fields[1]), int(fields[2])))
        elif kind == 'exit':
            exit_status = int(fields[1])
    return Seen(reads, boxes, progress, processes, clipboards, busy, ran, exit_status, questions,
                answers, box_looks)
