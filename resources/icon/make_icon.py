#!/usr/bin/python3
"""Renders Vantorel's icon artwork and assembles vantorel.ico.

The .ico holds nine images in the order below. The resource compiler numbers
an ICON's images 1..9 in that same order, so this order is the icon IDs.

Usage: make_icon.py ARTWORK_DIR OUTPUT_DIR --rsvg-convert PATH --icotool PATH
Leaves vantorel.ico and every rendered image (vantorel-SIZE-BITSbit.png) in
OUTPUT_DIR.
"""
import argparse
import pathlib
import subprocess

from PIL import Image

# (size, bits per pixel, drawing): 16, 24 and 32 px have drawings of their
# own, tuned to the pixel grid. The 256 px image is stored as PNG.
IMAGES = [
    (48, 8, "vantorel.svg"),
    (32, 8, "vantorel-32.svg"),
    (24, 8, "vantorel-24.svg"),
    (16, 8, "vantorel-16.svg"),
    (256, 32, "vantorel.svg"),
    (48, 32, "vantorel.svg"),
    (32, 32, "vantorel-32.svg"),
    (24, 32, "vantorel-24.svg"),
    (16, 32, "vantorel-16.svg"),
]
PNG_SIZE = 256

# An 8-bit image has a 256-colour palette and a 1-bit mask instead of alpha:
# pixels at least half covered are opaque.
PALETTE_COLOURS = 255
OPAQUE_FROM_ALPHA = 128


def render(rsvg_convert, drawing, size, png):
    subprocess.run([rsvg_convert, "--width", str(size), "--height", str(size),
                    "--output", str(png), str(drawing)], check=True)


def reduce_to_8_bit(png):
    """Cuts the image to at most 255 colours and all-or-nothing transparency.

    Transparent pixels become black, which is what Windows' mask drawing
    expects under the mask."""
    image = Image.open(png).convert("RGBA")
    opaque = image.getchannel("A").point(lambda a: 255 if a >= OPAQUE_FROM_ALPHA else 0)
    colours = image.convert("RGB").quantize(
        PALETTE_COLOURS, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    reduced = Image.new("RGBA", image.size, (0, 0, 0, 0))
    reduced.paste(colours.convert("RGB"), mask=opaque)
    reduced.save(png)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("artwork_dir", type=pathlib.Path)
    parser.add_argument("output_dir", type=pathlib.Path)
    parser.add_argument("--rsvg-convert", default="rsvg-convert")
    parser.add_argument("--icotool", default="icotool")
    args = parser.parse_args()
    args.output_dir.mkdir(parents=True, exist_ok=True)

    icotool = [args.icotool, "--create", "--output", str(args.output_dir / "vantorel.ico")]
    for size, bits, drawing in IMAGES:
        png = args.output_dir / f"vantorel-{size}-{bits}bit.png"
        render(args.rsvg_convert, args.artwork_dir / drawing, size, png)
        if bits == 8:
            reduce_to_8_bit(png)
        if size == PNG_SIZE:
            icotool.append(f"--raw={png}")
        else:
            # icotool takes the bit depth for the files that follow it.
            icotool += [f"--bit-depth={bits}", str(png)]
    subprocess.run(icotool, check=True)


if __name__ == "__main__":
    main()
