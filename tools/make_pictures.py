#!/usr/bin/env python3
"""Writes Quenvale's two input pictures as 24-bit bottom-up BMP files.

QV_01.bmp is the picture to dither: soft colour gradients with a few discs, below a band of
grey ramps in which every grey level falls on every cell of the 3x3 blocks (where the grey
conversion's rounding decides a pixel, it shows there). QV_02.bmp is the canvas the result is
drawn over: a light checker pattern, which stays visible where the dither does not reach.
"""
import argparse
import math
import os
import struct


def bmp_bytes(width, height, pixel):
    """A 24-bit BMP of width x height; pixel(x, y) gives (r, g, b) with y counted from the top."""
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def clamp(v):
    return max(0, min(255, int(v)))


# The grey band at the top: four rows of 3x3 blocks, each holding a ramp shifted by one from
# the block row above, so that every level meets every cell.
RAMP_ROWS = 12


def source_pixel(width, height):
    discs = [(0.3, 0.35, 0.18, (250, 220, 40)), (0.7, 0.6, 0.22, (40, 90, 220)),
             (0.45, 0.8, 0.12, (230, 60, 80))]

    def pixel(x, y):
        if y < RAMP_ROWS:
            grey = (x + y // 3) % 256
            return grey, grey, grey
        u, v = x / max(1, width - 1), y / max(1, height - 1)
        r, g, b = 255 * u, 255 * (1 - v), 128 + 127 * math.sin(6 * u + 3 * v)
        for cx, cy, radius, colour in discs:
            d = math.hypot(u - cx, v - cy)
            if d < radius:
                t = 1 - d / radius
                r, g, b = (c0 + (c1 - c0) * t for c0, c1 in zip((r, g, b), colour))
        return clamp(r), clamp(g), clamp(b)

    return pixel


def canvas_pixel(x, y):
    light = ((x // 16) + (y // 16)) % 2 == 0
    return (200, 220, 240) if light else (170, 190, 215)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("directory", help="where to write QV_01.bmp and QV_02.bmp")
    parser.add_argument("--width", type=int, default=512)
    parser.add_argument("--height", type=int, default=512)
    args = parser.parse_args()
    os.makedirs(args.directory, exist_ok=True)
    pictures = {"QV_01.bmp": source_pixel(args.width, args.height), "QV_02.bmp": canvas_pixel}
    for name, pixel in pictures.items():
        with open(os.path.join(args.directory, name), "wb") as out:
            out.write(bmp_bytes(args.width, args.height, pixel))


if __name__ == "__main__":
    main()
