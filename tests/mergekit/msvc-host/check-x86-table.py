#!/usr/bin/env python3
"""Checks the 32-bit Mergekit.dll's class table as a host built with Microsoft's compiler
uses it, for machines where that host cannot run: the table exported under that compiler's
name holds, in its first four slots, MaybeChanged, GetImageForEdit and FromFile as exported
under its names and the deleting destructor; and each of those removes its own stack
arguments, the hidden result address included (callee cleanup, as that compiler expects).

Usage: check-x86-table.py OBJDUMP Mergekit.dll"""
import re
import struct
import subprocess
import sys

# Slot, the name a host links against, the library's member that must be there (the ones that
# take the result's address after the object), and the bytes of stack arguments: the result's
# address, then the arguments.
SLOTS = [
    (0, "?MaybeChanged@CComplexImageUtils@@UAE?AUINTERNAL_IMAGE@@U2@@Z",
     "_ZN18CComplexImageUtils16MaybeChangedIntoEP14INTERNAL_IMAGES0_", 4 + 12),
    (1, "?GetImageForEdit@CComplexImageUtils@@UAE?AUINTERNAL_IMAGE@@XZ",
     "_ZN18CComplexImageUtils19GetImageForEditIntoEP14INTERNAL_IMAGE", 4),
    (2, "?FromFile@CComplexImageUtils@@UAEHPAD@Z", "_ZN18CComplexImageUtils8FromFileEPc", 4),
    (3, None, "_ZN18CComplexImageUtils24ScalarDeletingDestructorEj", 4),
]
TABLE = "??_7CComplexImageUtils@@6B@"


def exports(data):
    """Name -> RVA of every named export, and the image base."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit("not a PE file")
    nsections, optsize = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
    opt = pe + 24
    if struct.unpack_from("<H", data, opt)[0] != 0x10B:
        sys.exit("not a 32-bit PE file")
    base = struct.unpack_from("<I", data, opt + 28)[0]
    export_rva = struct.unpack_from("<I", data, opt + 96)[0]
    sections = []
    for i in range(nsections):
        s = opt + optsize + 40 * i
        vsize, va, rawsize, raw = struct.unpack_from("<IIII", data, s + 8)
        sections.append((va, max(vsize, rawsize), raw))

    def at(rva):
        for va, size, raw in sections:
            if va <= rva < va + size:
                return raw + rva - va
        sys.exit("address 0x%x outside the sections" % rva)

    d = at(export_rva)
    nfuncs, nnames, funcs, names, ordinals = struct.unpack_from("<IIIII", data, d + 20)
    result = {}
    for i in range(nnames):
        name_at = at(struct.unpack_from("<I", data, at(names) + 4 * i)[0])
        name = data[name_at:data.index(b"\0", name_at)].decode()
        ordinal = struct.unpack_from("<H", data, at(ordinals) + 2 * i)[0]
        result[name] = struct.unpack_from("<I", data, at(funcs) + 4 * ordinal)[0]
    return result, base, at


def main():
    objdump, dll = sys.argv[1], sys.argv[2]
    data = open(dll, "rb").read()
    names, base, at = exports(data)
    failures = []
    if TABLE not in names:
        sys.exit("%s: %s not exported" % (dll, TABLE))
    table = at(names[TABLE])
    for slot, name, own, stack in SLOTS:
        rva = struct.unpack_from("<I", data, table + 4 * slot)[0] - base
        if names.get(own) != rva:
            failures.append("slot %d is not %s" % (slot, own))
            continue
        if name and names.get(name) != rva:
            failures.append("%s is not the member in slot %d" % (name, slot))
        listing = subprocess.run([objdump, "-d", "--no-show-raw-insn", "--disassemble=_" + own, dll],
                                 check=True, capture_output=True, text=True).stdout
        rets = re.findall(r"\tret\b[ \t]*(\S*)", listing)
        want = "$0x%x" % stack
        if not rets or any(r != want for r in rets):
            failures.append("slot %d (%s) returns with %s, expected ret %s" % (slot, own, rets, want))
    for f in failures:
        print("%s: %s" % (dll, f), file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
