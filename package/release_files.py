#!/usr/bin/python3
"""The release's portable zip and its winget manifests, for release.sh.

    release_files.py zip --settings package.json --output FILE.zip FILE...
    release_files.py winget --settings package.json --msi FILE.msi
                            --url FOLDER-URL --output FOLDER

zip: the files, under their own names, in the order given, each with the
build epoch as its time (UTC; a zip holds nothing before 1980) and the same
attributes, so that the same files give the same bytes.

winget: the version, default-locale and installer manifests (schema 1.6.0) of
the package: its identifier <maker>.Vantorel (the maker's name less what an
identifier may not hold), version, SHA-256, product and upgrade codes, scope
machine, architecture x86, <FOLDER-URL>/<msi name> as the installer's
address, and the maker's web address as publisher and package URL where the
build has one.
"""

import argparse
import hashlib
import json
import os
import re
import sys
import time
import zipfile

import yaml

MANIFEST_VERSION = '1.6.0'
LOCALE = 'en-US'
SCHEMA = 'https://aka.ms/winget-manifest.%s.' + MANIFEST_VERSION + '.schema.json'
EARLIEST_ZIP_TIME = 315532800  # 1980-01-01T00:00:00Z
SHORT_DESCRIPTION = ('Cuts off, or restores, the outbound network access of one program '
                     'through the Windows Firewall.')
DESCRIPTION = ('Vantorel adds an outbound block rule for one program to the Windows Firewall, '
               'or deletes it again: "Vantorel.exe block <program>" and "Vantorel.exe unblock '
               '<program>", or the "Block network access" and "Restore network access" entries '
               'of the context menu of every .exe file in Explorer.')


def write_zip(output, files, epoch):
    stamp = time.gmtime(max(epoch, EARLIEST_ZIP_TIME))[:6]
    with zipfile.ZipFile(output, 'w') as archive:
        for path in files:
            entry = zipfile.ZipInfo(os.path.basename(path), date_time=stamp)
            entry.create_system = 3  # attributes below are Unix ones
            entry.external_attr = 0o644 << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(path, 'rb') as source:
                archive.writestr(entry, source.read(), compresslevel=9)


def package_identifier(maker_name):
    """<maker>.Vantorel: the maker's name without blanks, dots and the
    characters a winget identifier part may not hold, at most 32 of them."""
    publisher = re.sub(r'[.\s\\/:*?"<>|\x00-\x1f]', '', maker_name)[:32]
    if not publisher:
        raise ValueError('the maker name %r leaves no package identifier' % maker_name)
    return publisher + '.Vantorel'


def write_manifest(folder, name, kind, content):
    with open(os.path.join(folder, name), 'w', encoding='utf-8') as output:
        output.write('# yaml-language-server: $schema=%s\n' % (SCHEMA % kind))
        yaml.safe_dump(content, output, sort_keys=False, allow_unicode=True, width=100)


def write_winget(folder, settings, msi, url):
    if not re.match(r'^[Hh][Tt][Tt][Pp][Ss]?://.+$', url):
        raise ValueError('the release address %r is not an http(s) URL' % url)
    with open(msi, 'rb') as package:
        sha256 = hashlib.sha256(package.read()).hexdigest().upper()
    identifier = package_identifier(settings['maker_name'])
    version = settings['version']
    common = {'PackageIdentifier': identifier, 'PackageVersion': version}
    os.makedirs(folder, exist_ok=True)
    write_manifest(folder, identifier + '.yaml', 'version', {
        **common,
        'DefaultLocale': LOCALE,
        'ManifestType': 'version',
        'ManifestVersion': MANIFEST_VERSION,
    })
    # The maker's web address only where there is one (both fields are optional).
    publisher_url = {'PublisherUrl': settings['maker_url']} if settings['maker_url'] else {}
    package_url = {'PackageUrl': settings['maker_url']} if settings['maker_url'] else {}
    write_manifest(folder, '%s.locale.%s.yaml' % (identifier, LOCALE), 'defaultLocale', {
        **common,
        'PackageLocale': LOCALE,
        'Publisher': settings['maker_name'],
        **publisher_url,
        'PackageName': 'Vantorel',
        **package_url,
        'License': 'MIT',
        'ShortDescription': SHORT_DESCRIPTION,
        'Description': DESCRIPTION,
        'Tags': ['firewall', 'network', 'security'],
        'ManifestType': 'defaultLocale',
        'ManifestVersion': MANIFEST_VERSION,
    })
    epoch = int(settings['source_date_epoch'])
    write_manifest(folder, identifier + '.installer.yaml', 'installer', {
        **common,
        'InstallerType': 'msi',
        'Scope': 'machine',
        'UpgradeBehavior': 'install',
        'ReleaseDate': time.strftime('%Y-%m-%d', time.gmtime(epoch)),
        'Installers': [{
            'Architecture': 'x86',
            'InstallerUrl': url.rstrip('/') + '/' + os.path.basename(msi),
            'InstallerSha256': sha256,
            'ProductCode': settings['product_code'],
            'AppsAndFeaturesEntries': [{
                'DisplayName': 'Vantorel',
                'Publisher': settings['maker_name'],
                'DisplayVersion': version,
                'ProductCode': settings['product_code'],
                'UpgradeCode': settings['upgrade_code'],
            }],
        }],
        'ManifestType': 'installer',
        'ManifestVersion': MANIFEST_VERSION,
    })


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    commands = parser.add_subparsers(dest='command', required=True)
    zip_command = commands.add_parser('zip')
    zip_command.add_argument('--settings', required=True)
    zip_command.add_argument('--output', required=True)
    zip_command.add_argument('files', nargs='+')
    winget_command = commands.add_parser('winget')
    winget_command.add_argument('--settings', required=True)
    winget_command.add_argument('--msi', required=True)
    winget_command.add_argument('--url', required=True)
    winget_command.add_argument('--output', required=True)
    arguments = parser.parse_args()
    with open(arguments.settings, encoding='utf-8') as settings_file:
        settings = json.load(settings_file)
    try:
        if arguments.command == 'zip':
            write_zip(arguments.output, arguments.files, int(settings['source_date_epoch']))
        else:
            write_winget(arguments.output, settings, arguments.msi, arguments.url)
    except ValueError as error:
        print('release_files.py: %s' % error, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
