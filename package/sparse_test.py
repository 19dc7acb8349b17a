"""Tests of the Windows 11 package with external location,
out/Vantorel-sparse.msix, read back as Windows reads it: the zip's entries,
the block map against the bytes, the content types, and the manifest's
identity against the companion's manifest and the MSI that registers it.

Run by ctest with /usr/bin/python3. The build passes, in the environment:
  VANTOREL_SPARSE_PACKAGE     the package
  VANTOREL_PACKAGE_SETTINGS   what it was made from (package.json)
  VANTOREL_OUT_DIR            holds VantorelShell.exe and x64/
  VANTOREL_MSI, VANTOREL_MSIINFO  the MSI and msiinfo
"""

import base64
import hashlib
import io
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET
import zipfile

import pefile
from PIL import Image

import make_sparse_package

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests',
                                'image'))
import built_exe  # noqa: E402

PACKAGE = os.environ['VANTOREL_SPARSE_PACKAGE']
with open(os.environ['VANTOREL_PACKAGE_SETTINGS'], encoding='utf-8') as settings_file:
    SETTINGS = json.load(settings_file)
OUT_DIR = os.environ['VANTOREL_OUT_DIR']
MSI = os.environ['VANTOREL_MSI']
MSIINFO = os.environ['VANTOREL_MSIINFO']

FOUNDATION = '{http://schemas.microsoft.com/appx/manifest/foundation/windows10}'
UAP = '{http://schemas.microsoft.com/appx/manifest/uap/windows10}'
UAP10 = '{http://schemas.microsoft.com/appx/manifest/uap/windows10/10}'
RESCAP = '{http://schemas.microsoft.com/appx/manifest/foundation/windows10/restrictedcapabilities}'
DESKTOP4 = '{http://schemas.microsoft.com/appx/manifest/desktop/windows10/4}'
DESKTOP5 = '{http://schemas.microsoft.com/appx/manifest/desktop/windows10/5}'
COM = '{http://schemas.microsoft.com/appx/manifest/com/windows10}'
BLOCK_MAP = '{http://schemas.microsoft.com/appx/2010/blockmap}'
CONTENT_TYPES = '{http://schemas.openxmlformats.org/package/2006/content-types}'
MSIX = '{urn:schemas-microsoft-com:msix.v1}'
BLOCK = 64 * 1024
LOCAL_HEADER = b'PK\x03\x04'
MACHINE_AMD64 = 0x8664
EARLIEST_ZIP_TIME = 315532800  # 1980-01-01, a zip's first time


def read(path):
    with open(path, 'rb') as source:
        return source.read()


def package_files(data):
    """{name as the package names it: bytes} and the zip's entries in order."""
    with zipfile.ZipFile(io.BytesIO(data)) as archive:
        entries = archive.infolist()
        return {entry.filename.replace('/', '\\'): archive.read(entry) for entry in entries}, \
            entries


def local_header_size(data, entry):
    """The size of an entry's local file header as the file holds it."""
    offset = entry.header_offset
    if data[offset:offset + 4] != LOCAL_HEADER:
        raise AssertionError('no local file header for %s' % entry.filename)
    name_length, extra_length = struct.unpack_from('<HH', data, offset + 26)
    return 30 + name_length + extra_length


def companion_identity(build):
    """The msix element of the companion's embedded manifest."""
    resources = built_exe.resources(pefile.PE(os.path.join(
        OUT_DIR, built_exe.FOLDER_IN_OUT_DIR[build], 'VantorelShell.exe')))
    manifest = ET.fromstring(resources[(built_exe.RT_MANIFEST, 1, built_exe.LANG_NEUTRAL)])
    found = manifest.findall(MSIX + 'msix')
    if len(found) != 1:
        raise AssertionError('the %s companion names %d package identities' % (build, len(found)))
    return dict(found[0].attrib)


def msi_table(table):
    with tempfile.TemporaryDirectory() as folder:
        text = subprocess.run([MSIINFO, 'export', os.path.abspath(MSI), table], check=True,
                              capture_output=True, text=True, cwd=folder).stdout
    lines = text.splitlines()
    columns = lines[0].split('\t')
    return [dict(zip(columns, line.split('\t'))) for line in lines[3:] if line]


