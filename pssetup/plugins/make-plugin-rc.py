#!/usr/bin/env python3
"""Writes one filter plug-in's resources: the property list the host reads to list and call the
filter (resource type "PiPL", id 16000, as a binary file beside the script) and the version
information the editor checks.

Usage: make-plugin-rc.py --name NAME --product PRODUCT OUT.rc
The property list goes to OUT.rc with ".pipl" in place of ".rc".
"""
import argparse
import struct


def fourcc(code):
    # Four-character codes are stored as little-endian 32-bit numbers in the Windows form.
    assert len(code) == 4
    return struct.pack('<I', int.from_bytes(code.encode('ascii'), 'big'))


def pascal(text):
    data = text.encode('ascii')
    return bytes([len(data)]) + data


def prop(key, data):
    # vendor, key, id 0, the data's length, the data padded to four bytes
    padded = data + b'\0' * (-len(data) % 4)
    return fourcc('8BIM') + fourcc(key) + struct.pack('<iI', 0, len(data)) + padded


def pipl(name):
    straight, black_matte = 1, 2
    writes_outside_selection = 0x08
    flat = bytes([straight, straight, 0, 0])
    layer = bytes([straight, black_matte, writes_outside_selection, 0])
    # flat image without and with selection; floating selection; editable transparency without
    # and with selection; protected transparency without and with selection
    cases = flat * 2 + layer * 5
    rgb_only = 0x1000  # the modes' bits, bitmap first from the top bit: RGB is the fourth
    props = [
        prop('kind', fourcc('8BFM')),
        prop('name', pascal(name)),
        prop('catg', pascal('Fennlight')),
        prop('vers', struct.pack('<I', 0x00040000)),
        prop('wx86', b'PluginMain\0'),
        prop('mode', struct.pack('<HH', rgb_only, 0)),
        prop('enbl', b'in (PSHOP_ImageMode, RGBMode)\0'),
        prop('fici', cases),
    ]
    return struct.pack('<hiI', 1, 0, len(props)) + b''.join(props)


VERSION_RC = r'''#include <windows.h>

16000 PiPL "{pipl}"

VS_VERSION_INFO VERSIONINFO
FILEVERSION 1,6,1,0
PRODUCTVERSION 1,6,0,1
FILEFLAGSMASK 0x3fL
FILEFLAGS 0x0L
FILEOS VOS__WINDOWS32
FILETYPE VFT_DLL
FILESUBTYPE 0x0L
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
        BLOCK "040904b0"
        BEGIN
            VALUE "CompanyName", "MORVANE\0"
            VALUE "FileDescription", "{name}\0"
            VALUE "FileVersion", "1.6.1.0\0"
            VALUE "InternalName", "MFCPlugIn\0"
            VALUE "ProductName", "{product}\0"
            VALUE "ProductVersion", "1.6.0.1\0"
        END
    END
    BLOCK "VarFileInfo"
    BEGIN
        VALUE "Translation", 0x409, 1200
    END
END
'''


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--name', required=True)
    ap.add_argument('--product', required=True)
    ap.add_argument('out')
    a = ap.parse_args()
    pipl_path = a.out[:-3] + '.pipl' if a.out.endswith('.rc') else a.out + '.pipl'
    with open(pipl_path, 'wb') as f:
        f.write(pipl(a.name))
    with open(a.out, 'w') as f:
        f.write(VERSION_RC.format(pipl=pipl_path, name=a.name, product=a.product))


if __name__ == '__main__':
    main()
