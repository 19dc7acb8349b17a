#!/usr/bin/python3
"""Writes THIRD-PARTY-NOTICES: the licences of what Vantorel.exe links
statically, taken from the copyright files of the Debian packages that
provide it.

    make_notices.py [OUTPUT]      (standard output without OUTPUT)

- libstdc++, libgcc and libgcc_eh, from g++-mingw-w64-i686-win32 and
  gcc-mingw-w64-i686-win32: GCC's copyright statement and the list of runtime
  libraries under the GPL version 3 with the GCC Runtime Library Exception,
  the Exception itself, and the GPL version 3 (base-files'
  /usr/share/common-licenses/GPL-3, to which Debian's file refers).
- The mingw-w64 runtime (crt2.o, libmingw32, libmingwex, libmsvcrt and the
  import libraries), from mingw-w64-i686-dev: the paragraphs of its
  machine-readable copyright file that cover every file ("*") or the runtime's
  sources (mingw-w64-crt/), less the profiling objects (linked only with -pg),
  with the licence texts they refer to.

The packages named in the "Debian packages:" lines are the ones whose files
the link may take; the tests check the link map against them.
"""

import re
import sys

GCC_COPYRIGHT = '/usr/share/doc/gcc-mingw-w64-i686-win32/copyright'
MINGW_COPYRIGHT = '/usr/share/doc/mingw-w64-i686-dev/copyright'
GPL3 = '/usr/share/common-licenses/GPL-3'

GCC_PACKAGES = ['g++-mingw-w64-i686-win32', 'gcc-mingw-w64-i686-win32']
MINGW_PACKAGES = ['mingw-w64-i686-dev']

HEADER = """\
Third-party notices for Vantorel

Vantorel's own code is under the MIT licence (see LICENSE). Vantorel.exe, as
built for Windows with Debian 12's mingw-w64 cross compiler, also contains
parts of the following, linked in statically. Their licences follow, taken
from Debian's copyright files of the packages named.
"""

RULE = '=' * 78


def read(path):
    with open(path, encoding='utf-8') as source:
        return source.read()


def between(text, first, last):
    """The lines from the one starting with first to the one ending with last."""
    start = text.index('\n' + first) + 1
    end = text.index(last, start) + len(last)
    return text[start:end] + '\n'


def gcc_section():
    text = read(GCC_COPYRIGHT)
    statement = between(text, 'GCC is Copyright (C)', '\n - libvtv')
    exception = between(text, 'GCC RUNTIME LIBRARY EXCEPTION',
                        'requirements of the license of GCC.')
    return '\n'.join([
        '1. libstdc++ and libgcc (the GNU C++ library and GCC\'s runtime support)',
        '',
        'Debian packages: ' + ', '.join(GCC_PACKAGES),
        'Licence: GPL-3.0-or-later WITH GCC-exception-3.1',
        '',
        'From ' + GCC_COPYRIGHT + ':',
        '',
        statement,
        exception,
        RULE,
        'GNU General Public License, version 3 (' + GPL3 + ')',
        RULE,
        '',
        read(GPL3),
    ])


def paragraphs(text):
    """The paragraphs of a machine-readable copyright file, as (fields, text):
    fields maps each field name to its value, continuation lines included."""
    found = []
    for block in re.split(r'\n(?:[ \t]*\n)+', text.strip('\n')):
        fields = {}
        name = None
        for line in block.split('\n'):
            if line[:1] in (' ', '\t') and name:
                fields[name] += '\n' + line
            else:
                name, _, value = line.partition(':')
                fields[name] = value.strip()
        found.append((fields, block))
    return found


def runtime_paragraph(fields):
    if 'Files' not in fields:
        return False
    patterns = fields['Files'].split()
    if all(pattern.startswith('mingw-w64-crt/profile/') for pattern in patterns):
        return False
    return any(pattern == '*' or pattern.startswith('mingw-w64-crt/') for pattern in patterns)


def mingw_section():
    everything = paragraphs(read(MINGW_COPYRIGHT))
    chosen = [block for fields, block in everything if runtime_paragraph(fields)]
    # Licences named without their text refer to a stand-alone paragraph.
    named = set()
    for fields, _ in everything:
        if runtime_paragraph(fields) and '\n' not in fields['License']:
            named.update(re.split(r' and | or ', fields['License']))
    chosen += [block for fields, block in everything
               if 'Files' not in fields and fields.get('License', '').split('\n')[0] in named]
    return '\n'.join([
        '2. The mingw-w64 runtime (start-up code, C runtime glue and import libraries)',
        '',
        'Debian packages: ' + ', '.join(MINGW_PACKAGES),
        '',
        'From ' + MINGW_COPYRIGHT + ' (the paragraphs',
        'that cover the runtime):',
        '',
        '\n\n'.join(chosen),
        '',
    ])


def notices():
    return '\n'.join([HEADER, RULE, gcc_section(), RULE, mingw_section()])


def main():
    text = notices()
    if len(sys.argv) > 1:
        with open(sys.argv[1], 'w', encoding='utf-8') as output:
            output.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
