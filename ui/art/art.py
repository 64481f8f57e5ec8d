#!/usr/bin/env python3
"""Writes the rendered artwork as RLE8 BMPs (which GDI decodes itself) and checks every scale.

Usage: art.py write SRC.bmp DST.bmp          re-encode an 8 bpp BMP as RLE8
       art.py work SRC.bmp MASK.raw DST.bmp  the work tile: key colour at index 0, background only
       art.py check                          check every picture at every scale
Python 3 standard library only.
"""
import struct
import sys

SCALES = {100: 96, 125: 120, 150: 144, 200: 192}  # percent: dpi
KEY, NUDGE = (0xFE, 0xFE, 0xFE), (0xFD, 0xFD, 0xFD)
SIZES = {'work': (128, 128), 'browser': (128, 128), 'website': (128, 128), 'about': (128, 128), 'banner': (512, 309)}


def scaled(value, percent):
    """A length at 96 dpi at the scale's dpi, rounded as the program's MulDiv rounds it."""
    return (value * SCALES[percent] * 2 + 96) // (96 * 2)


def read_bmp8(path):
    """(width, height, palette, rows of palette indices, top row first) of an 8 bpp BMP, plain or RLE8."""
    d = open(path, 'rb').read()
    off, = struct.unpack_from('<I', d, 10)
    hs, w, h, planes, bpp, comp = struct.unpack_from('<IiiHHI', d, 14)
    used, = struct.unpack_from('<I', d, 46)
    assert d[:2] == b'BM' and hs == 40 and h > 0, path
    n = used or (1 << bpp)
    pal = [tuple(d[14 + hs + 4 * i + k] for k in (2, 1, 0)) for i in range(n)]
    if comp == 0:
        assert bpp in (1, 4, 8), (path, bpp)
        stride = ((w * bpp + 31) // 32) * 4
        rows = []
        for y in range(h):
            row = d[off + (h - 1 - y) * stride: off + (h - y) * stride]
            if bpp == 8:
                rows.append(list(row[:w]))
            else:
                per = 8 // bpp
                rows.append([(row[x // per] >> (8 - bpp * (x % per + 1))) & ((1 << bpp) - 1) for x in range(w)])
        return w, h, pal, rows
    assert comp == 1 and bpp == 8, (path, comp, bpp)
    bottom_up = [[0] * w for _ in range(h)]
    x = y = 0
    i = off
    while True:
        count, value = d[i], d[i + 1]
        i += 2
        if count:
            bottom_up[y][x:x + count] = [value] * count
            x += count
        elif value == 0:
            x, y = 0, y + 1
        elif value == 1:
            break
        elif value == 2:
            x, y = x + d[i], y + d[i + 1]
            i += 2
        else:
            bottom_up[y][x:x + value] = list(d[i:i + value])
            x += value
            i += value + (value & 1)
    return w, h, pal, bottom_up[::-1]


def rle8_row(row):
    out = bytearray()
    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and run < 255 and row[i + run] == row[i]:
            run += 1
        if run >= 3 or len(row) - i < 3:
            out += bytes((run, row[i]))
            i += run
            continue
        # absolute mode: a stretch of at least three bytes that do not repeat
        j = i
        while j < len(row) and j - i < 255 and not (j + 2 < len(row) and row[j] == row[j + 1] == row[j + 2]):
            j += 1
        if j - i < 3:
            out += bytes((1, row[i]))
            i += 1
            continue
        out += bytes((0, j - i)) + bytes(row[i:j]) + (b'\0' if (j - i) & 1 else b'')
        i = j
    return bytes(out) + b'\0\0'


def write_bmp8_rle(path, w, h, pal, rows):
    pal = pal + [(0, 0, 0)] * (256 - len(pal))
    pixels = b''.join(rle8_row(rows[y]) for y in range(h - 1, -1, -1))[:-2] + b'\0\1'
    off = 14 + 40 + 256 * 4
    hdr = struct.pack('<2sIHHI', b'BM', off + len(pixels), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 1, len(pixels), 2835, 2835, 256, 0)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in pal)
    open(path, 'wb').write(hdr + info + table + pixels)


def write(src, dst):
    w, h, pal, rows = read_bmp8(src)
    write_bmp8_rle(dst, w, h, pal, rows)


def work(src, maskf, dst):
    """Palette index 0 is the key colour, used by background pixels only; a design pixel that
    quantised to the key colour is nudged to #FDFDFD."""
    w, h, pal, px = read_bmp8(src)
    mask = open(maskf, 'rb').read()
    assert len(mask) == w * h
    used = sorted({px[y][x] for y in range(h) for x in range(w) if mask[y * w + x]})
    remap = {i: n + 1 for n, i in enumerate(used)}
    newpal = [KEY] + [NUDGE if pal[i] == KEY else pal[i] for i in used]
    assert len(newpal) <= 256, len(newpal)
    out = [[0 if mask[y * w + x] == 0 else remap[px[y][x]] for x in range(w)] for y in range(h)]
    write_bmp8_rle(dst, w, h, newpal, out)


def check():
    ok = True

    def fail(msg):
        nonlocal ok
        ok = False
        print('FAIL', msg)

    total = 0
    for percent in SCALES:
        s = lambda v: scaled(v, percent)
        for name, (bw, bh) in SIZES.items():
            path = f'{name}-{percent}.bmp'
            w, h, pal, rows = read_bmp8(path)
            img = [[pal[i] for i in row] for row in rows]
            size = len(open(path, 'rb').read())
            total += size
            print(f'{path}: {w}x{h} RLE8, {size} bytes')
            if (w, h) != (s(bw), s(bh)):
                fail(f'{path}: size {w}x{h}, want {s(bw)}x{s(bh)}')
            if name == 'banner':
                # the program paints white-backed labels over x 150..400, y 0..40
                dark = [(x, y) for y in range(0, s(40) + 1) for x in range(s(150), s(400) + 1) if min(img[y][x]) < 235]
                if dark:
                    fail(f'{path}: label band not plain/light, e.g. {dark[:5]}')
            if name != 'work':
                continue
            last = w - 1
            if img[h - 1][0] != KEY:
                fail(f'{path}: bottom-left pixel is {img[h - 1][0]}, want {KEY}')
            # every key-coloured pixel is background reachable from the corners
            seen, stack = set(), [(0, 0), (last, 0), (0, last), (last, last)]
            while stack:
                x, y = stack.pop()
                if (x, y) in seen or not (0 <= x < w and 0 <= y < h) or img[y][x] != KEY:
                    continue
                seen.add((x, y))
                stack += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
            stray = [(x, y) for y in range(h) for x in range(w) if img[y][x] == KEY and (x, y) not in seen]
            if stray:
                fail(f'{path}: {len(stray)} design pixels equal the key colour, e.g. {stray[:5]}')
            # the key colour only outside the rounded body (x, y 2..126, radius 22), 1 px margin
            k = SCALES[percent] / 96
            lo, hi, r = 2 * k, 126 * k, 22 * k

            def inside(x, y, m=1.0):
                cx = min(max(x + .5, lo + r), hi - r)
                cy = min(max(y + .5, lo + r), hi - r)
                return ((x + .5 - cx) ** 2 + (y + .5 - cy) ** 2 <= (r - m) ** 2 and lo + m <= x + .5 <= hi - m
                        and lo + m <= y + .5 <= hi - m)
            bad = [(x, y) for (x, y) in seen if inside(x, y)]
            if bad:
                fail(f'{path}: key colour inside the body at {bad[:5]}')
            # the label area x 20..124, y 68..94 is one plain dark colour for the white "Click here"
            area = {img[y][x] for y in range(s(68), s(94) + 1) for x in range(s(20), s(124) + 1)}
            if len(area) != 1:
                fail(f'{path}: label area has {len(area)} colours')
            else:
                r_, g, b = area.pop()
                if 0.2126 * r_ + 0.7152 * g + 0.0722 * b > 80:
                    fail(f'{path}: label area too light for white text')
    print(f'total: {total} bytes')
    return ok


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'write':
        write(*sys.argv[2:4])
    elif command == 'work':
        work(*sys.argv[2:5])
    elif command == 'check':
        sys.exit(0 if check() else 1)
    else:
        sys.exit(__doc__)
