"""Tests of the Windows Installer package, out/Vantorel.msi.

Its tables are read with msiinfo; then it is installed, upgraded and removed
silently with wine64's msiexec in throwaway prefixes, and the context-menu
verbs it registers are used as Explorer uses them, with a recording stand-in
for netsh.exe.

Run by ctest with /usr/bin/python3. The build passes, in the environment:
  VANTOREL_MSI                  the package
  VANTOREL_PACKAGE_SETTINGS     what it was made from (package.json)
  VANTOREL_MSIINFO
  VANTOREL_VERSION              the version the package must carry
  VANTOREL_MAKER_NAME           the manufacturer it must name
  VANTOREL_OUT_DIR              holds Vantorel.exe, VantorelShell.exe and their
                                x64/ builds
  VANTOREL_X64_BUILD_DIR        holds e2e/launch.exe, e2e/fake_netsh.exe and
                                e2e/drop_client.exe
and, for InstalledCompanionTest under another build, what winetest's
selected_build() reads (VANTOREL_E2E_BUILD and the i686 folders).
"""

import glob
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

for tests in ('e2e', 'shell'):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', tests))
import shellwine  # noqa: E402
import winetest  # noqa: E402
import make_msi  # noqa: E402  (beside this file)
from make_msi import Libmsi  # noqa: E402

MSI = os.environ['VANTOREL_MSI']
with open(os.environ['VANTOREL_PACKAGE_SETTINGS'], encoding='utf-8') as settings_file:
    SETTINGS = json.load(settings_file)
MSIINFO = os.environ['VANTOREL_MSIINFO']
VERSION = os.environ['VANTOREL_VERSION']
MAKER = os.environ['VANTOREL_MAKER_NAME']
OUT_DIR = os.environ['VANTOREL_OUT_DIR']
SHIPPED_EXE = os.path.join(OUT_DIR, 'Vantorel.exe')
X64_EXE = os.path.join(OUT_DIR, 'x64', 'Vantorel.exe')
SHIPPED_SHELL_EXE = os.path.join(OUT_DIR, 'VantorelShell.exe')
X64_SHELL_EXE = os.path.join(OUT_DIR, 'x64', 'VantorelShell.exe')
LAUNCH_EXE, FAKE_NETSH_EXE = winetest.tool_paths(os.environ['VANTOREL_X64_BUILD_DIR'])
CLASS_IDS = {'block': SETTINGS['block_class_id'], 'unblock': SETTINGS['unblock_class_id'],
             'block_folder': SETTINGS['block_folder_class_id'],
             'unblock_folder': SETTINGS['unblock_folder_class_id']}

# Fixed for every version: a package with another one would not replace the
# installed product but sit beside it.
UPGRADE_CODE = '{D1B787D5-5A4B-4DC0-9074-B37D2ADA4761}'

INSTALLED_EXE = 'C:\\Program Files (x86)\\Vantorel\\Vantorel.exe'
INSTALLED_SHELL_EXE = 'C:\\Program Files (x86)\\Vantorel\\VantorelShell.exe'
INSTALL_FOLDER = 'C:\\Program Files (x86)\\Vantorel'
# The Start-menu entry: Windows puts a per-machine package's in the common
# Start menu; Wine's installer puts it in the installing user's.
START_MENU_ENTRIES = ('C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Vantorel.lnk',
                      'C:\\users\\*\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\'
                      'Programs\\Vantorel.lnk')
PACKAGES = 'C:\\packages'

# (verb key under HKCR\exefile\shell, label, Vantorel verb, its label's string ID)
VERBS = [
    ('Vantorel.Block', 'Block network access', 'block', 'IDS_MENU_BLOCK'),
    ('Vantorel.Unblock', 'Restore network access', 'unblock', 'IDS_MENU_RESTORE'),
]
# The same under HKCR\Directory\shell, for the programs in a folder.
FOLDER_VERBS = [
    ('Vantorel.BlockFolder', 'Block network access for programs in this folder', 'block_folder',
     'IDS_MENU_BLOCK_FOLDER'),
    ('Vantorel.UnblockFolder', 'Restore network access for programs in this folder',
     'unblock_folder', 'IDS_MENU_RESTORE_FOLDER'),
]


def string_id(name):
    """The number of a string ID of the companion's string tables."""
    ids = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'texts', 'lang',
                       'message_ids.h')
    with open(ids, encoding='ascii') as source:
        for line in source:
            if line.startswith('#define %s ' % name):
                return int(line.split()[2])
    raise KeyError(name)

# On 64-bit Windows, Classes\exefile is shared by the 32- and 64-bit registry
# views, so what the 32-bit package writes there is what the 64-bit Explorer
# reads. Wine instead keeps every Classes write of 32-bit code under
# Wow6432Node, where only the 32-bit view sees it: that is the view to read.
CLASSES_VIEW = 32

UNINSTALL_KEY = 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall'

# Upgrade table attribute bits.
ONLY_DETECT = 0x2
MIN_INCLUSIVE = 0x100
MAX_INCLUSIVE = 0x200


def bumped(version, field):
    """version with the given field (0-based) one higher."""
    parts = [int(part) for part in version.split('.')]
    parts[field] += 1
    return '.'.join(str(part) for part in parts)


def product_code(version):
    """The product code of a version: a name-based (SHA-1) UUID of the name,
    version and maker in the upgrade code's namespace."""
    name = '|'.join(['Vantorel', version, SETTINGS['maker_name'], SETTINGS['maker_url']])
    return '{%s}' % str(uuid.uuid5(uuid.UUID(UPGRADE_CODE), name)).upper()


