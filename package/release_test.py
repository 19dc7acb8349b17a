"""Tests of release.sh on the build in out/: one release signed with a
throwaway code-signing certificate and time-stamped by a throwaway RFC 3161
service on 127.0.0.1 (openssl ts), and two unsigned ones.

Checks the signatures (osslsigncode verify), that the zip and the package
hold the same signed executable and that it is out/Vantorel.exe once the
signature is removed, that the package's companion is signed as well, SHA256SUMS, the zip's layout, the winget manifests, an
administrator's check of a signed package against a rebuild, that unsigned
releases are the build itself and repeat byte for byte, and an install and
uninstall of the signed package under wine64.

Run by ctest with /usr/bin/python3, with the environment of msi_test.py.
"""

import hashlib
import http.server
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zipfile

import yaml

import msi_test
from msi_test import SETTINGS

HERE = os.path.dirname(os.path.abspath(__file__))
RELEASE_SH = os.path.join(HERE, '..', 'release.sh')
SOURCE_DIR = os.path.join(HERE, '..')
OSSLSIGNCODE = 'osslsigncode'
VERSION = SETTINGS['version']
MSI_NAME = 'Vantorel-%s.msi' % VERSION
ZIP_NAME = 'Vantorel-%s-win32.zip' % VERSION
ZIP_FILES = ['Vantorel.exe', 'README.md', 'LICENSE', 'THIRD-PARTY-NOTICES']
RELEASE_URL = 'https://downloads.example.org/vantorel/%s/' % VERSION
# The signer is the Windows 11 package's publisher, as release.sh requires:
# the build's (CN=<maker's name> by default).
if not SETTINGS['package_publisher'].startswith('CN=') or ',' in SETTINGS['package_publisher']:
    raise ValueError('the tests sign as a publisher of one CN=, not %r'
                     % SETTINGS['package_publisher'])
SIGNER = SETTINGS['package_publisher'][len('CN='):]
TIME_STAMPER = 'Vantorel Test Time Stamps'
# Settings of release.sh that the tests set themselves.
RELEASE_SETTINGS = ('VANTOREL_SIGN_CERT', 'VANTOREL_SIGN_KEY', 'VANTOREL_TIMESTAMP_URL',
                    'VANTOREL_RELEASE_URL', 'VANTOREL_DIST_DIR')

TSA_CONFIG = """\
[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = {folder}/serial
crypto_device = builtin
signer_cert = {folder}/tsa.pem
signer_key = {folder}/tsa.key
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha256, sha384, sha512
accuracy = secs:1
ordering = yes
tsa_name = yes
ess_cert_id_chain = no
ess_cert_id_alg = sha256
"""


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def make_certificate(folder, name, common_name, extended_usage):
    """A self-signed certificate and its key, valid for two days: (cert, key)."""
    cert, key = os.path.join(folder, name + '.pem'), os.path.join(folder, name + '.key')
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2',
                    '-keyout', key, '-out', cert, '-subj', '/CN=' + common_name,
                    '-addext', 'keyUsage=critical,digitalSignature',
                    '-addext', 'extendedKeyUsage=critical,' + extended_usage],
                   check=True, capture_output=True)
    return cert, key


class TimeStampService:
    """An RFC 3161 time-stamping service on 127.0.0.1, answering with
    openssl ts -reply."""

    def __init__(self, folder):
        self.folder = folder
        self.cert, _ = make_certificate(folder, 'tsa', TIME_STAMPER, 'timeStamping')
        with open(os.path.join(folder, 'serial'), 'w') as serial:
            serial.write('01\n')
        config = os.path.join(folder, 'tsa.cnf')
        with open(config, 'w') as output:
            output.write(TSA_CONFIG.format(folder=folder))
        lock = threading.Lock()

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers['Content-Length']))
                with lock, tempfile.TemporaryDirectory(dir=folder) as work:
                    query_file, reply_file = os.path.join(work, 'q'), os.path.join(work, 'r')
                    with open(query_file, 'wb') as output:
                        output.write(query)
                    done = subprocess.run(['openssl', 'ts', '-reply', '-config', config,
                                           '-queryfile', query_file, '-out', reply_file],
                                          capture_output=True)
                    reply = b''
                    if done.returncode == 0:
                        with open(reply_file, 'rb') as source:
                            reply = source.read()
                self.send_response(200 if reply else 500)
                self.send_header('Content-Type', 'application/timestamp-reply')
                self.send_header('Content-Length', str(len(reply)))
                self.end_headers()
                self.wfile.write(reply)

            def log_message(self, *_):
                pass

        self.server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
        self.url = 'http://127.0.0.1:%d' % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


