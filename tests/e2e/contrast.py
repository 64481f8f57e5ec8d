#!/usr/bin/env python3
"""The contrast of the text in a window, read from an X window dump (xwd) of it.

Usage: contrast.py CAPTURE.xwd CLIENT_WIDTH CLIENT_HEIGHT NAME=LEFT,TOP,RIGHT,BOTTOM...
       contrast.py --same A.xwd B.xwd CLIENT_WIDTH CLIENT_HEIGHT LEFT,TOP,RIGHT,BOTTOM
       contrast.py --ppm CAPTURE.xwd OUT.ppm

Areas are in client coordinates. A dump may hold the window's frame and caption as well as its
client area (Wine draws its own when no window manager manages its windows): the client area is
the bottom of the dump, centred across it, so its offset follows from the two sizes, and is 0,0
when the dump is the client area alone.

In each area the background is the commonest colour and the text every other pixel; the ink is the
text's own colour, the one of them farthest in contrast from the background (the rest are its
smoothed edges, blends of the two). The WCAG contrast ratio of the ink's and the background's
relative luminances must reach 4.5, with at least MIN_TEXT pixels of text and MIN_INK of ink.
One line per area: name, background, ink, pixels, ratio, ok or FAIL; exit code 1 when any fails.
--same: exit code 0 when the area holds the same pixels in both dumps. --ppm: the dump as a picture.
Needs only Python 3, as the 32-bit VM has no ImageMagick.
"""
import struct
import sys
from collections import Counter

MIN_RATIO = 4.5
MIN_TEXT = 12  # a line of text, not a stray pixel
MIN_INK = 3


class Capture:
    """A ZPixmap TrueColor dump of 24 or 32 bits per pixel; pixels are read as they are asked for."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        fields = struct.unpack(">25I", self.data[:100])
        header_size, _, pixmap_format, _, self.width, self.height = fields[:6]
        byte_order, bits_per_pixel, self.bytes_per_line = fields[7], fields[11], fields[12]
        if pixmap_format != 2 or bits_per_pixel not in (24, 32):
            raise SystemExit(f"{path}: only 24- and 32-bit ZPixmap dumps are read")
        self.start = header_size + fields[19] * 12  # the colour map's entries come first
        self.step = bits_per_pixel // 8
        self.order = "little" if byte_order == 0 else "big"
        self.channels = [self._channel(mask) for mask in fields[14:17]]

    @staticmethod
    def _channel(mask):
        shift = (mask & -mask).bit_length() - 1
        return mask, shift, mask >> shift

    def pixel(self, x, y):
        at = self.start + y * self.bytes_per_line + x * self.step
        value = int.from_bytes(self.data[at:at + self.step], self.order)
        return tuple(((value & mask) >> shift) * 255 // top for mask, shift, top in self.channels)

    def client_offset(self, client_width, client_height):
        """The client area's top-left corner: the side frame's width across, and the caption and
        top frame above it."""
        side = (self.width - client_width) // 2
        top = self.height - client_height - side
        if side < 0 or top < 0:
            raise SystemExit(f"a {self.width}x{self.height} capture cannot hold a {client_width}x{client_height} "
                             "client area")
        return side, top

    def area(self, offset, box):
        left, top, right, bottom = box
        return [self.pixel(offset[0] + x, offset[1] + y) for y in range(top, bottom) for x in range(left, right)]


def luminance(colour):
    def linear(c):
        c /= 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = (linear(c) for c in colour)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def measure(pixels):
    """(background, ink, ink pixels, text pixels, ratio)"""
    (background, _), *others = Counter(pixels).most_common()
    text = [(colour, count) for colour, count in others if count >= MIN_INK]
    if not text:
        return background, None, 0, sum(count for _, count in others), 1.0
    ink, ink_pixels = max(text, key=lambda entry: ratio(background, entry[0]))
    return background, ink, ink_pixels, sum(count for _, count in others), ratio(background, ink)


def hex_colour(colour):
    return "#%02x%02x%02x" % colour if colour else "none"


def box_of(text):
    return tuple(int(v) for v in text.split(","))


def main(argv):
    if len(argv) == 3 and argv[0] == "--ppm":
        capture = Capture(argv[1])
        with open(argv[2], "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (capture.width, capture.height))
            f.write(bytes(c for y in range(capture.height) for x in range(capture.width) for c in capture.pixel(x, y)))
        return 0
    if len(argv) == 6 and argv[0] == "--same":
        size, box = (int(argv[3]), int(argv[4])), box_of(argv[5])
        a, b = Capture(argv[1]), Capture(argv[2])
        return 0 if a.area(a.client_offset(*size), box) == b.area(b.client_offset(*size), box) else 1
    if len(argv) < 4 or argv[0].startswith("--"):
        print(__doc__, file=sys.stderr)
        return 2
    capture = Capture(argv[0])
    offset = capture.client_offset(int(argv[1]), int(argv[2]))
    failed = False
    for area in argv[3:]:
        name, _, box = area.partition("=")
        background, ink, ink_pixels, text_pixels, contrast = measure(capture.area(offset, box_of(box)))
        ok = text_pixels >= MIN_TEXT and contrast >= MIN_RATIO
        failed |= not ok
        print(f"{name}: background {hex_colour(background)}, ink {hex_colour(ink)} ({ink_pixels} of {text_pixels} "
              f"text px), ratio {contrast:.2f}: {'ok' if ok else 'FAIL'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
