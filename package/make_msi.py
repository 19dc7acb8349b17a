#!/usr/bin/python3
"""Builds the Windows Installer package of a Vantorel.exe and its Explorer
companion VantorelShell.exe, reproducibly.

    make_msi.py --settings package.json --exe Vantorel.exe
                --shell-exe VantorelShell.exe --menu-dll VantorelMenu.dll
                --sparse-package Vantorel-sparse.msix
                --setup-dll VantorelSetup.dll --output Vantorel.msi
                [--version V --product-code GUID]

VantorelMenu.dll and VantorelSetup.dll, the custom actions' DLL, are the
x86-64 builds: Windows 11, where they serve, is 64-bit only.

package.json is written by the build (build/native/package/package.json): the
version, the maker's name and web address, the upgrade and product codes, the
companion's class IDs, the time the package records (SOURCE_DATE_EPOCH), the
WiX source, the icon and wixl. --version and --product-code build the same source at another version
(the upgrade tests do).

wixl alone gives a different file at every run: it takes the cabinet's file
date from the file's modification time, and the summary information's times
and package code from the clock and a random number. So the executable and
the icon are copied to a folder of their own, the executables' times set to
the epoch, and after wixl the summary information is rewritten with libmsi:
both times become the epoch, and the package code a name-based UUID of the
package's own content (with a zero package code in place), so that the same
content always has the same code and different content never shares one.

Needs Debian's python with python3-gi and gir1.2-libmsi-1.0.
"""

import argparse
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import uuid

import gi

import make_sparse_package

gi.require_version('Libmsi', '1.0')
from gi.repository import Libmsi  # noqa: E402

# Seconds from 1601-01-01 (FILETIME's start) to 1970-01-01.
FILETIME_TO_UNIX_SECONDS = 11644473600
ZERO_CODE = '{00000000-0000-0000-0000-000000000000}'


def filetime(epoch):
    """A Unix time as a FILETIME: 100 ns steps since 1601-01-01."""
    return (epoch + FILETIME_TO_UNIX_SECONDS) * 10**7


def guid(value):
    return '{%s}' % str(value).upper()


def package_code(upgrade_code, digest):
    """The package code of a package whose content (with a zero package code)
    has this SHA-256 hex digest."""
    return guid(uuid.uuid5(uuid.UUID(upgrade_code), 'package ' + digest))


def rewrite_summary(source, target, epoch, code):
    """Copies the package source to target with the summary information's
    times set to epoch and its package code set to code."""
    database = Libmsi.Database.new(source, Libmsi.DbFlags.TRANSACT, target)
    summary = Libmsi.SummaryInfo.new(database, 4)
    summary.set_filetime(Libmsi.Property.CREATED_TM, filetime(epoch))
    summary.set_filetime(Libmsi.Property.LASTSAVED_TM, filetime(epoch))
    summary.set_string(Libmsi.Property.UUID, code)
    summary.persist()
    database.commit()


def build(settings, exes, output, version=None, product_code=None):
    """exes: {name in the package: the file to pack}, the custom actions'
    DLL among them."""
    version = version or settings['version']
    product_code = product_code or settings['product_code']
    epoch = int(settings['source_date_epoch'])
    with tempfile.TemporaryDirectory(prefix='vantorel-msi-') as work:
        stage = os.path.join(work, 'stage')
        os.mkdir(stage)
        # The cabinet records the files' times: the epoch, not when they were built.
        for name, exe in exes.items():
            shutil.copyfile(exe, os.path.join(stage, name))
            os.utime(os.path.join(stage, name), (epoch, epoch))
        shutil.copyfile(settings['icon'], os.path.join(stage, 'vantorel.ico'))
        wixl_output = os.path.join(work, 'wixl.msi')
        # wixl looks sources up relative to the current folder; UTC, should it
        # turn the file time into a local date.
        subprocess.run([settings['wixl'], '--arch', 'x86',
                        '--define', 'Version=' + version,
                        '--define', 'Manufacturer=' + settings['maker_name'],
                        '--define', 'MakerUrl=' + settings['maker_url'],
                        '--define', 'UpgradeCode=' + settings['upgrade_code'],
                        '--define', 'ProductCode=' + product_code,
                        '--define', 'BlockClassId=' + settings['block_class_id'],
                        '--define', 'UnblockClassId=' + settings['unblock_class_id'],
                        '--define', 'BlockFolderClassId=' + settings['block_folder_class_id'],
                        '--define', 'UnblockFolderClassId=' + settings['unblock_folder_class_id'],
                        '--define', 'PackageFamily=' + make_sparse_package.family_name(settings),
                        '--define', 'PackageVersion=' + settings['version'],
                        '--output', wixl_output, settings['wxs']],
                       cwd=stage, env=dict(os.environ, TZ='UTC'), check=True)
        placeholder = os.path.join(work, 'placeholder.msi')
        rewrite_summary(wixl_output, placeholder, epoch, ZERO_CODE)
        with open(placeholder, 'rb') as package:
            digest = hashlib.sha256(package.read()).hexdigest()
        final = os.path.join(work, 'final.msi')
        rewrite_summary(placeholder, final, epoch, package_code(settings['upgrade_code'], digest))
        shutil.copyfile(final, output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('--settings', required=True, help="the build's package.json")
    parser.add_argument('--exe', required=True, help='the Vantorel.exe to pack')
    parser.add_argument('--shell-exe', required=True, help='the VantorelShell.exe to pack')
    parser.add_argument('--menu-dll', required=True, help='the (x86-64) VantorelMenu.dll to pack')
    parser.add_argument('--sparse-package', required=True, help='the Vantorel-sparse.msix to pack')
    parser.add_argument('--setup-dll', required=True, help="the custom actions' VantorelSetup.dll")
    parser.add_argument('--output', required=True, help='the package to write')
    parser.add_argument('--version', help='another version than the settings name')
    parser.add_argument('--product-code', help='the product code for --version')
    arguments = parser.parse_args()
    if bool(arguments.version) != bool(arguments.product_code):
        parser.error('--version and --product-code go together')
    with open(arguments.settings, encoding='utf-8') as settings:
        build(json.load(settings),
              {'Vantorel.exe': arguments.exe, 'VantorelShell.exe': arguments.shell_exe,
               'VantorelMenu.dll': arguments.menu_dll,
               'Vantorel-sparse.msix': arguments.sparse_package,
               'VantorelSetup.dll': arguments.setup_dll},
              arguments.output, arguments.version, arguments.product_code)
    return 0


if __name__ == '__main__':
    sys.exit(main())
