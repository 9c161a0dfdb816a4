#!/usr/bin/env python3
"""The installer's packaging step: appends the two plug-ins to the linked installer and writes
where they lie into its table, found by the table's 8-byte marker. The executable's sections
and headers stay as the linker wrote them; the plug-ins follow its last byte.

Usage: pack-plugins.py BARE.exe Fenn_blue.8bf Fenn_inout.8bf OUT.exe"""
import struct
import sys

MARKER = b'FennPkg1'


def pack(bare, blue, inout):
    where = bare.find(MARKER)
    if where < 0 or bare.find(MARKER, where + 1) >= 0:
        raise SystemExit('pack-plugins: the table\'s marker must occur exactly once in the installer')
    offset, start = len(bare), where + len(MARKER)
    if struct.unpack_from('<III', bare, start) != (0, 0, 0):
        raise SystemExit('pack-plugins: the installer carries plug-ins already')
    if offset + len(blue) + len(inout) >= 1 << 32:
        raise SystemExit('pack-plugins: too large')
    table = struct.pack('<III', offset, len(blue), len(inout))
    return bare[:start] + table + bare[start + len(table):] + blue + inout


def main():
    bare_path, blue_path, inout_path, out_path = sys.argv[1:5]
    data = [open(p, 'rb').read() for p in (bare_path, blue_path, inout_path)]
    with open(out_path, 'wb') as f:
        f.write(pack(*data))


if __name__ == '__main__':
    main()
