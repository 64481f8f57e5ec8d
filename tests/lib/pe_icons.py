#!/usr/bin/env python3
"""Prints the icon groups of a PE file (.exe), first group first, as the shell finds them: a named
group before the numbered ones, numbers ascending. One line per group:
    GROUP_ID SIZExSIZE@BPP:KIND ...
KIND is png or bmp: the frame's own bytes (RT_ICON) as the group names them. A frame that the group
names but the file lacks is printed as SIZExSIZE@BPP:missing.
Usage: pe_icons.py EXE        Python 3 standard library only.
"""
import struct
import sys

RT_ICON, RT_GROUP_ICON = 3, 14


def sections(d):
    pe, = struct.unpack_from('<I', d, 0x3C)
    assert d[pe:pe + 4] == b'PE\0\0', 'not a PE file'
    count, = struct.unpack_from('<H', d, pe + 6)
    optional_size, = struct.unpack_from('<H', d, pe + 20)
    optional = pe + 24
    magic, = struct.unpack_from('<H', d, optional)
    directories = optional + (96 if magic == 0x10B else 112)
    resource_rva, _ = struct.unpack_from('<II', d, directories + 2 * 8)
    table = optional + optional_size
    spans = [struct.unpack_from('<IIII', d, table + 40 * n + 8) for n in range(count)]  # vsize, rva, raw size, raw ptr
    return resource_rva, spans


def at(spans, rva):
    for vsize, start, raw_size, raw in spans:
        if start <= rva < start + max(vsize, raw_size):
            return raw + rva - start
    raise ValueError(f'RVA {rva:#x} in no section')


def entries(d, base, offset):
    """(key, is_directory, offset) of one resource directory; a named key is (0, name), a number (1, id)."""
    named, numbered = struct.unpack_from('<HH', d, base + offset + 12)
    out = []
    for n in range(named + numbered):
        key, value = struct.unpack_from('<II', d, base + offset + 16 + 8 * n)
        if key & 0x80000000:
            length, = struct.unpack_from('<H', d, base + (key & 0x7FFFFFFF))
            start = base + (key & 0x7FFFFFFF) + 2
            key = (0, d[start:start + 2 * length].decode('utf-16-le'))
        else:
            key = (1, key)
        out.append((key, bool(value & 0x80000000), value & 0x7FFFFFFF))
    return sorted(out)


def resources(d):
    """{type: {key: bytes}} of the first language of each resource."""
    resource_rva, spans = sections(d)
    base = at(spans, resource_rva)
    found = {}
    for (_, kind), _, names in entries(d, base, 0):
        for key, _, languages in entries(d, base, names):
            _, _, leaf = entries(d, base, languages)[0]
            rva, size = struct.unpack_from('<II', d, base + leaf)
            start = at(spans, rva)
            found.setdefault(kind, {})[key] = d[start:start + size]
    return found


def main(path):
    d = open(path, 'rb').read()
    found = resources(d)
    icons = found.get(RT_ICON, {})
    for key, group in sorted(found.get(RT_GROUP_ICON, {}).items()):
        _, kind, count = struct.unpack_from('<HHH', group, 0)
        frames = []
        for n in range(count):
            w, h, _, _, _, bpp, _, icon_id = struct.unpack_from('<BBBBHHIH', group, 6 + 14 * n)
            data = icons.get((1, icon_id))
            form = 'missing' if data is None else 'png' if data[:8] == b'\x89PNG\r\n\x1a\n' else 'bmp'
            frames.append(f'{w or 256}x{h or 256}@{bpp}:{form}')
        print(key[1], *frames)


if __name__ == '__main__':
    main(sys.argv[1])
