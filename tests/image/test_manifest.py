"""The application manifest: one RT_MANIFEST resource, ID 1, a UTF-8 document.
Vantorel.exe asks for administrator rights; VantorelShell.exe runs as the
user who starts it (its worker asks for them when it is started), has an
identity and description of its own, and a window aware of each monitor's
scale."""
import os
import re
import unittest
import xml.etree.ElementTree as ET

import built_exe

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
EXECUTION_LEVEL = {"Vantorel": "requireAdministrator", "VantorelShell": "asInvoker"}
# Vantorel.exe keeps the template's placeholder identity and description; the
# companion names itself.
IDENTITY = {"Vantorel": "CompanyName.ProductName.YourApp",
            "VantorelShell": "Vantorel.Explorer.VantorelShell"}
DESCRIPTION = {
    "Vantorel": "Your application description here.",
    "VantorelShell":
        "Vantorel in Explorer: blocks or restores network access for the selected programs.",
}


WINDOWS_SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
WINDOWS_SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def element(tag, attributes=None, *children, text=None):
    return (tag, attributes or {}, text, list(children))


def comment(text):
    return ("comment", text)


def supported_os(name, guid):
    return [comment(name), element(COMPATIBILITY + "supportedOS", {"Id": guid})]


MSIX = "{urn:schemas-microsoft-com:msix.v1}"
# The companion is the application of the Windows 11 package: its manifest
# names the package's identity (cmake/sparse_package.cmake), without which
# Windows gives the installed program none. Vantorel.exe is no part of it.
PACKAGE_IDENTITY = {
    "Vantorel": [],
    "VantorelShell": [element(MSIX + "msix", {
        "publisher": os.environ["VANTOREL_PACKAGE_PUBLISHER"],
        "packageName": os.environ["VANTOREL_PACKAGE_NAME"],
        "applicationId": os.environ["VANTOREL_PACKAGE_APPLICATION_ID"]})],
}

# The companion's window scales itself to each monitor: per-monitor DPI
# awareness (version 2 where Windows has it, Windows 8.1's form before), so
# that Windows does not stretch it. Vantorel.exe has no window.
WINDOW_SETTINGS = {
    "Vantorel": [],
    "VantorelShell": [element(
        ASM_V3 + "application", {}, element(
            ASM_V3 + "windowsSettings", {},
            element(WINDOWS_SETTINGS_2005 + "dpiAware", text="true/pm"),
            element(WINDOWS_SETTINGS_2016 + "dpiAwareness", text="PerMonitorV2, PerMonitor")))],
}

# The whole document: tag (with namespace), attributes, text, children.
EXPECTED = element(
    ASM_V1 + "assembly", {"manifestVersion": "1.0"},
    element(ASM_V1 + "assemblyIdentity", {
        "version": "1.0.0.0", "processorArchitecture": "*",
        "name": IDENTITY[built_exe.program()], "type": "win32"}),
    element(ASM_V1 + "description", text=DESCRIPTION[built_exe.program()]),
    element(ASM_V1 + "dependency", {}, element(
        ASM_V1 + "dependentAssembly", {}, element(ASM_V1 + "assemblyIdentity", {
            "type": "win32", "name": "Microsoft.Windows.Common-Controls",
            "version": "6.0.0.0", "processorArchitecture": "*",
            "publicKeyToken": "6595b64144ccf1df", "language": "*"}))),
    element(ASM_V3 + "trustInfo", {}, element(
        ASM_V3 + "security", {}, element(
            ASM_V3 + "requestedPrivileges", {}, element(
                ASM_V3 + "requestedExecutionLevel",
                {"level": EXECUTION_LEVEL[built_exe.program()], "uiAccess": "false"})))),
    *WINDOW_SETTINGS[built_exe.program()],
    element(COMPATIBILITY + "compatibility", {}, element(
        COMPATIBILITY + "application", {},
        *supported_os("Windows Vista", "{e2011457-1546-43c5-a5fe-008deee3d3f0}"),
        *supported_os("Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"),
        *supported_os("Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"),
        *supported_os("Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"),
        *supported_os("Windows 10", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"))),
    *PACKAGE_IDENTITY[built_exe.program()],
)


def shape(node):
    """The node as the tuples above. Text between child elements counts as the
    element's own text; text that is only layout whitespace is None."""
    if node.tag is ET.Comment:
        return comment(node.text.strip())
    text = (node.text or "") + "".join(child.tail or "" for child in node)
    return (node.tag, dict(node.attrib), text if text.strip() else None,
            [shape(child) for child in node])


class ManifestTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        resources = built_exe.resources(built_exe.load())
        cls.manifest = resources[(built_exe.RT_MANIFEST, 1, built_exe.LANG_NEUTRAL)]

    def test_declaration_says_utf8_and_standalone(self):
        self.manifest.decode("utf-8")  # raises if the bytes are not UTF-8
        declaration = re.match(rb"<\?xml\s(.*?)\?>", self.manifest)
        self.assertIsNotNone(declaration, self.manifest[:80])
        pseudo_attributes = [
            (name, value.lower() if name == "encoding" else value)
            for name, value in re.findall(r'(\w+)\s*=\s*"([^"]*)"', declaration[1].decode())]
        self.assertEqual(pseudo_attributes,
                         [("version", "1.0"), ("encoding", "utf-8"), ("standalone", "yes")])

    def test_document(self):
        parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
        root = ET.fromstring(self.manifest, parser=parser)
        self.assertEqual(shape(root), EXPECTED)


if __name__ == "__main__":
    unittest.main()
