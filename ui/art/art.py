#!/usr/bin/env python3
"""Writes the rendered artwork as RLE8 BMPs (which GDI decodes itself) and checks every scale.

Usage: art.py write SRC.bmp DST.bmp          re-encode an 8 bpp BMP as RLE8
       art.py work SRC.bmp MASK.raw DST.bmp  the work tile: key colour at index 0, background only
       art.py icon DST.ico SIZE=RGBA.raw...  the program's icon from one straight-alpha RGBA frame per size
       art.py check                          check every picture at every scale, and the icon
Python 3 standard library only.
"""
import struct
import sys
import zlib

SCALES = {100: 96, 125: 120, 150: 144, 200: 192}  # percent: dpi
KEY, NUDGE = (0xFE, 0xFE, 0xFE), (0xFD, 0xFD, 0xFD)
# The icon's frames: the sizes Windows asks for at 100 to 200 % (small 16..32, big 32..64), and 256
# for Explorer's largest views, stored as PNG as Windows Vista and later read it.
ICON = 'PrivacySwitch.ico'
ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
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


def png(w, h, rgba):
    """An 8-bit RGBA PNG, every row unfiltered, deflated at level 9: the same bytes from the same pixels."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\0' + rgba[y * w * 4:(y + 1) * w * 4] for y in range(h))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def icon_frame(s, rgba):
    """A 32 bpp icon frame: BITMAPINFOHEADER of twice the height, BGRA rows bottom up, then the AND
    mask (1 where fully transparent) that programs reading no alpha go by."""
    info = struct.pack('<IiiHHIIiiII', 40, s, 2 * s, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b''.join(bytes((rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]))
                      for y in range(s - 1, -1, -1) for i in range(y * s * 4, (y + 1) * s * 4, 4))
    stride = ((s + 31) // 32) * 4
    mask = bytearray()
    for y in range(s - 1, -1, -1):
        row = bytearray(stride)
        for x in range(s):
            if rgba[(y * s + x) * 4 + 3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    return info + colour + bytes(mask)


def icon(dst, frames):
    """The .ico: its directory, then each frame, smallest first; 256 px as PNG."""
    images = []
    for frame in frames:
        size, path = frame.split('=', 1)
        s = int(size)
        rgba = open(path, 'rb').read()
        assert len(rgba) == s * s * 4, (path, len(rgba))
        images.append((s, png(s, s, rgba) if s >= 256 else icon_frame(s, rgba)))
    images.sort()
    out = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, data in images:
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    open(dst, 'wb').write(out + b''.join(data for _, data in images))


def read_icon(path):
    """{size: (kind, data)} of an .ico, kind 'png' or 'bmp'."""
    d = open(path, 'rb').read()
    reserved, kind, count = struct.unpack_from('<HHH', d, 0)
    assert (reserved, kind) == (0, 1), path
    frames = {}
    for n in range(count):
        w, h, _, _, planes, bpp, size, offset = struct.unpack_from('<BBBBHHII', d, 6 + 16 * n)
        data = d[offset:offset + size]
        frames[w or 256] = ('png' if data[:8] == b'\x89PNG\r\n\x1a\n' else 'bmp', (w or 256, h or 256, bpp), data)
    return frames


def check_icon(fail):
    """Every size once, 32 bpp, square; each BMP frame's header agrees with its size; the 16 px frame
    keeps its picture opaque in the middle (a small icon that fades out is unreadable)."""
    frames = read_icon(ICON)
    print(f'{ICON}: frames {sorted(frames)}, {len(open(ICON, "rb").read())} bytes')
    if sorted(frames) != list(ICON_SIZES):
        fail(f'{ICON}: frames {sorted(frames)}, want {list(ICON_SIZES)}')
    for s, (kind, (w, h, bpp), data) in frames.items():
        if (w, h, bpp) != (s, s, 32):
            fail(f'{ICON}: frame {s}: {w}x{h} at {bpp} bpp')
        if kind != ('png' if s >= 256 else 'bmp'):
            fail(f'{ICON}: frame {s} stored as {kind}')
        if kind == 'bmp':
            hs, bw, bh, _, bbpp = struct.unpack_from('<IiiHH', data, 0)
            stride = ((s + 31) // 32) * 4
            if (hs, bw, bh, bbpp, len(data)) != (40, s, 2 * s, 32, 40 + s * s * 4 + stride * s):
                fail(f'{ICON}: frame {s}: header {hs, bw, bh, bbpp}, {len(data)} bytes')
    if 16 in frames and frames[16][0] == 'bmp':
        data = frames[16][2]
        alpha = [data[40 + i * 4 + 3] for i in range(16 * 16)]  # bottom-up rows
        middle = [alpha[y * 16 + x] for y in range(3, 13) for x in range(3, 13)]
        if min(middle) != 255:
            fail(f'{ICON}: the 16 px frame is not opaque in its middle')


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
    check_icon(fail)
    return ok


if __name__ == '__main__':
    command = sys.argv[1]
    if command == 'write':
        write(*sys.argv[2:4])
    elif command == 'work':
        work(*sys.argv[2:5])
    elif command == 'icon':
        icon(sys.argv[2], sys.argv[3:])
    elif command == 'check':
        sys.exit(0 if check() else 1)
    else:
        sys.exit(__doc__)