# The Windows 11 menu's files, as the build packs them: the x86-64 handler,
# the package with external location, and the custom actions' DLL.
MENU_DLL = os.path.join(OUT_DIR, 'x64', 'VantorelMenu.dll')
SPARSE_PACKAGE = os.path.join(OUT_DIR, 'Vantorel-sparse.msix')
SETUP_DLL = os.path.join(OUT_DIR, 'x64', 'VantorelSetup.dll')


def make_msi_files(exe=SHIPPED_EXE, shell_exe=SHIPPED_SHELL_EXE, menu_dll=MENU_DLL,
                   sparse_package=SPARSE_PACKAGE, setup_dll=SETUP_DLL):
    """make_msi.py's arguments for the files it packs."""
    return ['--exe', exe, '--shell-exe', shell_exe, '--menu-dll', menu_dll,
            '--sparse-package', sparse_package, '--setup-dll', setup_dll]


def build_package(version, folder, exe=SHIPPED_EXE, shell_exe=SHIPPED_SHELL_EXE):
    """Builds the package at another version into folder; returns the path."""
    package = os.path.join(folder, 'Vantorel-%s.msi' % version)
    subprocess.run([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                 'make_msi.py'),
                    '--settings', os.environ['VANTOREL_PACKAGE_SETTINGS'],
                    *make_msi_files(exe, shell_exe), '--output', package, '--version', version,
                    '--product-code', product_code(version)],
                   check=True, capture_output=True)
    return package


def summary(package):
    """(created, last saved, package code) of a package's summary
    information, the times as Unix times."""
    database = Libmsi.Database.new(package, Libmsi.DbFlags.READONLY, None)
    info = Libmsi.SummaryInfo.new(database, 0)
    unix = [info.get_filetime(field) // 10**7 - make_msi.FILETIME_TO_UNIX_SECONDS
            for field in (Libmsi.Property.CREATED_TM, Libmsi.Property.LASTSAVED_TM)]
    return unix[0], unix[1], info.get_string(Libmsi.Property.UUID)


def cabinet_files(package):
    """{name: (year, month, day, hour, minute, second)} of the files in the
    package's embedded cabinet, from their CFFILE entries (MS-DOS date and
    time)."""
    cabinet = subprocess.run([MSIINFO, 'extract', package, 'vantorel.cab'], check=True,
                             capture_output=True).stdout
    if cabinet[:4] != b'MSCF':
        raise AssertionError('the embedded cabinet has no cabinet header')
    files_offset, = struct.unpack_from('<I', cabinet, 16)
    file_count, flags = struct.unpack_from('<HH', cabinet, 28)
    if flags & 0x4:  # reserved fields would move the entries
        raise AssertionError('unexpected cabinet flags %#x' % flags)
    found = {}
    offset = files_offset
    for _ in range(file_count):
        _, _, _, date, clock, _ = struct.unpack_from('<IIHHHH', cabinet, offset)
        end = cabinet.index(b'\0', offset + 16)
        name = cabinet[offset + 16:end].decode('ascii')
        found[name] = (1980 + (date >> 9), (date >> 5) & 15, date & 31,
                       clock >> 11, (clock >> 5) & 63, (clock & 31) * 2)
        offset = end + 1
    return found


def msi_table(package, table):
    """The rows of a table as dicts by column name (msiinfo export, IDT text).
    msiinfo writes a binary column's data to files in the current folder:
    a folder of its own, then."""
    with tempfile.TemporaryDirectory() as folder:
        text = subprocess.run([MSIINFO, 'export', os.path.abspath(package), table], check=True,
                              capture_output=True, text=True, cwd=folder).stdout
    lines = text.splitlines()
    columns = lines[0].split('\t')
    return [dict(zip(columns, line.split('\t'))) for line in lines[3:] if line]


def version_key(version):
    # Windows Installer compares the first three fields only.
    return tuple(int(part) for part in version.split('.')[:3])


def in_range(row, version):
    """Whether an Upgrade table row matches an installed version."""
    attributes = int(row['Attributes'])
    if row['VersionMin']:
        low, high = version_key(row['VersionMin']), version_key(version)
        if low > high or (low == high and not attributes & MIN_INCLUSIVE):
            return False
    if row['VersionMax']:
        low, high = version_key(version), version_key(row['VersionMax'])
        if low > high or (low == high and not attributes & MAX_INCLUSIVE):
            return False
    return True


def run_wine(prefix, *arguments):
    """Runs a wine command in prefix; returns (exit status, output bytes).
    Output goes through a file: processes it starts may outlive it."""
    with tempfile.TemporaryFile() as output:
        done = subprocess.run((prefix.wine,) + arguments, env=prefix.environment(),
                              cwd=prefix.root, stdin=subprocess.DEVNULL, stdout=output,
                              stderr=subprocess.STDOUT, timeout=winetest.RUN_TIMEOUT_SECONDS)
        output.seek(0)
        return done.returncode, output.read()


def msiexec(prefix, option, package):
    """msiexec option <package> /qn, the package copied into the prefix first."""
    windows_path = PACKAGES + '\\' + os.path.basename(package)
    prefix.copy_in(package, windows_path)
    return run_wine(prefix, 'msiexec', option, windows_path, '/qn')[0]


def query_registry(prefix, key, view):
    """reg query key /s in one view: {key path: {value name: (type, data)}},
    empty when the key does not exist."""
    status, output = run_wine(prefix, 'reg', 'query', key, '/s', '/reg:%d' % view)
    if status != 0:
        return {}
    tree = {}
    values = None
    for line in output.decode('utf-8', 'replace').splitlines():
        if line.startswith('HKEY_'):
            values = tree.setdefault(line.rstrip(), {})
        elif line.startswith('    ') and values is not None:
            name, kind, data = (line[4:].split('    ', 2) + ['', ''])[:3]
            values[name] = (kind, data)
    return tree


