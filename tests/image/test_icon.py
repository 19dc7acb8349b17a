"""The icon: group MAINICON listing nine RT_ICON images, and the images themselves."""
import struct
import unittest

import built_exe

# Icon ID, size in pixels, bits per pixel, stored as PNG - in group order.
IMAGES = [
    (1, 48, 8, False),
    (2, 32, 8, False),
    (3, 24, 8, False),
    (4, 16, 8, False),
    (5, 256, 32, True),
    (6, 48, 32, False),
    (7, 32, 32, False),
    (8, 24, 32, False),
    (9, 16, 32, False),
]
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
PNG_RGBA = 6
BI_RGB = 0


def row_bytes(pixels, bits):
    """Bitmap rows are padded to whole 32-bit words."""
    return (pixels * bits + 31) // 32 * 4


class Bitmap:
    """An icon image in DIB form: header, palette, colour rows, then mask rows
    (both bottom-up)."""

    def __init__(self, data):
        (self.header_size, self.width, self.height, self.planes, self.bits, self.compression,
         _, _, _, colours_used, _) = struct.unpack_from("<IiiHHIIiiII", data)
        self.data = data
        self.palette_size = (colours_used or 1 << self.bits) if self.bits <= 8 else 0
        self.size = self.width  # the height counts colour rows and mask rows
        self.colour_offset = self.header_size + 4 * self.palette_size
        self.mask_offset = self.colour_offset + row_bytes(self.size, self.bits) * self.size
        self.end = self.mask_offset + row_bytes(self.size, 1) * self.size

    def palette(self):
        return [struct.unpack_from("<BBB", self.data, self.header_size + 4 * i)[::-1]
                for i in range(self.palette_size)]

    def transparent(self, x, y):
        row = self.mask_offset + row_bytes(self.size, 1) * (self.size - 1 - y)
        return bool(self.data[row + x // 8] & (0x80 >> x % 8))

    def pixel(self, x, y):
        """(r, g, b) for an 8-bit image, (r, g, b, a) for a 32-bit one."""
        row = self.colour_offset + row_bytes(self.size, self.bits) * (self.size - 1 - y)
        if self.bits == 8:
            return self.palette()[self.data[row + x]]
        b, g, r, a = struct.unpack_from("<BBBB", self.data, row + 4 * x)
        return (r, g, b, a)

    def pixels(self):
        return [(x, y) for y in range(self.size) for x in range(self.size)]


class IconTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.resources = built_exe.resources(built_exe.load())

    def image(self, icon_id):
        return self.resources[(built_exe.RT_ICON, icon_id, built_exe.LANG_NEUTRAL)]

    def test_group_lists_the_nine_images_in_order(self):
        group = self.resources[(built_exe.RT_GROUP_ICON, "MAINICON", built_exe.LANG_NEUTRAL)]
        reserved, kind, count = struct.unpack_from("<HHH", group)
        self.assertEqual((reserved, kind, count), (0, 1, len(IMAGES)))
        self.assertEqual(len(group), 6 + 14 * count)
        entries = [struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count)]
        # A 256 px image is written as width and height 0; 256 colours as 0.
        expected = [(size % 256, size % 256, 0, 0, 1, bits, len(self.image(icon_id)), icon_id)
                    for icon_id, size, bits, _ in IMAGES]
        self.assertEqual(entries, expected)

    def test_icon_ids_are_exactly_one_to_nine(self):
        ids = sorted(name for kind, name, _ in self.resources if kind == built_exe.RT_ICON)
        self.assertEqual(ids, [icon_id for icon_id, *_ in IMAGES])

    def test_png_image(self):
        for icon_id, size, bits, is_png in IMAGES:
            if not is_png:
                continue
            self.assertEqual(bits, 32)
            data = self.image(icon_id)
            self.assertEqual(data[:8], PNG_SIGNATURE)
            length, chunk, width, height, depth, colour_type = struct.unpack_from(
                ">I4sIIBB", data, 8)
            # 8 bits for each of red, green, blue and alpha.
            self.assertEqual((length, chunk, width, height, depth, colour_type),
                             (13, b"IHDR", size, size, 8, PNG_RGBA))

    def test_bitmap_headers_and_layout(self):
        for icon_id, size, bits, is_png in IMAGES:
            if is_png:
                continue
            with self.subTest(icon_id=icon_id, size=size, bits=bits):
                image = Bitmap(self.image(icon_id))
                self.assertEqual(
                    (image.header_size, image.width, image.height, image.planes, image.bits,
                     image.compression),
                    (40, size, 2 * size, 1, bits, BI_RGB))
                self.assertEqual(image.palette_size, 256 if bits == 8 else 0)
                self.assertEqual(image.end, len(image.data))

    def test_bitmap_transparency(self):
        # Every drawing leaves the top-left corner empty and covers the centre.
        for icon_id, size, bits, is_png in IMAGES:
            if is_png:
                continue
            with self.subTest(icon_id=icon_id, size=size, bits=bits):
                image = Bitmap(self.image(icon_id))
                self.assertTrue(image.transparent(0, 0))
                self.assertFalse(image.transparent(size // 2, size // 2))
                for x, y in image.pixels():
                    colour = image.pixel(x, y)
                    if bits == 8:
                        # Windows draws the colour over the masked hole: it must be black there.
                        if image.transparent(x, y):
                            self.assertEqual(colour, (0, 0, 0), (x, y))
                    elif colour[3] in (0, 255):
                        # Mask and alpha agree wherever alpha is all or nothing.
                        self.assertEqual(image.transparent(x, y), colour[3] == 0, (x, y))

    def test_8_bit_images_use_their_palette(self):
        for icon_id, size, bits, is_png in IMAGES:
            if bits != 8:
                continue
            with self.subTest(icon_id=icon_id, size=size):
                image = Bitmap(self.image(icon_id))
                drawn = {image.pixel(x, y) for x, y in image.pixels()
                         if not image.transparent(x, y)}
                # Window, title bar, globe, badge: far more than a few colours.
                self.assertGreaterEqual(len(drawn), 8)


if __name__ == "__main__":
    unittest.main()
