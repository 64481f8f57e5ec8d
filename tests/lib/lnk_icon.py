#!/usr/bin/env python3
"""Prints the icon a shell link (.lnk) names, as "LOCATION<TAB>INDEX": LOCATION empty when the link
names none (the shell then shows its target's first icon). The layout is [MS-SHLLINK]'s: the
76-byte header (flags at 20, icon index at 56), the optional ID list and link info, then the
counted strings in a fixed order, UTF-16 when the link says it is Unicode.
Usage: lnk_icon.py LINK        Python 3 standard library only.
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, IS_UNICODE = 0x1, 0x2, 0x80
STRINGS = (0x4, 0x8, 0x10, 0x20, 0x40)  # name, relative path, working folder, arguments, icon location
ICON_LOCATION = 0x40


def main(path):
    d = open(path, 'rb').read()
    size, = struct.unpack_from('<I', d, 0)
    assert size == 0x4C, f'{path}: no shell link header'
    flags, = struct.unpack_from('<I', d, 20)
    index, = struct.unpack_from('<i', d, 56)
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from('<H', d, at)[0]
    if flags & HAS_LINK_INFO:
        at += struct.unpack_from('<I', d, at)[0]
    width = 2 if flags & IS_UNICODE else 1
    location = ''
    for bit in STRINGS:
        if not flags & bit:
            continue
        count, = struct.unpack_from('<H', d, at)
        raw = d[at + 2:at + 2 + count * width]
        at += 2 + count * width
        if bit == ICON_LOCATION:
            location = raw.decode('utf-16-le' if width == 2 else 'mbcs' if sys.platform == 'win32' else 'latin-1')
    print(f'{location}\t{index}')


if __name__ == '__main__':
    main(sys.argv[1])