def uninstall_entries(prefix):
    """The values of every Vantorel entry in the list of installed programs,
    in both registry views."""
    return [values for view in (32, 64)
            for values in query_registry(prefix, UNINSTALL_KEY, view).values()
            if values.get('DisplayName', ('', ''))[1] == 'Vantorel']


def installed_products(prefix):
    """(version, publisher) of every Vantorel entry in the list of installed
    programs, in both registry views."""
    return [(values.get('DisplayVersion', ('', ''))[1], values.get('Publisher', ('', ''))[1])
            for values in uninstall_entries(prefix)]


def assert_about_address(test, entry):
    """The entry's web address (URLInfoAbout): the maker's where the build has
    one; else none, which Windows Installer may write as an empty value."""
    if SETTINGS['maker_url']:
        test.assertEqual(entry.get('URLInfoAbout'), ('REG_SZ', SETTINGS['maker_url']))
    else:
        test.assertIn(entry.get('URLInfoAbout'), (None, ('REG_SZ', '')))


def product_icon(prefix, code):
    """The bytes of the icon that the installed-programs list shows for the
    product (its ProductIcon), or None."""
    key = 'HKLM\\Software\\Classes\\Installer\\Products\\' + packed_guid(code)
    wanted = ('HKEY_LOCAL_MACHINE' + key[4:]).lower()
    values = next((values for path, values in query_registry(prefix, key, 64).items()
                   if path.lower() == wanted), {})
    if 'ProductIcon' not in values:
        return None
    with open(prefix.unix_path(values['ProductIcon'][1]), 'rb') as icon:
        return icon.read()


def snapshot(prefix):
    """Every registry key with its value lines (both views: the 64-bit export
    holds the Wow6432Node trees), and every (path, is folder) on C: but the
    copied-in packages, the path relative to C:."""
    registry = {}
    export = 'C:\\snapshot.reg'
    for hive in ('HKLM', 'HKCU'):
        status, output = run_wine(prefix, 'reg', 'export', hive, export, '/reg:64', '/y')
        if status != 0:
            raise RuntimeError('reg export %s failed: %r' % (hive, output[-2000:]))
        with open(prefix.unix_path(export), 'rb') as exported:
            text = exported.read().decode('utf-16')
        os.remove(prefix.unix_path(export))
        key = None
        for line in text.splitlines():
            if line.startswith('['):
                key = line
                registry[key] = set()
            elif key is not None and line:
                registry[key].add(line)
    drive = prefix.unix_path('C:\\')
    packages = prefix.unix_path(PACKAGES)
    paths = set()
    for folder, subfolders, files in os.walk(drive):
        subfolders[:] = [name for name in subfolders if os.path.join(folder, name) != packages]
        relative = os.path.relpath(folder, drive)
        paths.update((os.path.join(relative, name), True) for name in subfolders)
        paths.update((os.path.join(relative, name), False) for name in files)
    return registry, paths


def packed_guid(guid):
    """A GUID as Windows Installer writes it in its registry key names."""
    parts = guid.strip('{}').upper().split('-')
    tail = ''.join(parts[3:])
    return (parts[0][::-1] + parts[1][::-1] + parts[2][::-1]
            + ''.join(tail[i + 1] + tail[i] for i in range(0, len(tail), 2)))


def trace_marks(packages):
    """Texts that only traces of these packages contain, upper-cased: the
    name, and the product, upgrade, component and class codes, plain and
    packed."""
    codes = {UPGRADE_CODE} | set(CLASS_IDS.values())
    for package in packages:
        codes.update(row['Value'] for row in msi_table(package, 'Property')
                     if row['Property'] == 'ProductCode')
        codes.update(row['ComponentId'] for row in msi_table(package, 'Component'))
    return {'VANTOREL'} | {code.strip('{}').upper() for code in codes} \
        | {packed_guid(code) for code in codes}


def left_behind(before, after, marks):
    """What the snapshots after and before differ by that bears one of the
    marks, and any package left in Windows Installer's cache. Wine's own
    services add unrelated keys at times, hence the marks."""
    registry_before, paths_before = before
    registry_after, paths_after = after
    left = []
    for key, lines in registry_after.items():
        entries = [] if key in registry_before else [key]
        entries += [key + ' ' + line for line in sorted(lines - registry_before.get(key, set()))]
        left.extend(entry for entry in entries if any(mark in entry.upper() for mark in marks))
    for path, _ in sorted(paths_after - paths_before):
        if path.lower().startswith(os.path.join('windows', 'installer', '')) \
                or any(mark in path.upper() for mark in marks):
            left.append(path)
    return left