def release(dist, **settings):
    """Runs release.sh --no-build into dist with the given settings (and none
    inherited); returns its output."""
    env = {key: value for key, value in os.environ.items() if key not in RELEASE_SETTINGS}
    env.update(settings, VANTOREL_DIST_DIR=dist, NO_PROXY='127.0.0.1', no_proxy='127.0.0.1')
    done = run(RELEASE_SH, '--no-build', env=env)
    if done.returncode != 0:
        raise AssertionError('release.sh failed (%d):\n%s%s'
                             % (done.returncode, done.stdout, done.stderr))
    return done.stdout


def read(path):
    with open(path, 'rb') as source:
        return source.read()


def files_under(folder):
    """{relative path: bytes} of every file under folder."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            found[os.path.relpath(path, folder)] = read(path)
    return found


def packed_exe(package, folder, name='Vantorel.exe'):
    """A file the package installs, extracted into folder (msiextract)."""
    subprocess.run(['msiextract', '-C', folder, package], check=True, capture_output=True)
    return read(os.path.join(folder, 'Program Files', 'Vantorel', name))


def without_signature(data, folder):
    signed, unsigned = os.path.join(folder, 'signed.exe'), os.path.join(folder, 'unsigned.exe')
    with open(signed, 'wb') as output:
        output.write(data)
    subprocess.run([OSSLSIGNCODE, 'remove-signature', '-in', signed, '-out', unsigned],
                   check=True, capture_output=True)
    return read(unsigned)


class ReleaseTestCase(unittest.TestCase):
    """Makes the releases once for all tests."""

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix='vantorel-release-')
        cls.tsa = None
        try:
            cls.cert, cls.key = make_certificate(cls.folder, 'signer', SIGNER, 'codeSigning')
            cls.tsa = TimeStampService(cls.folder)
            cls.signed = os.path.join(cls.folder, 'signed')
            cls.signed_output = release(cls.signed, VANTOREL_SIGN_CERT=cls.cert,
                                        VANTOREL_SIGN_KEY=cls.key,
                                        VANTOREL_TIMESTAMP_URL=cls.tsa.url,
                                        VANTOREL_RELEASE_URL=RELEASE_URL)
            cls.unsigned = [os.path.join(cls.folder, 'plain%d' % run_number)
                            for run_number in (1, 2)]
            cls.unsigned_output = [release(dist) for dist in cls.unsigned]
            with zipfile.ZipFile(os.path.join(cls.signed, ZIP_NAME)) as archive:
                cls.signed_exe = archive.read('Vantorel.exe')
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.tsa:
            cls.tsa.close()
        shutil.rmtree(cls.folder, ignore_errors=True)

    def scratch(self):
        folder = tempfile.mkdtemp(dir=self.folder)
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        return folder


class SignedReleaseTest(ReleaseTestCase):

    def test_both_signatures_verify(self):
        exe = os.path.join(self.scratch(), 'Vantorel.exe')
        with open(exe, 'wb') as output:
            output.write(self.signed_exe)
        for name, path in [('exe', exe), ('msi', os.path.join(self.signed, MSI_NAME))]:
            with self.subTest(name):
                done = run(OSSLSIGNCODE, 'verify', '-CAfile', self.cert,
                           '-TSA-CAfile', self.tsa.cert, '-in', path)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                report = done.stdout
                self.assertRegex(report, r'Message digest algorithm\s*: SHA256')
                self.assertIn('Text description: %s\n' % SETTINGS['maker_name'], report)
                if SETTINGS['maker_url']:
                    self.assertIn('URL description: %s\n' % SETTINGS['maker_url'], report)
                else:
                    self.assertNotIn('URL description', report)
                self.assertRegex(report, r'Subject\s*: /CN=%s' % SIGNER)
                # The RFC 3161 time stamp, by the service given.
                self.assertRegex(report, r'Issuer\s*: /CN=%s' % TIME_STAMPER)

    def test_zip_and_package_hold_the_same_signed_executable(self):
        folder = self.scratch()
        self.assertEqual(packed_exe(os.path.join(self.signed, MSI_NAME), folder),
                         self.signed_exe)
        self.assertNotEqual(self.signed_exe, read(msi_test.SHIPPED_EXE))
        self.assertEqual(without_signature(self.signed_exe, folder), read(msi_test.SHIPPED_EXE))

    def test_package_holds_the_signed_companion(self):
        folder = self.scratch()
        companion = packed_exe(os.path.join(self.signed, MSI_NAME), folder, 'VantorelShell.exe')
        self.assertEqual(without_signature(companion, folder), read(msi_test.SHIPPED_SHELL_EXE))
        path = os.path.join(folder, 'VantorelShell.exe')
        with open(path, 'wb') as output:
            output.write(companion)
        done = run(OSSLSIGNCODE, 'verify', '-CAfile', self.cert, '-TSA-CAfile', self.tsa.cert,
                   '-in', path)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r'Subject\s*: /CN=%s' % SIGNER)

    def test_package_rebuilt_from_the_released_executable_takes_its_signature(self):
        # How an administrator checks a signed package against the source:
        # the package rebuilt around the released (signed) executable must
        # take the release's signature; one around another executable not.
        folder = self.scratch()
        signature = os.path.join(folder, 'signature.p7')
        subprocess.run([OSSLSIGNCODE, 'extract-signature', '-in',
                        os.path.join(self.signed, MSI_NAME), '-out', signature],
                       check=True, capture_output=True)
        exe = os.path.join(folder, 'Vantorel.exe')
        with open(exe, 'wb') as output:
            output.write(self.signed_exe)
        # The released companion, handler and package with external
        # location, from the package, and its custom actions' DLL.
        released = {}
        for name in ('VantorelShell.exe', 'VantorelMenu.dll', 'Vantorel-sparse.msix'):
            released[name] = os.path.join(folder, name)
            with open(released[name], 'wb') as output:
                output.write(packed_exe(os.path.join(self.signed, MSI_NAME),
                                        os.path.join(folder, 'packed'), name))
        released['VantorelSetup.dll'] = os.path.join(folder, 'VantorelSetup.dll')
        with open(released['VantorelSetup.dll'], 'wb') as output:
            output.write(subprocess.run(['msiinfo', 'extract', os.path.join(self.signed, MSI_NAME),
                                         'Binary.VantorelSetupDll'],
                                        check=True, capture_output=True).stdout)
        for name, source, takes in [('released executable', exe, True),
                                    ('unsigned executable', msi_test.SHIPPED_EXE, False)]:
            with self.subTest(name):
                rebuilt = os.path.join(folder, 'rebuilt-%s.msi' % takes)
                subprocess.run([sys.executable, os.path.join(HERE, 'make_msi.py'), '--settings',
                                os.environ['VANTOREL_PACKAGE_SETTINGS'],
                                *msi_test.make_msi_files(
                                    source, released['VantorelShell.exe'],
                                    released['VantorelMenu.dll'],
                                    released['Vantorel-sparse.msix'],
                                    released['VantorelSetup.dll']),
                                '--output', rebuilt],
                               check=True, capture_output=True)
                done = run(OSSLSIGNCODE, 'attach-signature', '-sigin', signature,
                           '-CAfile', self.cert, '-TSA-CAfile', self.tsa.cert,
                           '-in', rebuilt, '-out', rebuilt + '.signed')
                self.assertEqual(done.returncode == 0, takes, done.stdout + done.stderr)

    def test_windows_11_files_are_signed(self):
        # The package with external location, as Windows registers only a
        # signed one, and the 64-bit DLLs: each the build's once the
        # signature is removed.
        folder = self.scratch()
        package = os.path.join(self.signed, MSI_NAME)
        setup = os.path.join(folder, 'VantorelSetup.dll')
        with open(setup, 'wb') as output:
            output.write(subprocess.run(['msiinfo', 'extract', package, 'Binary.VantorelSetupDll'],
                                        check=True, capture_output=True).stdout)
        files = [(os.path.join(folder, 'Program Files', 'Vantorel', 'Vantorel-sparse.msix'),
                  msi_test.SPARSE_PACKAGE),
                 (os.path.join(folder, 'Program Files', 'Vantorel', 'VantorelMenu.dll'),
                  msi_test.MENU_DLL),
                 (setup, msi_test.SETUP_DLL)]
        packed_exe(package, folder, 'VantorelMenu.dll')
        for path, built in files:
            with self.subTest(os.path.basename(path)):
                done = run(OSSLSIGNCODE, 'verify', '-CAfile', self.cert,
                           '-TSA-CAfile', self.tsa.cert, '-in', path)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertRegex(done.stdout, r'Subject\s*: /CN=%s' % SIGNER)
                self.assertRegex(done.stdout, r'Issuer\s*: /CN=%s' % TIME_STAMPER)
                if not path.endswith('.msix'):
                    # A folder of its own: osslsigncode writes no file over another.
                    self.assertEqual(without_signature(read(path), tempfile.mkdtemp(dir=folder)),
                                     read(built))
        # The signed package is the built one with its signature added: the
        # same files, and the signature's part named in the content types.
        with zipfile.ZipFile(files[0][0]) as signed, zipfile.ZipFile(files[0][1]) as built:
            # Every entry reads back whole (the rewritten content types too).
            self.assertIsNone(signed.testzip())
            names = signed.namelist()
            self.assertEqual(names[:len(built.namelist())], built.namelist())
            self.assertIn('AppxSignature.p7x', names)
            for name in built.namelist():
                if name != '[Content_Types].xml':
                    self.assertEqual(signed.read(name), built.read(name), name)
            self.assertIn(b'/AppxSignature.p7x', signed.read('[Content_Types].xml'))

    def test_refuses_a_certificate_of_another_subject(self):
        # Its package could not be registered: release.sh stops before
        # signing anything.
        folder = self.scratch()
        cert, key = make_certificate(folder, 'other', 'Someone Else', 'codeSigning')
        dist = os.path.join(folder, 'dist')
        env = {name: value for name, value in os.environ.items() if name not in RELEASE_SETTINGS}
        env.update(VANTOREL_SIGN_CERT=cert, VANTOREL_SIGN_KEY=key, VANTOREL_DIST_DIR=dist)
        done = run(RELEASE_SH, '--no-build', env=env)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn('the certificate\'s subject "CN=Someone Else" is not the Windows 11 '
                      'package\'s publisher "%s"' % SETTINGS['package_publisher'], done.stderr)
        self.assertFalse(os.path.exists(dist))

    def test_checksums_cover_both_files(self):
        with open(os.path.join(self.signed, 'SHA256SUMS')) as sums:
            names = [line.split()[1] for line in sums]
        self.assertEqual(sorted(names), sorted([MSI_NAME, ZIP_NAME]))
        done = run('sha256sum', '-c', 'SHA256SUMS', cwd=self.signed)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_zip_holds_the_files_in_order_with_the_build_time(self):
        epoch = int(SETTINGS['source_date_epoch'])
        with zipfile.ZipFile(os.path.join(self.signed, ZIP_NAME)) as archive:
            entries = archive.infolist()
            self.assertEqual([entry.filename for entry in entries], ZIP_FILES)
            for entry in entries:
                with self.subTest(entry.filename):
                    self.assertEqual(entry.date_time, time.gmtime(epoch - epoch % 2)[:6])
                    if entry.filename != 'Vantorel.exe':
                        self.assertEqual(archive.read(entry),
                                         read(os.path.join(SOURCE_DIR, entry.filename)))

    def test_says_it_signs(self):
        self.assertNotIn('unsigned', self.signed_output)
        self.assertIn('signed and time-stamped', self.signed_output)


# Required fields of each manifest (schema 1.6.0), with what they must hold:
# a value, or a pattern (re.Pattern) for a text.
IDENTIFIER = re.compile(r'^[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}$')
MANIFEST_FIELDS = {
    'version': {'PackageIdentifier': IDENTIFIER, 'PackageVersion': VERSION,
                'DefaultLocale': 'en-US', 'ManifestType': 'version', 'ManifestVersion': '1.6.0'},
    'defaultLocale': {'PackageIdentifier': IDENTIFIER, 'PackageVersion': VERSION,
                      'PackageLocale': 'en-US', 'Publisher': SETTINGS['maker_name'],
                      'PackageName': 'Vantorel', 'License': 'MIT',
                      'ShortDescription': re.compile(r'^.{3,256}$'),
                      'ManifestType': 'defaultLocale', 'ManifestVersion': '1.6.0'},
    'installer': {'PackageIdentifier': IDENTIFIER, 'PackageVersion': VERSION,
                  'Installers': list, 'ManifestType': 'installer', 'ManifestVersion': '1.6.0'},
}


class WingetManifestTest(ReleaseTestCase):

    def manifests(self, dist):
        """{manifest type: (file name, content)} of a release's manifests."""
        found = {}
        folder = os.path.join(dist, 'winget')
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), encoding='utf-8') as source:
                content = yaml.safe_load(source)
            found[content['ManifestType']] = (name, content)
        return found

    def test_required_fields(self):
        manifests = self.manifests(self.signed)
        self.assertEqual(set(manifests), set(MANIFEST_FIELDS))
        identifier = manifests['version'][1]['PackageIdentifier']
        self.assertEqual(identifier, re.sub(r'\s', '', SETTINGS['maker_name']) + '.Vantorel')
        for kind, fields in MANIFEST_FIELDS.items():
            name, content = manifests[kind]
            with self.subTest(kind):
                self.assertEqual(name, {'version': identifier + '.yaml',
                                        'defaultLocale': identifier + '.locale.en-US.yaml',
                                        'installer': identifier + '.installer.yaml'}[kind])
                self.assertEqual(content['PackageIdentifier'], identifier)
                for field, expected in fields.items():
                    value = content.get(field)
                    if isinstance(expected, re.Pattern):
                        self.assertRegex(str(value), expected, field)
                    elif isinstance(expected, type):
                        self.assertIsInstance(value, expected, field)
                    else:
                        self.assertEqual(value, expected, field)

    def test_installer_is_the_released_package(self):
        installer = self.manifests(self.signed)['installer'][1]
        self.assertEqual(installer['Scope'], 'machine')
        self.assertIn(installer['InstallerType'], ('msi', 'wix'))
        self.assertEqual(len(installer['Installers']), 1)
        entry = installer['Installers'][0]
        package = read(os.path.join(self.signed, MSI_NAME))
        self.assertEqual(entry['Architecture'], 'x86')
        self.assertEqual(entry['InstallerUrl'], RELEASE_URL + MSI_NAME)
        self.assertEqual(entry['InstallerSha256'], hashlib.sha256(package).hexdigest().upper())
        product_code = msi_test.product_code(VERSION)
        self.assertEqual(entry['ProductCode'], product_code)
        self.assertEqual(entry['AppsAndFeaturesEntries'], [{
            'DisplayName': 'Vantorel', 'Publisher': SETTINGS['maker_name'],
            'DisplayVersion': VERSION, 'ProductCode': product_code,
            'UpgradeCode': msi_test.UPGRADE_CODE}])
        # The codes are the package's own.
        self.assertEqual(msi_test.msi_table(os.path.join(self.signed, MSI_NAME), 'Property'),
                         msi_test.msi_table(msi_test.MSI, 'Property'))

    def test_maker_address_only_where_the_build_has_one(self):
        locale = self.manifests(self.signed)['defaultLocale'][1]
        for field in ('PublisherUrl', 'PackageUrl'):
            with self.subTest(field):
                self.assertEqual(locale.get(field), SETTINGS['maker_url'] or None)

    def test_default_address_is_under_the_makers(self):
        # Without VANTOREL_RELEASE_URL: <maker URL>/releases/<version>, and
        # where the build has no maker URL (the default), no manifests at all.
        if not SETTINGS['maker_url']:
            self.assertFalse(os.path.exists(os.path.join(self.unsigned[0], 'winget')))
            for output in self.unsigned_output:
                self.assertIn('release.sh: no winget manifests: the release has no web address',
                              output)
                self.assertNotIn('winget/', output)
            return
        entry = self.manifests(self.unsigned[0])['installer'][1]['Installers'][0]
        self.assertEqual(entry['InstallerUrl'], '%s/releases/%s/%s' % (
            SETTINGS['maker_url'].rstrip('/'), VERSION, MSI_NAME))


