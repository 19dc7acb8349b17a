#!/usr/bin/python3
"""Builds Vantorel's package with external location (a sparse package), which
gives the installed files a package identity on Windows 11, so that Explorer
shows the menu handler VantorelMenu.dll in its first context menu.

    make_sparse_package.py --settings package.json --icon vantorel.ico
                           --output Vantorel-sparse.msix

The package holds only its manifest and logos; the programs stay in the
install folder, which registration names as the external location. Its
identity (name, publisher, version), its application and the handler's class
id come from the build's settings (package.json, from cmake/sparse_package.cmake
and cmake/shell_classes.cmake); the logos are the icon's 256-pixel image, scaled.

The zip is reproducible: its payload is stored (not compressed), the block
map and content types deflated at level 9, all in a fixed order, with the build epoch as their time and the same attributes. It holds,
as Windows' packaging expects, the payload, AppxManifest.xml, AppxBlockMap.xml
(each file's SHA-256 per 64 KiB block, base64, and the size of its local
file header) and [Content_Types].xml. Signing (release.sh, osslsigncode) adds
AppxSignature.p7x.
"""

import argparse
import base64
import hashlib
import io
import json
import struct
import sys
import time
import xml.sax.saxutils
import zipfile

from PIL import Image

BLOCK_SIZE = 64 * 1024
EARLIEST_ZIP_TIME = 315532800  # 1980-01-01T00:00:00Z
# What a stored entry's local file header takes beside its name: the fixed
# 30 bytes of the zip format, and no extra field.
LOCAL_HEADER_FIXED = 30
MIN_VERSION = '10.0.19041.0'
MAX_VERSION_TESTED = '10.0.22621.0'
# The logos: (path in the package, pixels).
LOGOS = [('Images\\StoreLogo.png', 50), ('Images\\Square150x150Logo.png', 150),
         ('Images\\Square44x44Logo.png', 44)]
ICON_SOURCE_SIZE = 256
# Explorer's item types the handler is declared for.
ITEM_TYPES = ['.exe', '.lnk', 'Directory']
# The package's own files, which the block map leaves out.
UNMAPPED = ('AppxBlockMap.xml', '[Content_Types].xml')
PUBLISHER_ID_ALPHABET = '0123456789abcdefghjkmnpqrstvwxyz'

MANIFEST = """\
<?xml version="1.0" encoding="utf-8"?>
<Package xmlns="http://schemas.microsoft.com/appx/manifest/foundation/windows10"
         xmlns:uap="http://schemas.microsoft.com/appx/manifest/uap/windows10"
         xmlns:uap10="http://schemas.microsoft.com/appx/manifest/uap/windows10/10"
         xmlns:rescap="http://schemas.microsoft.com/appx/manifest/foundation/windows10/restrictedcapabilities"
         xmlns:desktop4="http://schemas.microsoft.com/appx/manifest/desktop/windows10/4"
         xmlns:desktop5="http://schemas.microsoft.com/appx/manifest/desktop/windows10/5"
         xmlns:com="http://schemas.microsoft.com/appx/manifest/com/windows10"
         IgnorableNamespaces="uap10 rescap desktop4 desktop5 com">
  <Identity Name={name} Publisher={publisher} Version={version} ProcessorArchitecture="neutral"/>
  <Properties>
    <DisplayName>Vantorel</DisplayName>
    <PublisherDisplayName>{maker}</PublisherDisplayName>
    <Logo>Images\\StoreLogo.png</Logo>
    <uap10:AllowExternalContent>true</uap10:AllowExternalContent>
  </Properties>
  <Resources>
    <Resource Language="en-us"/>
  </Resources>
  <Dependencies>
    <TargetDeviceFamily Name="Windows.Desktop" MinVersion="{min_version}" MaxVersionTested="{max_version}"/>
  </Dependencies>
  <Capabilities>
    <rescap:Capability Name="runFullTrust"/>
  </Capabilities>
  <Applications>
    <Application Id={application} Executable="VantorelShell.exe"
                 uap10:TrustLevel="mediumIL" uap10:RuntimeBehavior="win32App">
      <uap:VisualElements DisplayName="Vantorel" AppListEntry="none"
                          Description="Blocks or restores the network access of programs"
                          BackgroundColor="transparent"
                          Square150x150Logo="Images\\Square150x150Logo.png"
                          Square44x44Logo="Images\\Square44x44Logo.png"/>
      <Extensions>
        <desktop4:Extension Category="windows.fileExplorerContextMenus">
          <desktop4:FileExplorerContextMenus>
{item_types}
          </desktop4:FileExplorerContextMenus>
        </desktop4:Extension>
        <com:Extension Category="windows.comServer">
          <com:ComServer>
            <com:SurrogateServer DisplayName="Vantorel">
              <com:Class Id="{class_id}" Path="VantorelMenu.dll" ThreadingModel="STA"/>
            </com:SurrogateServer>
          </com:ComServer>
        </com:Extension>
      </Extensions>
    </Application>
  </Applications>
</Package>
"""

ITEM_TYPE = """\
            <desktop5:ItemType Type={type}>
              <desktop5:Verb Id="Vantorel" Clsid="{class_id}"/>
            </desktop5:ItemType>"""