class WineTestCase(unittest.TestCase):
    """A fresh prefix per test class, with the netsh stand-in in place."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = winetest.WinePrefix(tempfile.mkdtemp(prefix='vantorel-msi-'), LAUNCH_EXE)
        try:
            cls.prefix.boot()
            cls.prefix.install_netsh(FAKE_NETSH_EXE)
        except BaseException:
            cls.prefix.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.prefix.close()


class PackageTablesTest(unittest.TestCase):

    def test_product_properties(self):
        properties = {row['Property']: row['Value'] for row in msi_table(MSI, 'Property')}
        for name, expected in [('ProductName', 'Vantorel'), ('ProductVersion', VERSION),
                               ('Manufacturer', MAKER), ('UpgradeCode', UPGRADE_CODE),
                               ('ProductCode', product_code(VERSION)), ('ALLUSERS', '1'),
                               # The entry in the list of installed programs.
                               ('ARPPRODUCTICON', 'vantorel.ico'),
                               # The maker's web address where there is one.
                               ('ARPURLINFOABOUT', SETTINGS['maker_url'] or None),
                               ('ARPNOMODIFY', '1')]:
            with self.subTest(name=name):
                self.assertEqual(properties.get(name), expected)

    def test_product_code_is_new_for_each_version_and_maker(self):
        # What the build derived, against the same derivation done here; and
        # a major upgrade needs a new code for every version.
        self.assertEqual(SETTINGS['product_code'], product_code(VERSION))
        codes = {product_code(version) for version in
                 [VERSION, bumped(VERSION, 3), bumped(VERSION, 2), bumped(VERSION, 0)]}
        self.assertEqual(len(codes), 4)

    def test_icon_is_the_programs(self):
        self.assertEqual([row['Name'] for row in msi_table(MSI, 'Icon')], ['vantorel.ico'])
        data = subprocess.run([MSIINFO, 'extract', MSI, 'Icon.vantorel.ico'], check=True,
                              capture_output=True).stdout
        with open(SETTINGS['icon'], 'rb') as icon:
            self.assertEqual(data, icon.read())

    def test_is_a_32_bit_package(self):
        info = subprocess.run([MSIINFO, 'suminfo', MSI], check=True,
                              capture_output=True, text=True).stdout
        self.assertIn('Template: Intel;1033', info.splitlines())

    def test_upgrade_entries_replace_older_and_refuse_newer(self):
        rows = msi_table(MSI, 'Upgrade')
        self.assertTrue(rows)
        self.assertEqual({row['UpgradeCode'] for row in rows}, {UPGRADE_CODE})
        properties = {row['Property']: row['Value'] for row in msi_table(MSI, 'Property')}
        secure = properties.get('SecureCustomProperties', '').split(';')
        conditions = [row['Condition'] for row in msi_table(MSI, 'LaunchCondition')]
        # An installed build that differs only in the fourth field counts as
        # the same version, and must still be replaced.
        older = ['0.9.0.0', '1.0.0.0', VERSION, bumped(VERSION, 3)]
        newer = [bumped(VERSION, 2), bumped(VERSION, 0)]
        for installed in older + newer:
            with self.subTest(installed=installed):
                matches = [row for row in rows if in_range(row, installed)]
                removes = [row for row in matches if not int(row['Attributes']) & ONLY_DETECT]
                refuses = [row for row in matches if int(row['Attributes']) & ONLY_DETECT
                           and 'NOT ' + row['ActionProperty'] in conditions]
                if installed in older:
                    self.assertTrue(removes)
                    self.assertFalse(refuses)
                else:
                    self.assertTrue(refuses)
                for row in matches:
                    self.assertIn(row['ActionProperty'], secure)

    def test_start_menu_entry(self):
        # "Vantorel" in every user's Start menu: the companion without
        # arguments, which opens its window; installed and removed with it.
        self.assertEqual(msi_table(MSI, 'Shortcut'), [{
            'Shortcut': 'StartMenuEntry', 'Directory_': 'ProgramMenuFolder', 'Name': 'Vantorel',
            'Component_': 'ShellCompanion', 'Target': '[#VantorelShellExe]', 'Arguments': '',
            'Description': 'The programs whose network access Vantorel blocks', 'Hotkey': '',
            'Icon_': '', 'IconIndex': '', 'ShowCmd': '', 'WkDir': 'INSTALLDIR',
            'DisplayResourceDLL': '', 'DisplayResourceId': '', 'DescriptionResourceDLL': '',
            'DescriptionResourceId': ''}])
        self.assertIn({'Directory': 'ProgramMenuFolder', 'Directory_Parent': 'TARGETDIR',
                       'DefaultDir': '.'}, msi_table(MSI, 'Directory'))
        sequence = {row['Action'] for row in msi_table(MSI, 'InstallExecuteSequence')}
        self.assertLessEqual({'CreateShortcuts', 'RemoveShortcuts'}, sequence)

    def test_removes_the_old_product_before_installing(self):
        sequence = {row['Action']: int(row['Sequence'])
                    for row in msi_table(MSI, 'InstallExecuteSequence')}
        # Related products found and a downgrade refused before anything is
        # removed; the old product removed whole before the new one goes in.
        order = ['FindRelatedProducts', 'LaunchConditions', 'InstallValidate',
                 'RemoveExistingProducts', 'InstallInitialize']
        self.assertEqual([action for action in sorted(sequence, key=sequence.get)
                          if action in order], order)


# CustomAction table type bits.
CUSTOM_ACTION_DLL_FROM_BINARY = 0x1
CUSTOM_ACTION_SET_PROPERTY = 0x33
CUSTOM_ACTION_BASE = 0x3F
CUSTOM_ACTION_CONTINUE = 0x40    # its return is ignored
CUSTOM_ACTION_IN_SCRIPT = 0x400  # deferred
CUSTOM_ACTION_NO_IMPERSONATE = 0x800
WINDOWS_11 = 'VANTOREL_WINDOWS_BUILD >= 22000'
# Each of the package's custom actions: its entry in VantorelSetup.dll, and
# when it runs: installing (or repairing) or removing.
PACKAGE_ACTIONS = {'RegisterSparsePackage': 'NOT REMOVE="ALL"',
                   'RemoveSparsePackage': 'REMOVE="ALL"'}


class SparsePackageActionsTest(unittest.TestCase):
    """The Windows 11 package's registration in the package's tables: where
    and when it runs, and with which rights."""

    @classmethod
    def setUpClass(cls):
        cls.actions = {row['Action']: row for row in msi_table(MSI, 'CustomAction')}
        cls.sequence = {row['Action']: row for row in msi_table(MSI, 'InstallExecuteSequence')}

    def test_deferred_elevated_and_never_failing(self):
        for name in PACKAGE_ACTIONS:
            with self.subTest(name):
                action = self.actions[name]
                kind = int(action['Type'])
                self.assertEqual(kind & CUSTOM_ACTION_BASE, CUSTOM_ACTION_DLL_FROM_BINARY)
                for flag in (CUSTOM_ACTION_IN_SCRIPT, CUSTOM_ACTION_NO_IMPERSONATE,
                             CUSTOM_ACTION_CONTINUE):
                    self.assertTrue(kind & flag, 'flag %#x missing from %#x' % (flag, kind))
                self.assertEqual((action['Source'], action['Target']), ('VantorelSetupDll', name))
                data = self.actions[name + '.Data']
                self.assertEqual(int(data['Type']) & CUSTOM_ACTION_BASE, CUSTOM_ACTION_SET_PROPERTY)
                self.assertEqual(data['Source'], name)

    def test_only_on_windows_11_and_at_their_places(self):
        order = {action: int(row['Sequence']) for action, row in self.sequence.items()}
        for name, when in PACKAGE_ACTIONS.items():
            for action in (name + '.Data', name):
                with self.subTest(action):
                    self.assertEqual(self.sequence[action]['Condition'],
                                     '%s AND %s' % (when, WINDOWS_11))
            self.assertLess(order[name + '.Data'], order[name])
            self.assertLess(order['InstallInitialize'], order[name])
            self.assertLess(order[name], order['InstallFinalize'])
        # Registered once the files, the verbs and the product are in place;
        # removed while the files are still there.
        for before in ('InstallFiles', 'WriteRegistryValues', 'PublishProduct'):
            self.assertLess(order[before], order['RegisterSparsePackage'])
        self.assertLess(order['RemoveSparsePackage'], order['RemoveFiles'])
        self.assertLess(order['AppSearch'], order['RegisterSparsePackage.Data'])

    def test_windows_build_is_read_from_the_registry(self):
        # Windows Installer itself says 6.3 (build 9600) on Windows 10 and 11.
        searches = {row['Signature_']: row for row in msi_table(MSI, 'RegLocator')}
        found = [row for row in msi_table(MSI, 'AppSearch')
                 if row['Property'] == 'VANTOREL_WINDOWS_BUILD']
        self.assertEqual(len(found), 1)
        locator = searches[found[0]['Signature_']]
        self.assertEqual((locator['Root'], locator['Key'], locator['Name']),
                         ('2', 'SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion',
                          'CurrentBuildNumber'))

    def test_setup_dll_is_the_64_bit_build(self):
        data = subprocess.run([MSIINFO, 'extract', MSI, 'Binary.VantorelSetupDll'], check=True,
                              capture_output=True).stdout
        with open(SETUP_DLL, 'rb') as built:
            self.assertEqual(data, built.read())


def start_menu_entries(prefix):
    """The files of the Start-menu entries that exist in prefix."""
    return sorted(found for pattern in START_MENU_ENTRIES
                  for found in glob.glob(prefix.unix_path(pattern)))


def shortcut_parts(data):
    """A shortcut file's (.lnk, the Shell Link Binary File Format) target
    path, working folder and arguments; None for what it does not hold."""
    has_id_list, has_link_info, has_name, has_relative_path = 0x1, 0x2, 0x4, 0x8
    has_working_dir, has_arguments, is_unicode = 0x10, 0x20, 0x80
    if struct.unpack_from('<I', data, 0)[0] != 0x4C:
        raise ValueError('not a shortcut')
    flags = struct.unpack_from('<I', data, 0x14)[0]
    at = 0x4C
    if flags & has_id_list:
        at += 2 + struct.unpack_from('<H', data, at)[0]
    target = None
    if flags & has_link_info:
        size, header_size, info_flags = struct.unpack_from('<III', data, at)
        base_offset = struct.unpack_from('<I', data, at + 16)[0]
        if info_flags & 0x1:  # VolumeIDAndLocalBasePath
            if header_size >= 0x24:
                unicode_offset = struct.unpack_from('<I', data, at + 28)[0]
                end = data.index(b'\0\0', at + unicode_offset)
                end += (end - at - unicode_offset) % 2
                target = data[at + unicode_offset:end].decode('utf-16-le')
            else:
                end = data.index(b'\0', at + base_offset)
                target = data[at + base_offset:end].decode('cp1252')
        at += size
    strings = {}
    for flag in (has_name, has_relative_path, has_working_dir, has_arguments):
        if flags & flag:
            count = struct.unpack_from('<H', data, at)[0]
            width = 2 if flags & is_unicode else 1
            raw = data[at + 2:at + 2 + count * width]
            strings[flag] = raw.decode('utf-16-le' if width == 2 else 'cp1252').rstrip('\0')
            at += 2 + count * width
    return target, strings.get(has_working_dir), strings.get(has_arguments)


class ReproduciblePackageTest(unittest.TestCase):
    """What would make two builds of one commit differ is fixed."""

    def test_summary_times_are_the_build_epoch(self):
        created, saved, _ = summary(MSI)
        epoch = int(SETTINGS['source_date_epoch'])
        self.assertEqual((created, saved), (epoch, epoch))

    def test_cabinet_file_time_is_the_build_epoch(self):
        # MS-DOS times count seconds in twos.
        epoch = int(SETTINGS['source_date_epoch'])
        expected = time.gmtime(epoch - epoch % 2)[:6]
        self.assertEqual(cabinet_files(MSI), {name: expected for name in (
            'VantorelExe', 'VantorelShellExe', 'VantorelMenuDll', 'VantorelSparsePackage')})

    def test_package_code_follows_the_content(self):
        _, _, code = summary(MSI)
        self.assertEqual(uuid.UUID(code).version, 5)
        with tempfile.TemporaryDirectory() as folder:
            # The same inputs again give the same bytes.
            again = build_package(VERSION, folder)
            with open(again, 'rb') as rebuilt, open(MSI, 'rb') as shipped:
                self.assertEqual(rebuilt.read(), shipped.read())
            # Another executable (the x86-64 build here) in an otherwise equal
            # package: the same product, another package.
            other_folder = os.path.join(folder, 'other')
            os.mkdir(other_folder)
            other = build_package(VERSION, other_folder, exe=X64_EXE)
            self.assertNotEqual(summary(other)[2], code)
            self.assertEqual(self.property(other, 'ProductCode'), product_code(VERSION))
            # The code is the one the content with a zero code gives.
            zeroed = os.path.join(folder, 'zeroed.msi')
            epoch = int(SETTINGS['source_date_epoch'])
            make_msi.rewrite_summary(MSI, zeroed, epoch, make_msi.ZERO_CODE)
            with open(zeroed, 'rb') as package:
                digest = hashlib.sha256(package.read()).hexdigest()
        self.assertEqual(code, make_msi.package_code(UPGRADE_CODE, digest))

    @staticmethod
    def property(package, name):
        return {row['Property']: row['Value'] for row in msi_table(package, 'Property')}[name]


class InstalledPackageTest(WineTestCase):
    """The shipped package, installed once."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        status = msiexec(cls.prefix, '/i', MSI)
        if status != 0:
            cls.prefix.close()
            raise AssertionError('msiexec /i exited with %d' % status)

    def test_installs_the_shipped_executables(self):
        for installed_path, shipped_path in [
                (INSTALLED_EXE, SHIPPED_EXE), (INSTALLED_SHELL_EXE, SHIPPED_SHELL_EXE),
                (INSTALL_FOLDER + '\\VantorelMenu.dll', MENU_DLL),
                (INSTALL_FOLDER + '\\Vantorel-sparse.msix', SPARSE_PACKAGE)]:
            with self.subTest(installed_path), \
                    open(self.prefix.unix_path(installed_path), 'rb') as installed, \
                    open(shipped_path, 'rb') as shipped:
                self.assertEqual(installed.read(), shipped.read())

    def test_lists_one_product(self):
        self.assertEqual(installed_products(self.prefix), [(VERSION, MAKER)])

    def test_installed_programs_entry(self):
        entries = uninstall_entries(self.prefix)
        self.assertEqual(len(entries), 1)
        assert_about_address(self, entries[0])
        self.assertEqual(entries[0].get('NoModify'), ('REG_DWORD', '0x1'))
        with open(SETTINGS['icon'], 'rb') as icon:
            self.assertEqual(product_icon(self.prefix, product_code(VERSION)), icon.read())

    def test_registers_the_verbs(self):
        # On programs, and on folders with classes of their own.
        for kind, verbs in (('exefile', VERBS), ('Directory', FOLDER_VERBS)):
            self.assert_verbs(kind, verbs)

    def assert_verbs(self, kind, verbs):
        """DropTarget verbs of the Player model (one activation for the whole
        selection, and no command line), and nothing else of ours."""
        tree = query_registry(self.prefix, 'HKCR\\%s\\shell' % kind, CLASSES_VIEW)
        self.assertEqual(sorted(name for name in tree if 'Vantorel' in name),
                         sorted(path for key, _, _, _ in verbs
                                for path in ('HKEY_CLASSES_ROOT\\%s\\shell\\%s' % (kind, key),
                                             'HKEY_CLASSES_ROOT\\%s\\shell\\%s\\DropTarget'
                                             % (kind, key))))
        for key, label, verb, label_id in verbs:
            with self.subTest(kind=kind, key=key):
                path = 'HKEY_CLASSES_ROOT\\%s\\shell\\%s' % (kind, key)
                self.assertEqual(tree.get(path), {
                    '(Default)': ('REG_SZ', label),
                    'MUIVerb': ('REG_SZ', '@%s,-%d' % (INSTALLED_SHELL_EXE, string_id(label_id))),
                    'HasLUAShield': ('REG_SZ', ''),
                    'MultiSelectModel': ('REG_SZ', 'Player'),
                })
                self.assertEqual(tree.get(path + '\\DropTarget'), {
                    'CLSID': ('REG_SZ', CLASS_IDS[verb]),
                })
                self.assertEqual(sorted(name for name in tree if name.startswith(path)),
                                 [path, path + '\\DropTarget'])

    def test_start_menu_entry_opens_the_window(self):
        # The installed companion, started without arguments, in its folder.
        entries = start_menu_entries(self.prefix)
        self.assertEqual(len(entries), 1, entries)
        with open(entries[0], 'rb') as entry:
            target, folder, arguments = shortcut_parts(entry.read())
        self.assertEqual(target.lower(), INSTALLED_SHELL_EXE.lower())
        self.assertEqual(folder.rstrip('\\').lower(), INSTALL_FOLDER.lower())
        self.assertIn(arguments, (None, ''))

    def test_registers_the_companion_as_local_server(self):
        # In the 32-bit view, which a 64-bit Explorer reads for local servers
        # too.
        for verb, class_id in CLASS_IDS.items():
            with self.subTest(verb=verb):
                tree = query_registry(self.prefix, 'HKCR\\CLSID\\' + class_id, CLASSES_VIEW)
                path = 'HKEY_CLASSES_ROOT\\CLSID\\' + class_id
                self.assertEqual(tree.get(path + '\\LocalServer32'), {
                    '(Default)': ('REG_SZ', '"%s"' % INSTALLED_SHELL_EXE),
                })
                self.assertEqual(set(tree), {path, path + '\\LocalServer32'})


