#!/usr/bin/env python3
"""Writes Quenvale's application icon as a .ico file.

Nine images: 48, 32 and 16 pixels square at 4, 8 and 24 bits per pixel, in that order, each an
uncompressed bitmap (colour image followed by a 1-bit mask). The picture is a rounded tile with
a blue frame holding a 3x3 block of grey cells whose shades follow the program's threshold
matrix, so the icon shows one block of the ordered dither.
"""
import argparse
import os
import re
import struct

SIZES = (48, 32, 16)
DEPTHS = (4, 8, 24)

# The header that holds the dither's 3x3 threshold matrix for everything but the program.
THRESHOLDS_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                 "thresholds.h")


def read_thresholds(path):
    """The matrix of `kThresholds` in the header, rows top to bottom."""
    with open(path, encoding="utf-8") as header:
        text = header.read()
    found = re.search(r"kThresholds\[3\]\[3\]\s*=\s*\{(.*?)\};", text, re.S)
    if found is None:
        raise SystemExit(f"{path}: no kThresholds[3][3]")
    values = [int(v) for v in re.findall(r"\d+", found.group(1))]
    if len(values) != 9:
        raise SystemExit(f"{path}: kThresholds has {len(values)} values, not 9")
    return tuple(tuple(values[3 * i:3 * i + 3]) for i in range(3))


THRESHOLDS = read_thresholds(THRESHOLDS_HEADER)

# Layout of each size: frame width, cell size and the gap between cells. They add up exactly:
# 2 * frame + 3 * cell + 2 * gap == size.
LAYOUTS = {48: (4, 12, 2), 32: (2, 8, 2), 16: (1, 4, 1)}

# The frame: a soft vertical gradient in true colour; one flat blue, which both palettes hold,
# in the palette images, where a gradient would only band.
FRAME_TOP = (30, 80, 180)
FRAME_BOTTOM = (0, 40, 130)
FRAME_FLAT = (0, 51, 153)

# The classic 16-colour palette of 4-bit images.
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette_256():
    """A 6x6x6 colour cube followed by a ramp of 40 greys."""
    levels = (0, 51, 102, 153, 204, 255)
    cube = [(r, g, b) for r in levels for g in levels for b in levels]
    greys = [(v, v, v) for v in (round(255 * (i + 1) / 41) for i in range(40))]
    return cube + greys


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def picture(size, gradient):
    """Rows top to bottom of (r, g, b) tuples, None where the icon is transparent."""
    frame, cell, gap = LAYOUTS[size]
    assert 2 * frame + 3 * cell + 2 * gap == size
    radius = frame + 1  # rounded outer corners
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            # Distance into the corner square, measured from the rounding's centre.
            dx = max(radius - 0.5 - x, x - (size - radius - 0.5), 0)
            dy = max(radius - 0.5 - y, y - (size - radius - 0.5), 0)
            if dx * dx + dy * dy > radius * radius:
                row.append(None)
                continue
            colour = mix(FRAME_TOP, FRAME_BOTTOM, y / (size - 1)) if gradient else FRAME_FLAT
            bx, by = x - frame, y - frame
            col, line = bx // (cell + gap), by // (cell + gap)
            if (bx >= 0 and by >= 0 and col < 3 and line < 3 and
                    bx % (cell + gap) < cell and by % (cell + gap) < cell):
                v = THRESHOLDS[line][col]
                colour = (v, v, v)
            row.append(colour)
        rows.append(row)
    return rows


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((p - c) ** 2 for p, c in zip(palette[i], colour)))


def stride(bits, width):
    return (bits * width + 31) // 32 * 4


def pack_row(values, bits, width):
    """One row of a bottom-up DIB: palette indexes (4, 8 bits) or (r, g, b) tuples (24 bits)."""
    out = bytearray()
    if bits == 24:
        for r, g, b in values:
            out += bytes((b, g, r))
    elif bits == 8:
        out += bytes(values)
    elif bits == 4:
        for i in range(0, width, 2):
            out.append(values[i] << 4 | values[i + 1])
    elif bits == 1:
        for i in range(0, width, 8):
            byte = 0
            for j, v in enumerate(values[i:i + 8]):
                byte |= v << (7 - j)
            out.append(byte)
    out += bytes(stride(bits, width) - len(out))
    return bytes(out)


def image(size, bits):
    """One icon image: header, colour table, colour pixels and mask, both bottom-up."""
    rows = picture(size, gradient=bits == 24)
    palette = {4: PALETTE_16, 8: palette_256()}.get(bits, [])
    colour_rows, mask_rows = [], []
    for row in reversed(rows):
        mask = [1 if c is None else 0 for c in row]
        # Transparent pixels are black in the colour image, so the mask alone decides them.
        solid = [(0, 0, 0) if c is None else c for c in row]
        values = solid if bits == 24 else [nearest(palette, c) for c in solid]
        colour_rows.append(pack_row(values, bits, size))
        mask_rows.append(pack_row(mask, 1, size))
    pixels = b"".join(colour_rows) + b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(pixels), 0, 0,
                         0, 0)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    return header + table + pixels


def ico_bytes():
    images = [(size, bits, image(size, bits)) for bits in DEPTHS for size in SIZES]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, bits, data in images:
        colours = 1 << bits if bits < 8 else 0  # 256 and more do not fit the byte: 0
        out += struct.pack("<BBBBHHII", size, size, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    for _, _, data in images:
        out += data
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", help="the .ico file to write")
    args = parser.parse_args()
    with open(args.output, "wb") as out:
        out.write(ico_bytes())


if __name__ == "__main__":
    main()
