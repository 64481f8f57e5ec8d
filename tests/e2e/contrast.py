#!/usr/bin/env python3
"""The contrast of the text in a window, read from an X window dump (xwd) of it.

Usage: contrast.py CAPTURE.xwd CLIENT_WIDTH CLIENT_HEIGHT NAME=LEFT,TOP,RIGHT,BOTTOM...
       contrast.py --ppm CAPTURE.xwd OUT.ppm      (the capture as a PPM picture, for a look at it)

Each area is in client coordinates. The dump may hold the window's frame and caption as well as
its client area (Wine's own frame, when its windows are not managed by a window manager): the
client area is the bottom of the dump, centred across it, so its offset is found from the sizes.

In each area the background is the commonest colour and the ink the commonest other colour; the
WCAG ratio of their relative luminances must reach 4.5, with at least MIN_INK pixels of ink. One
line per area: name, background, ink, ink pixels, ratio, ok or FAIL. Exit code 1 when any fails.
Needs only Python 3: the 32-bit VM has no ImageMagick.
"""
import struct
import sys
from collections import Counter

MIN_RATIO = 4.5
MIN_INK = 12


def read_xwd(path):
    """(width, height, pixels): pixels[y][x] as (r, g, b) from a ZPixmap TrueColor dump."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14:17]
    ncolors = fields[19]
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit(f"{path}: only 24- and 32-bit ZPixmap dumps are read")
    start = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return ((value & mask) >> shift) * 255 // (mask >> shift)

    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * step]
        row = []
        for x in range(width):
            value = int.from_bytes(line[x * step:x * step + step], order)
            row.append((channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask)))
        rows.append(row)
    return width, height, rows


def client_offset(width, height, client_width, client_height):
    """Where the client area starts in a dump of width x height: the frame's side width across, and
    the caption and top frame above (none when the dump is the client area alone)."""
    side = (width - client_width) // 2
    top = height - client_height - side
    if side < 0 or top < 0:
        raise SystemExit(f"a {width}x{height} capture cannot hold a {client_width}x{client_height} client area")
    return side, top


def luminance(colour):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def hex_colour(colour):
    return "#%02x%02x%02x" % colour if colour else "none"


def measure(rows, offset, area):
    left, top, right, bottom = area
    counts = Counter(rows[offset[1] + y][offset[0] + x] for y in range(top, bottom) for x in range(left, right))
    (background, _), *others = counts.most_common()
    ink, ink_pixels = others[0] if others else (None, 0)
    return background, ink, ink_pixels, ratio(background, ink) if ink else 1.0


def write_ppm(path, out):
    width, height, rows = read_xwd(path)
    with open(out, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height))
        for row in rows:
            f.write(bytes(c for pixel in row for c in pixel))


def main(argv):
    if len(argv) == 3 and argv[0] == "--ppm":
        write_ppm(argv[1], argv[2])
        return 0
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    width, height, rows = read_xwd(argv[0])
    offset = client_offset(width, height, int(argv[1]), int(argv[2]))
    failed = False
    for spec in argv[3:]:
        name, _, box = spec.partition("=")
        area = tuple(int(v) for v in box.split(","))
        background, ink, ink_pixels, contrast = measure(rows, offset, area)
        ok = ink_pixels >= MIN_INK and contrast >= MIN_RATIO
        failed |= not ok
        print(f"{name}: background {hex_colour(background)}, ink {hex_colour(ink)} ({ink_pixels} px), "
              f"ratio {contrast:.2f}: {'ok' if ok else 'FAIL'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