class InstalledCompanionTest(unittest.TestCase):
    """The verbs used as Explorer uses them: the class each verb names is
    activated from its registration and gets a selection dropped on it.

    Under the build winetest.selected_build() names: for i686-wow64 (the
    ctest test package_msi_installed_i686_wow64) the installed 32-bit
    programs themselves run, activated by the 64-bit client; for x64 (in
    package_msi) the x86-64 build stands in for the installed companion."""

    @classmethod
    def setUpClass(cls):
        build = winetest.selected_build()
        if build.name not in ('x64', 'i686-wow64'):
            raise ValueError('the package test runs on 64-bit Windows only, not %s' % build.name)
        launch_exe, fake_netsh_exe = winetest.launch_and_netsh(build)
        cls.prefix = shellwine.ShellPrefix(tempfile.mkdtemp(prefix='vantorel-msi-'), launch_exe,
                                           build)
        cls.addClassCleanup(cls.prefix.close)
        cls.prefix.boot()
        shellwine.hold_desktop(cls.prefix)
        cls.prefix.install_netsh(fake_netsh_exe)
        cls.prefix.copy_in(os.path.join(build.client_dir, 'drop_client.exe'),
                           'C:\\e2e-shell\\drop_client.exe')
        status = msiexec(cls.prefix, '/i', MSI)
        if status != 0:
            raise AssertionError('msiexec /i exited with %d' % status)
        # A 32-bit package's files go to the 32-bit Program Files folder.
        for installed in (INSTALLED_EXE, INSTALLED_SHELL_EXE):
            if not os.path.isfile(cls.prefix.unix_path(installed)):
                raise AssertionError('msiexec left no %s' % installed)
        if build.name == 'x64':
            shutil.copyfile(X64_SHELL_EXE, cls.prefix.unix_path(INSTALLED_SHELL_EXE))

    def test_verbs_block_and_restore_the_selection(self):
        # One path code page 1252 holds, one it does not (named from its
        # UTF-8).
        cases = [
            ('C:\\Program Files\\Acme Tools', 'Sync Agent.exe', 'cp1252'),
            ('C:\\Users\\Łukasz\\AppData\\Local', 'Sync Agent.exe', 'utf-8'),
        ]
        expected = {
            'block': ('advfirewall firewall add rule name="%s" dir=out action=block program="%s"',
                      'Network access was blocked for 1 program: Sync Agent.exe.'),
            'unblock': ('advfirewall firewall delete rule name="%s" program="%s"',
                        'Network access was restored for 1 program: Sync Agent.exe.'),
        }
        tree = query_registry(self.prefix, 'HKCR\\exefile\\shell', CLASSES_VIEW)
        for folder, name, hashed in cases:
            lower = (folder + '\\' + name).lower()
            rule = 'Vantorel-%s-%s' % (name.lower(), hashlib.md5(lower.encode(hashed)).hexdigest())
            for key, _, verb, _ in VERBS:
                with self.subTest(key=key, folder=ascii(folder)):
                    class_id = tree['HKEY_CLASSES_ROOT\\exefile\\shell\\%s\\DropTarget' % key]
                    run = shellwine.drop(self.prefix, 'C:\\e2e-shell\\drop_client.exe',
                                         class_id['CLSID'][1], folder, [name])
                    self.assertEqual(run.drop, 0)
                    arguments, text = expected[verb]
                    self.assertEqual(len(run.records), 1)
                    program, rest = winetest.split_program(run.records[0].command_line)
                    self.assertEqual(program.lower(), 'c:\\windows\\system32\\netsh.exe')
                    self.assertEqual(rest, arguments % (rule, lower))
                    self.assertEqual([text for _, text in run.boxes], [text])
                    self.assertEqual(run.statuses[run.boxes[0][0]], 0)
                    # The worker that showed the box is the installed program.
                    self.assertEqual(run.images.get(run.boxes[0][0], '').lower(),
                                     INSTALLED_SHELL_EXE.lower())


    def test_folder_verbs_act_on_the_programs_in_the_folder(self):
        # A folder holding a program one level down and a text file, dropped
        # through the class each installed folder verb names.
        parent, name = 'C:\\Program Files', 'Acme Suite'
        folder = parent + '\\' + name
        program = folder + '\\bin\\Agent.exe'
        for path, content in ((program, shellwine.minimal_image()),
                              (folder + '\\readme.txt', b'No program.\r\n')):
            os.makedirs(os.path.dirname(self.prefix.unix_path(path)), exist_ok=True)
            with open(self.prefix.unix_path(path), 'wb') as out:
                out.write(content)
        lower = program.lower()
        rule = 'Vantorel-agent.exe-%s' % hashlib.md5(lower.encode('cp1252')).hexdigest()
        expected = {
            'block_folder': ('advfirewall firewall add rule name="%s" dir=out action=block '
                             'program="%s"', 'blocked'),
            'unblock_folder': ('advfirewall firewall delete rule name="%s" program="%s"',
                               'restored'),
        }
        tree = query_registry(self.prefix, 'HKCR\\Directory\\shell', CLASSES_VIEW)
        for key, _, verb, _ in FOLDER_VERBS:
            with self.subTest(key=key):
                class_id = tree['HKEY_CLASSES_ROOT\\Directory\\shell\\%s\\DropTarget' % key]
                run = shellwine.drop(self.prefix, 'C:\\e2e-shell\\drop_client.exe',
                                     class_id['CLSID'][1], parent, [], items=[('dir', name)])
                self.assertEqual(run.drop, 0)
                arguments, done = expected[verb]
                self.assertEqual([winetest.split_program(record.command_line)[1]
                                  for record in run.records], [arguments % (rule, lower)])
                self.assertEqual(len(run.boxes), 1)
                self.assertTrue(run.boxes[0][1].startswith(
                    '1 program was found in %s. 1 of them was %s.' % (folder, done)),
                    run.boxes[0][1])