CONTENT_TYPES = """\
<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">\
<Default Extension="png" ContentType="image/png"/>\
<Override PartName="/AppxManifest.xml" ContentType="application/vnd.ms-appx.manifest+xml"/>\
<Override PartName="/AppxBlockMap.xml" ContentType="application/vnd.ms-appx.blockmap+xml"/>\
</Types>"""


def attribute(value):
    """An XML attribute value, quoted."""
    return xml.sax.saxutils.quoteattr(value)


def publisher_id(publisher):
    """The 13 characters Windows derives from a package's publisher for its
    family name: the first 8 bytes of the SHA-256 of the UTF-16LE name, as
    5-bit groups in Crockford's base32 (lower case)."""
    digest = hashlib.sha256(publisher.encode('utf-16-le')).digest()[:8]
    bits = int.from_bytes(digest, 'big') << 1  # 64 bits padded to 65
    return ''.join(PUBLISHER_ID_ALPHABET[(bits >> shift) & 31] for shift in range(60, -5, -5))


def family_name(settings):
    """The package family name Windows knows the package by."""
    return '%s_%s' % (settings['package_name'], publisher_id(settings['package_publisher']))


def manifest(settings):
    class_id = settings['menu_class_id'].strip('{}').upper()
    item_types = '\n'.join(ITEM_TYPE.format(type=attribute(kind), class_id=class_id)
                           for kind in ITEM_TYPES)
    return MANIFEST.format(
        name=attribute(settings['package_name']), publisher=attribute(settings['package_publisher']),
        version=attribute(settings['version']),
        maker=xml.sax.saxutils.escape(settings['maker_name']),
        min_version=MIN_VERSION, max_version=MAX_VERSION_TESTED,
        application=attribute(settings['package_application_id']), item_types=item_types,
        class_id=class_id).encode('utf-8')


def icon_image(icon_path):
    """The largest (PNG) image of an .ico file."""
    with open(icon_path, 'rb') as source:
        data = source.read()
    _, kind, count = struct.unpack_from('<HHH', data, 0)
    if kind != 1:
        raise ValueError('%s is not an icon' % icon_path)
    for entry in range(count):
        width, _, _, _, _, _, size, offset = struct.unpack_from('<BBBBHHII', data, 6 + 16 * entry)
        image = data[offset:offset + size]
        if width == 0 and image.startswith(b'\x89PNG'):  # 0 stands for 256 pixels
            return Image.open(io.BytesIO(image)).convert('RGBA')
    raise ValueError('%s holds no %d-pixel PNG image' % (icon_path, ICON_SOURCE_SIZE))


def logo(image, pixels):
    output = io.BytesIO()
    image.resize((pixels, pixels), Image.LANCZOS).save(output, 'PNG', optimize=False)
    return output.getvalue()


def block_map(files):
    """AppxBlockMap.xml of stored files: [(name in the package, bytes)]."""
    lines = ['<?xml version="1.0" encoding="UTF-8" standalone="no"?>',
             '<BlockMap xmlns="http://schemas.microsoft.com/appx/2010/blockmap" '
             'HashMethod="http://www.w3.org/2001/04/xmlenc#sha256">']
    for name, data in files:
        lines.append('<File Name=%s Size="%d" LfhSize="%d">'
                     % (attribute(name), len(data), local_header_size(name)))
        for start in range(0, len(data), BLOCK_SIZE):
            digest = hashlib.sha256(data[start:start + BLOCK_SIZE]).digest()
            lines.append('<Block Hash="%s"/>' % base64.b64encode(digest).decode('ascii'))
        lines.append('</File>')
    lines.append('</BlockMap>')
    return '\r\n'.join(lines).encode('utf-8')


def zip_name(name):
    """A package path as the zip holds it: forward slashes."""
    return name.replace('\\', '/')


def local_header_size(name):
    return LOCAL_HEADER_FIXED + len(zip_name(name).encode('utf-8'))


def contents(settings, icon_path):
    """[(name in the package, bytes)] in the zip's order."""
    image = icon_image(icon_path)
    payload = [(name, logo(image, pixels)) for name, pixels in LOGOS]
    payload.append(('AppxManifest.xml', manifest(settings)))
    return payload + [('AppxBlockMap.xml', block_map(payload)),
                      ('[Content_Types].xml', CONTENT_TYPES.encode('utf-8'))]


def write_package(output, files, epoch):
    stamp = time.gmtime(max(epoch, EARLIEST_ZIP_TIME))[:6]
    with zipfile.ZipFile(output, 'w') as archive:
        for name, data in files:
            entry = zipfile.ZipInfo(zip_name(name), date_time=stamp)
            entry.create_system = 0  # MS-DOS attributes: none
            entry.external_attr = 0
            # The payload stored, as the block map describes it; the two
            # files outside the block map deflated, as signing rewrites the
            # content types deflated.
            entry.compress_type = (zipfile.ZIP_DEFLATED if name in UNMAPPED
                                   else zipfile.ZIP_STORED)
            archive.writestr(entry, data, compresslevel=9)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('--settings', required=True, help="the build's package.json")
    parser.add_argument('--icon', required=True, help="the program's .ico")
    parser.add_argument('--output', required=True, help='the package to write')
    arguments = parser.parse_args()
    with open(arguments.settings, encoding='utf-8') as settings_file:
        settings = json.load(settings_file)
    try:
        write_package(arguments.output, contents(settings, arguments.icon),
                      int(settings['source_date_epoch']))
    except ValueError as error:
        print('make_sparse_package.py: %s' % error, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
