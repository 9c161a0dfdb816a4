#!/usr/bin/env python3
"""Draws the skin tests' icons: 16 x 16, 32 bits, one opaque colour each, so that a test can
find exactly where a button drew its icon. Usage: make-skin-test-icons.py <output folder>

Each icon is written as its two resources, the image (type 3) and the group (type 14) naming
the image by an id of ours: the ICON statement would number the images from 1, and those
numbers clash with the images of the editor's own resource script, linked into the same
program, so that the group would find the editor's icon instead."""
import os
import struct
import sys


SIZE = 16


def image(bgr):
    size = SIZE
    xor = bytes([bgr[0], bgr[1], bgr[2], 255]) * (size * size)
    and_row = 4  # 16 one-bit pixels, padded to a 32-bit row
    mask = bytes(and_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def group(image_bytes, image_id):
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHIH", SIZE, SIZE, 0, 0, 1, 32, len(image_bytes), image_id)
    return directory + entry


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # image ids as in SkinTestResource.h
    for name, bgr, image_id in (("skintest-red", (0, 0, 255), 9121), ("skintest-green", (0, 255, 0), 9122)):
        data = image(bgr)
        with open(os.path.join(out, name + ".img"), "wb") as f:
            f.write(data)
        with open(os.path.join(out, name + ".grp"), "wb") as f:
            f.write(group(data, image_id))


if __name__ == "__main__":
    main()