def set_windows_build(prefix, build):
    """Makes the prefix say it is Windows 10.0 of the given build, in both
    registry views: Windows Installer's search reads the 32-bit one, and
    Wine's RtlGetVersion follows these values. One reg import for each view,
    tried once more where Wine could not start reg itself (under load its
    launcher now and then fails a start)."""
    values = ('Windows Registry Editor Version 5.00\r\n\r\n'
              '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion]\r\n'
              '"CurrentBuildNumber"="%d"\r\n"CurrentVersion"="6.3"\r\n'
              '"CurrentMajorVersionNumber"=dword:0000000a\r\n'
              '"CurrentMinorVersionNumber"=dword:00000000\r\n' % build)
    windows_path = 'C:\\windows-build.reg'
    with open(prefix.unix_path(windows_path), 'w', encoding='utf-16') as out:
        out.write(values)
    for view in ('/reg:32', '/reg:64'):
        for _ in range(2):
            status, output = run_wine(prefix, 'reg', 'import', windows_path, view)
            if status == 0 or b'could not be started' not in output:
                break
        if status != 0:
            raise RuntimeError('reg import %s failed: %r' % (view, output[-500:]))
    os.remove(prefix.unix_path(windows_path))


def msiexec_logged(prefix, option, package):
    """msiexec option <package> /qn with a verbose log: (exit status, the
    log's lines)."""
    log = 'C:\\msiexec.log'
    windows_path = PACKAGES + '\\' + os.path.basename(package)
    prefix.copy_in(package, windows_path)
    status, _ = run_wine(prefix, 'msiexec', option, windows_path, '/qn', '/l*v', log)
    with open(prefix.unix_path(log), 'rb') as source:
        text = source.read()
    os.remove(prefix.unix_path(log))
    # Wine writes the log in the ANSI code page, Windows in UTF-16.
    lines = (text.decode('utf-16') if text.startswith(b'\xff\xfe') else
             text.decode('utf-8', 'replace')).splitlines()
    return status, lines


