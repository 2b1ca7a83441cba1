#!/usr/bin/env python3
"""Writes the hand-made inputs of the saved corpora: the reproducers of faults found in the
pixel steps' guards, and one small picture that the Compute command works on, in each target's
own input format. Run from anywhere; rewrites only these files."""
import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
THRESHOLDS = [28, 255, 57, 142, 113, 227, 170, 198, 85]

# (name, width, height, bit count): headers whose sizes once got past the guards.
REPRODUCERS = [
    ("repro-width0-height2147483647", 0, 2**31 - 1, 24),  # 2^31 empty rows walked
    ("repro-32bit-6x536870912", 6, 2**29, 32),            # pixel size wrapped to 0
    ("repro-24bit-65536x65536", 65536, 65536, 24),        # pixel size wrapped to 0
    ("repro-8bit-width536870912", 2**29, 8, 8),           # bit count x width past INT32_MAX
]
SEED = ("seed-24bit-8x7", 8, 7, 24)


def info_header(width, height, bits):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 2835, 2835, 0, 0)


def stride(width, bits):
    return (bits * width + 31) // 32 * 4


def bmp(width, height, bits):
    """A BMP file: headers, the colour table its bit count has, and pixels while they are few."""
    table = bytes(4 * (2**bits if bits <= 8 else 0))
    size = stride(width, bits) * height
    pixels = bytes((7 * i + 1) % 256 for i in range(size)) if size <= 4096 else b""
    offset = 14 + 40 + len(table)
    head = struct.pack("<2sIHHI", b"BM", (offset + size) % 2**32, 0, 0, offset)
    return head + info_header(width, height, bits) + table + pixels


def steps_input(width, height, bits):
    """Two objects with this header and all three blocks; a header too large for 32 bits gets
    the wrapped size. Rows copied in, then back; the command's matrix."""
    dib = info_header(width, height, bits) + struct.pack("<BHB", 0b1111, 0, 0x5A)
    return bytes([1]) + dib + dib + struct.pack("<ii9i", 1, 2, *THRESHOLDS)


for name, width, height, bits in REPRODUCERS + [SEED]:
    (HERE / "corpus" / "bmp_read" / (name + ".bmp")).write_bytes(bmp(width, height, bits))
    (HERE / "corpus" / "steps" / name).write_bytes(steps_input(width, height, bits))
