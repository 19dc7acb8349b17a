"""The firewall double in a test prefix: Windows' NetFwPolicy2 (and
NetFwRule) served by tests/firewall/firewall_double.cc from a rule store in
the prefix, which the netsh stand-in (tests/e2e/fake_netsh.cc) changes as
netsh would. Standard library only; beside winetest.py.

    double = FirewallDouble(prefix, build)  # a winetest.WinePrefix, booted
    double.install()       # the build's DLL registered in place of Wine's,
                           # an empty store, the default settings
    double.seed([rule('Vantorel-x', 'c:\\\\x.exe', enabled=False)])
    double.settings(profiles=PRIVATE, enabled=(1, 0, 1), modify_state=1,
                    fail={'Item': E_ACCESSDENIED}, delay={'Item': 200},
                    hold={'rule': (100, 'C:\\\\go.txt')})
    double.rules()         # [dict], the store's rules in order
    double.remove()        # no store: the stand-in records only

rule(name, program, **fields) is a rule as netsh's "add rule name=...
dir=out action=block program=..." leaves it, with fields changed; its keys
are FIELDS. name_1252(path) is the rule name Vantorel gives path under code
page 1252, netsh_rule(path) the rule "Vantorel.exe block <path>" leaves.
The store's form is tests/firewall/store_text.h's.
"""

import hashlib
import os
import time

CLSID_POLICY = '{E2B3C97F-6AE1-41AC-817A-F6F92166D7DD}'  # NetFwPolicy2
CLSID_RULE = '{2C5BC43E-3369-4C33-AB0C-BE9469677AF4}'  # NetFwRule
FOLDER = 'C:\\firewall'
DLL = FOLDER + '\\firewall_double.dll'
RULES = FOLDER + '\\rules.txt'
SETTINGS = FOLDER + '\\settings.txt'
RULES_KEY = ('HKLM\\SYSTEM\\CurrentControlSet\\Services\\SharedAccess\\Parameters\\'
             'FirewallPolicy\\FirewallRules')

FIELDS = ('id', 'name', 'description', 'application', 'service', 'protocol', 'local_ports',
          'remote_ports', 'local_addresses', 'remote_addresses', 'icmp_types', 'direction',
          'interfaces', 'interface_types', 'enabled', 'grouping', 'profiles', 'edge_traversal',
          'action', 'edge_options', 'package', 'local_user_owner', 'local_user_authorized',
          'remote_user_authorized', 'remote_machine_authorized', 'secure_flags')
NUMBERS = {'id', 'protocol', 'direction', 'profiles', 'action', 'edge_options', 'secure_flags'}
FLAGS = {'enabled', 'edge_traversal'}

DIR_IN, DIR_OUT = 1, 2
BLOCK, ALLOW = 0, 1
DOMAIN, PRIVATE, PUBLIC = 1, 2, 4
PROFILES_ALL = 0x7FFFFFFF
PROTOCOL_ANY, TCP = 256, 6
MODIFY_STATE_GP_OVERRIDE = 1
# HRESULTs a firewall call can fail with.
E_ACCESSDENIED = 0x80070005
E_NOTIMPL = 0x80004001
RPC_S_SERVER_UNAVAILABLE = 0x800706BA  # HRESULT_FROM_WIN32: the service is not running
EPT_S_NOT_REGISTERED = 0x800706D9  # HRESULT_FROM_WIN32: no endpoint, as with the service stopped

_ESCAPED = {'%': '%25', '\t': '%09', '\n': '%0A', '\r': '%0D', '\x1f': '%1F'}
_UNESCAPED = {value: key for key, value in _ESCAPED.items()}
_HEADER = 'vantorel-firewall-store'


def rule(name, program, **fields):
    values = dict(id=0, name=name, description='', application=program, service='',
                  protocol=PROTOCOL_ANY, local_ports='', remote_ports='', local_addresses='*',
                  remote_addresses='*', icmp_types='', direction=DIR_OUT, interfaces=(),
                  interface_types='All', enabled=True, grouping='', profiles=PROFILES_ALL,
                  edge_traversal=False, action=BLOCK, edge_options=0, package='',
                  local_user_owner='', local_user_authorized='', remote_user_authorized='',
                  remote_machine_authorized='', secure_flags=0)
    unknown = set(fields) - set(values)
    if unknown:
        raise ValueError('not a rule field: %s' % ', '.join(sorted(unknown)))
    values.update(fields)
    return values


def name_1252(path):
    """The rule name of path under code page 1252 (which holds it)."""
    lower = path.lower()
    return 'Vantorel-%s-%s' % (lower.rsplit('\\', 1)[1],
                               hashlib.md5(lower.encode('cp1252')).hexdigest())


def netsh_rule(path):
    """The rule netsh's add rule gives for path, as Vantorel asks for it."""
    return rule(name_1252(path), path.lower())