class Windows11RegistrationTest(WineTestCase):
    """The package's custom actions run under Wine, which has no package
    manager: on Windows 10 they do not run; on Windows 11 (a prefix that says
    build 22000) they run, log Windows' refusal, and the install and the
    removal still succeed with the classic verbs in place."""

    def test_windows_10_runs_no_package_action(self):
        set_windows_build(self.prefix, 19045)
        status, log = msiexec_logged(self.prefix, '/i', MSI)
        self.assertEqual(status, 0)
        self.assertFalse([line for line in log if line.startswith('Vantorel:')
                          or ('Action start' in line and 'SparsePackage' in line)])
        self.assertEqual(msiexec_logged(self.prefix, '/x', MSI)[0], 0)

    def test_windows_11_refusal_is_logged_and_the_install_goes_on(self):
        set_windows_build(self.prefix, 22000)
        family = SETTINGS['package_name'] + '_'
        status, log = msiexec_logged(self.prefix, '/i', MSI)
        said = [line for line in log if line.startswith('Vantorel:')]
        self.assertEqual(status, 0, '\n'.join(log[-40:]))
        # Wine has no Windows.Management.Deployment: the class is not
        # registered (REGDB_E_CLASSNOTREG), for the look and for staging.
        self.assertEqual(len(said), 2, said)
        self.assertTrue(said[0].startswith('Vantorel: looking for ' + family), said)
        self.assertTrue(said[1].startswith('Vantorel: staging the package ' + family), said)
        self.assertTrue(all(line.endswith('was refused (0x80040154)') for line in said), said)
        # The staging was asked once the files were in place.
        self.assertTrue(os.path.isfile(self.prefix.unix_path(
            INSTALL_FOLDER + '\\Vantorel-sparse.msix')))
        self.assertEqual(installed_products(self.prefix), [(VERSION, MAKER)])
        tree = query_registry(self.prefix, 'HKCR\\exefile\\shell', CLASSES_VIEW)
        self.assertIn('HKEY_CLASSES_ROOT\\exefile\\shell\\Vantorel.Block\\DropTarget', tree)

        status, log = msiexec_logged(self.prefix, '/x', MSI)
        said = [line for line in log if line.startswith('Vantorel:')]
        self.assertEqual(status, 0)
        self.assertEqual(len(said), 1, said)
        self.assertTrue(said[0].startswith('Vantorel: looking for ' + family), said)
        self.assertEqual(installed_products(self.prefix), [])
        self.assertFalse(os.path.exists(self.prefix.unix_path(INSTALL_FOLDER)))