class UnsignedReleaseTest(ReleaseTestCase):

    def test_says_it_is_unsigned_in_one_line(self):
        for output in self.unsigned_output:
            self.assertEqual(len([line for line in output.splitlines() if 'unsigned' in line]), 1,
                             output)

    def test_is_the_build_itself(self):
        dist = self.unsigned[0]
        self.assertEqual(read(os.path.join(dist, MSI_NAME)), read(msi_test.MSI))
        with zipfile.ZipFile(os.path.join(dist, ZIP_NAME)) as archive:
            self.assertEqual(archive.read('Vantorel.exe'), read(msi_test.SHIPPED_EXE))

    def test_repeats_byte_for_byte(self):
        first, second = (files_under(dist) for dist in self.unsigned)
        self.assertEqual(sorted(first), sorted(second))
        self.assertLessEqual({MSI_NAME, ZIP_NAME, 'SHA256SUMS'}, set(first))
        for name in first:
            with self.subTest(name):
                self.assertEqual(first[name], second[name])


class SignedPackageInstallTest(msi_test.WineTestCase):
    """The signed package installed and removed under wine64."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = tempfile.mkdtemp(prefix='vantorel-release-')
        try:
            cert, key = make_certificate(cls.folder, 'signer', SIGNER, 'codeSigning')
            cls.dist = os.path.join(cls.folder, 'dist')
            release(cls.dist, VANTOREL_SIGN_CERT=cert, VANTOREL_SIGN_KEY=key)
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)
        super().tearDownClass()

    def test_installs_and_uninstalls_cleanly(self):
        prefix = self.prefix
        package = os.path.join(self.dist, MSI_NAME)
        with zipfile.ZipFile(os.path.join(self.dist, ZIP_NAME)) as archive:
            signed_exe = archive.read('Vantorel.exe')
        before = msi_test.snapshot(prefix)

        self.assertEqual(msi_test.msiexec(prefix, '/i', package), 0)
        self.assertEqual(read(prefix.unix_path(msi_test.INSTALLED_EXE)), signed_exe)
        entries = msi_test.uninstall_entries(prefix)
        self.assertEqual(len(entries), 1)
        self.assertEqual(entries[0].get('DisplayVersion'), ('REG_SZ', VERSION))
        msi_test.assert_about_address(self, entries[0])
        self.assertEqual(entries[0].get('NoModify'), ('REG_DWORD', '0x1'))
        self.assertEqual(msi_test.product_icon(prefix, msi_test.product_code(VERSION)),
                         read(SETTINGS['icon']))

        self.assertEqual(msi_test.msiexec(prefix, '/x', package), 0)
        self.assertEqual(msi_test.installed_products(prefix), [])
        self.assertFalse(os.path.exists(prefix.unix_path(msi_test.INSTALL_FOLDER)))
        marks = msi_test.trace_marks([package])
        self.assertEqual(msi_test.left_behind(before, msi_test.snapshot(prefix), marks), [])


if __name__ == '__main__':
    unittest.main()