class SparsePackageTestCase(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.data = read(PACKAGE)
        cls.files, cls.entries = package_files(cls.data)
        cls.manifest = ET.fromstring(cls.files['AppxManifest.xml'])


class ZipTest(SparsePackageTestCase):

    def test_entries_in_the_order_windows_expects(self):
        # The payload, then the manifest, the block map and the content types.
        names = [entry.filename for entry in self.entries]
        self.assertEqual(names[-3:], ['AppxManifest.xml', 'AppxBlockMap.xml',
                                      '[Content_Types].xml'])
        self.assertEqual(len(set(names)), len(names))
        for entry in self.entries:
            with self.subTest(entry.filename):
                # The block map describes its files' bytes as stored.
                if entry.filename not in make_sparse_package.UNMAPPED:
                    self.assertEqual(entry.compress_type, zipfile.ZIP_STORED)
                self.assertFalse(entry.flag_bits & 0x8, 'a data descriptor')
                epoch = max(int(SETTINGS['source_date_epoch']), EARLIEST_ZIP_TIME)
                self.assertEqual(entry.date_time, time.gmtime(epoch - epoch % 2)[:6])

    def test_block_map_names_every_payload_file_with_its_hashes(self):
        block_map = ET.fromstring(self.files['AppxBlockMap.xml'])
        self.assertEqual(block_map.get('HashMethod'), 'http://www.w3.org/2001/04/xmlenc#sha256')
        mapped = block_map.findall(BLOCK_MAP + 'File')
        # Every file but the block map, the content types (and a signature).
        self.assertEqual(sorted(item.get('Name') for item in mapped),
                         sorted(set(self.files) - {'AppxBlockMap.xml', '[Content_Types].xml'}))
        by_name = {entry.filename.replace('/', '\\'): entry for entry in self.entries}
        for item in mapped:
            name = item.get('Name')
            with self.subTest(name):
                data = self.files[name]
                self.assertEqual(int(item.get('Size')), len(data))
                self.assertEqual(int(item.get('LfhSize')), local_header_size(self.data,
                                                                             by_name[name]))
                hashes = [block.get('Hash') for block in item.findall(BLOCK_MAP + 'Block')]
                self.assertEqual(hashes, [
                    base64.b64encode(hashlib.sha256(data[start:start + BLOCK]).digest()).decode()
                    for start in range(0, len(data), BLOCK)])
                # Stored blocks carry no compressed size.
                self.assertTrue(all(block.get('Size') is None
                                    for block in item.findall(BLOCK_MAP + 'Block')))

    def test_block_map_of_a_file_past_one_block(self):
        # Three blocks, the last one short: each hashed on its own.
        data = bytes(range(256)) * 600
        block_map = ET.fromstring(make_sparse_package.block_map([('Big\\File.bin', data)]))
        hashes = [block.get('Hash') for block in block_map.iter(BLOCK_MAP + 'Block')]
        self.assertEqual(len(hashes), 3)
        self.assertEqual(hashes[2], base64.b64encode(
            hashlib.sha256(data[2 * BLOCK:]).digest()).decode())
        self.assertEqual(block_map.find(BLOCK_MAP + 'File').get('LfhSize'),
                         str(30 + len('Big/File.bin')))

    def test_content_types_cover_every_part(self):
        types = ET.fromstring(self.files['[Content_Types].xml'])
        defaults = {item.get('Extension'): item.get('ContentType')
                    for item in types.findall(CONTENT_TYPES + 'Default')}
        overrides = {item.get('PartName'): item.get('ContentType')
                     for item in types.findall(CONTENT_TYPES + 'Override')}
        self.assertEqual(overrides['/AppxManifest.xml'], 'application/vnd.ms-appx.manifest+xml')
        self.assertEqual(overrides['/AppxBlockMap.xml'], 'application/vnd.ms-appx.blockmap+xml')
        for name in self.files:
            if name == '[Content_Types].xml':
                continue
            with self.subTest(name):
                part = '/' + name.replace('\\', '/')
                self.assertTrue(part in overrides or name.rsplit('.', 1)[-1] in defaults)

    def test_builds_byte_for_byte_again(self):
        with tempfile.TemporaryDirectory() as folder:
            again = os.path.join(folder, 'again.msix')
            subprocess.run([sys.executable, os.path.join(os.path.dirname(
                os.path.abspath(__file__)), 'make_sparse_package.py'),
                '--settings', os.environ['VANTOREL_PACKAGE_SETTINGS'],
                '--icon', SETTINGS['icon'], '--output', again], check=True)
            self.assertEqual(read(again), self.data)


class ManifestTest(SparsePackageTestCase):

    def test_identity_is_the_builds_and_the_companions(self):
        identity = self.manifest.find(FOUNDATION + 'Identity')
        self.assertEqual((identity.get('Name'), identity.get('Publisher'), identity.get('Version')),
                         (SETTINGS['package_name'], SETTINGS['package_publisher'],
                          SETTINGS['version']))
        application = self.manifest.find(FOUNDATION + 'Applications/' + FOUNDATION + 'Application')
        for build in ('i686', 'x64'):
            with self.subTest(build):
                self.assertEqual(companion_identity(build), {
                    'publisher': identity.get('Publisher'), 'packageName': identity.get('Name'),
                    'applicationId': application.get('Id')})

    def test_application_is_the_companion_at_medium_integrity(self):
        application = self.manifest.find(FOUNDATION + 'Applications/' + FOUNDATION + 'Application')
        self.assertEqual(application.get('Executable'), 'VantorelShell.exe')
        self.assertEqual(application.get(UAP10 + 'TrustLevel'), 'mediumIL')
        self.assertEqual(application.get(UAP10 + 'RuntimeBehavior'), 'win32App')
        capabilities = [item.get('Name') for item in
                        self.manifest.find(FOUNDATION + 'Capabilities').iter(RESCAP + 'Capability')]
        self.assertEqual(capabilities, ['runFullTrust'])
        properties = self.manifest.find(FOUNDATION + 'Properties')
        self.assertEqual(properties.find(UAP10 + 'AllowExternalContent').text, 'true')
        self.assertEqual(properties.find(FOUNDATION + 'PublisherDisplayName').text,
                         SETTINGS['maker_name'])
        family = self.manifest.find(FOUNDATION + 'Dependencies/' + FOUNDATION +
                                    'TargetDeviceFamily')
        self.assertEqual((family.get('Name'), family.get('MinVersion')),
                         ('Windows.Desktop', '10.0.19041.0'))

    def test_menu_handler_is_declared_for_programs_shortcuts_and_folders(self):
        class_id = SETTINGS['menu_class_id'].strip('{}').upper()
        menus = list(self.manifest.iter(DESKTOP4 + 'FileExplorerContextMenus'))
        self.assertEqual(len(menus), 1)
        verbs = {item.get('Type'): [(verb.get('Id'), verb.get('Clsid'))
                                    for verb in item.findall(DESKTOP5 + 'Verb')]
                 for item in menus[0].findall(DESKTOP5 + 'ItemType')}
        self.assertEqual(verbs, {kind: [('Vantorel', class_id)]
                                 for kind in ('.exe', '.lnk', 'Directory')})
        servers = list(self.manifest.iter(COM + 'SurrogateServer'))
        self.assertEqual(len(servers), 1)
        self.assertEqual([dict(item.attrib) for item in servers[0].findall(COM + 'Class')],
                         [{'Id': class_id, 'Path': 'VantorelMenu.dll', 'ThreadingModel': 'STA'}])

    def test_logos_are_in_the_package_at_their_sizes(self):
        visual = next(self.manifest.iter(UAP + 'VisualElements'))
        logos = {'Images\\StoreLogo.png': 50,
                 visual.get('Square150x150Logo'): 150, visual.get('Square44x44Logo'): 44}
        self.assertEqual(self.manifest.find(FOUNDATION + 'Properties/' + FOUNDATION + 'Logo').text,
                         'Images\\StoreLogo.png')
        for name, pixels in logos.items():
            with self.subTest(name):
                image = Image.open(io.BytesIO(self.files[name]))
                self.assertEqual((image.format, image.size), ('PNG', (pixels, pixels)))
                # Drawn: not one colour all over.
                self.assertGreater(len(image.convert('RGBA').getcolors(pixels * pixels)), 16)

    def test_publisher_id_is_windows_own(self):
        # Windows' own family names show the derivation.
        self.assertEqual(make_sparse_package.publisher_id(
            'CN=Microsoft Corporation, O=Microsoft Corporation, L=Redmond, S=Washington, C=US'),
            '8wekyb3d8bbwe')
        self.assertEqual(make_sparse_package.publisher_id(
            'CN=Microsoft Windows, O=Microsoft Corporation, L=Redmond, S=Washington, C=US'),
            'cw5n1h2txyewy')


class InstallerTest(SparsePackageTestCase):
    """What the MSI installs and registers is this package."""

    def test_msi_installs_the_package_and_the_64_bit_handler(self):
        files = {row['File']: row for row in msi_table('File')}
        self.assertEqual(files['VantorelSparsePackage']['FileName'], 'Vantorel-sparse.msix')
        self.assertEqual(files['VantorelMenuDll']['FileName'], 'VantorelMenu.dll')
        self.assertEqual(files['VantorelSparsePackage']['Component_'],
                         files['VantorelMenuDll']['Component_'])
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(['msiextract', '-C', folder, MSI], check=True, capture_output=True)
            installed = os.path.join(folder, 'Program Files', 'Vantorel')
            self.assertEqual(read(os.path.join(installed, 'Vantorel-sparse.msix')), self.data)
            handler = pefile.PE(os.path.join(installed, 'VantorelMenu.dll'), fast_load=True)
            self.assertEqual(handler.FILE_HEADER.Machine, MACHINE_AMD64)
            self.assertTrue(handler.is_dll())

    def test_registration_names_this_package(self):
        identity = self.manifest.find(FOUNDATION + 'Identity')
        family = '%s_%s' % (identity.get('Name'),
                            make_sparse_package.publisher_id(identity.get('Publisher')))
        actions = {row['Action']: row for row in msi_table('CustomAction')}
        for name in ('RegisterSparsePackage', 'RemoveSparsePackage'):
            with self.subTest(name):
                self.assertEqual(actions[name + '.Data']['Source'], name)
                self.assertEqual(actions[name + '.Data']['Target'],
                                 '%s|%s|[#VantorelSparsePackage]|[INSTALLDIR]'
                                 % (family, identity.get('Version')))


if __name__ == '__main__':
    unittest.main()