class UpgradeAndUninstallTest(WineTestCase):

    def test_upgrades_refuses_downgrade_and_uninstalls_cleanly(self):
        prefix = self.prefix
        before = snapshot(prefix)
        with tempfile.TemporaryDirectory() as folder:
            # A build differing in the last field only, and a later release.
            next_build = build_package(bumped(VERSION, 3), folder)
            next_release = build_package(bumped(VERSION, 2), folder)

            self.assertEqual(msiexec(prefix, '/i', MSI), 0)
            self.assertEqual(installed_products(prefix), [(VERSION, MAKER)])
            self.assertEqual(len(start_menu_entries(prefix)), 1)

            self.assertEqual(msiexec(prefix, '/i', next_build), 0)
            self.assertEqual(installed_products(prefix), [(bumped(VERSION, 3), MAKER)])

            self.assertEqual(msiexec(prefix, '/i', next_release), 0)
            self.assertEqual(installed_products(prefix), [(bumped(VERSION, 2), MAKER)])

            # Going back to the shipped package is refused and changes nothing.
            self.assertNotEqual(msiexec(prefix, '/i', MSI), 0)
            self.assertEqual(installed_products(prefix), [(bumped(VERSION, 2), MAKER)])
            self.assertTrue(os.path.isfile(prefix.unix_path(INSTALLED_EXE)))

            self.assertEqual(msiexec(prefix, '/x', next_release), 0)
            marks = trace_marks([MSI, next_build, next_release])
        self.assertEqual(installed_products(prefix), [])
        self.assertFalse(os.path.exists(prefix.unix_path(INSTALL_FOLDER)))
        self.assertEqual(start_menu_entries(prefix), [])
        self.assertEqual(left_behind(before, snapshot(prefix), marks), [])


if __name__ == '__main__':
    unittest.main()