def _escape(text):
    return ''.join(_ESCAPED.get(unit, unit) for unit in text)


def _unescape(text):
    out, n = [], 0
    while n < len(text):
        if text[n] == '%':
            out.append(_UNESCAPED[text[n:n + 3]])
            n += 3
        else:
            out.append(text[n])
            n += 1
    return ''.join(out)


def store_text(rules, generation=None):
    """The store's text for rules (ids given in order from 1)."""
    generation = time.time_ns() if generation is None else generation
    lines = ['%s\t%d\t%d' % (_HEADER, generation, len(rules) + 1)]
    for number, values in enumerate(rules, 1):
        values = dict(values, id=number)
        fields = []
        for field in FIELDS:
            value = values[field]
            if field in NUMBERS:
                fields.append('%d' % value)
            elif field in FLAGS:
                fields.append('1' if value else '0')
            elif field == 'interfaces':
                fields.append('\x1f'.join(_escape(name) for name in value))
            else:
                fields.append(_escape(value))
        lines.append('\t'.join(fields))
    return ''.join(line + '\n' for line in lines)


def parse_store(text):
    lines = text.split('\n')
    header = lines[0].split('\t')
    if header[0] != _HEADER or lines[-1] != '':
        raise ValueError('not a store: %r' % text[:80])
    rules = []
    for line in lines[1:-1]:
        values = {}
        for field, value in zip(FIELDS, line.split('\t')):
            if field in NUMBERS:
                values[field] = int(value)
            elif field in FLAGS:
                values[field] = value == '1'
            elif field == 'interfaces':
                values[field] = tuple(_unescape(name) for name in value.split('\x1f')) if value else ()
            else:
                values[field] = _unescape(value)
        rules.append(values)
    return rules


class FirewallDouble:
    def __init__(self, prefix, build):
        self.prefix = prefix
        self.build = build

    def _reg(self, *arguments):
        arguments += (self.build.registry_view,) if self.build.registry_view else ()
        status, _, errors = self.prefix._wine(self.prefix.wine, 'reg', *arguments)
        if status != 0:
            raise RuntimeError('reg %s failed: %r' % (' '.join(arguments), errors))

    def install(self):
        dll = os.path.join(self.build.tools_dir, 'firewall_double.dll')
        if not os.path.isfile(dll):
            raise RuntimeError('missing %s: run build.sh first' % dll)
        self.prefix.copy_in(dll, DLL)
        # In the view of the build's own programs, in place of Wine's.
        for class_id in (CLSID_POLICY, CLSID_RULE):
            key = 'HKCR\\CLSID\\%s\\InprocServer32' % class_id
            self._reg('add', key, '/ve', '/d', DLL, '/f')
            self._reg('add', key, '/v', 'ThreadingModel', '/d', 'Both', '/f')
        # The key Windows keeps the local rules in, which a window watches:
        # Windows always has it; the double's store touches it at each change.
        self._reg('add', RULES_KEY, '/f')
        self.seed([])
        self.settings()

    def seed(self, rules, generation=None):
        with open(self.prefix.unix_path(RULES), 'wb') as out:
            out.write(store_text(rules, generation).encode('utf-16-le', 'surrogatepass'))

    def calls(self):
        """The calls recorded so far (settings(record=...)), in order."""
        try:
            with open(self.prefix.unix_path(self.recorded), encoding='ascii') as recorded:
                return recorded.read().split()
        except FileNotFoundError:
            return []

    def rules(self):
        with open(self.prefix.unix_path(RULES), 'rb') as store:
            return parse_store(store.read().decode('utf-16-le', 'surrogatepass'))

    def remove(self):
        """No store: the netsh stand-in records only, the double cannot read."""
        try:
            os.remove(self.prefix.unix_path(RULES))
        except FileNotFoundError:
            pass

    def settings(self, profiles=PUBLIC, enabled=(1, 1, 1), modify_state=0, fail=None,
                 delay=None, hold=None, record=None):
        """What the double answers; fail {call: HRESULT}, delay {call: ms}
        (calls as in tests/firewall/store_win32.h, '*' for every one); hold
        {call: (n, windows_path)}: of a policy object's calls, those after
        the first n wait until the file at windows_path exists; record, a
        Windows path: each call's name is appended to that file (calls())."""
        lines = ['profiles %d' % profiles, 'enabled %d %d %d' % tuple(enabled),
                 'modify_state %d' % modify_state]
        lines += ['fail %s %08x' % item for item in (fail or {}).items()]
        lines += ['delay %s %d' % item for item in (delay or {}).items()]
        lines += ['hold %s %d %s' % (call, free, path) for call, (free, path) in (hold or {}).items()]
        lines += ['record %s' % record] if record else []
        self.recorded = record
        path = self.prefix.unix_path(SETTINGS)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'w', encoding='ascii') as out:
            out.write(''.join(line + '\n' for line in lines))
