#!/usr/bin/env bash
# Renders the UI artwork (SVG -> 8-bit palettised BMP3) and checks the results.
# Needs: rsvg-convert (librsvg2-bin), ImageMagick 6 `convert`, python3 (stdlib only).
# Only needed when the artwork changes; the build uses the committed .bmp files.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$here"

for tool in rsvg-convert convert python3; do
  command -v "$tool" >/dev/null || { echo "render.sh: missing $tool" >&2; exit 1; }
done

# Key colour of the work tile: the program keys out the colour of pixel (0,127).
KEY='#FEFEFE'

# Opaque tiles and the banner: flatten onto white, quantise, write BMP3 8 bpp.
opaque() { # name width height
  rsvg-convert -w "$2" -h "$3" "$1.svg" -o "$tmp/$1.png"
  convert "$tmp/$1.png" -background '#FFFFFF' -flatten -alpha off \
    -dither None -colors 256 -type Palette -compress None BMP3:"$1.bmp"
}
opaque browser 128 128
opaque website 128 128
opaque about   128 128
opaque banner  512 309

# Work tile: drop near-invisible edge pixels (alpha < 8%), remember which pixels are
# background (alpha == 0), flatten onto the key colour and quantise to 255 colours.
# fix_work then puts the key colour at palette index 0, used by background pixels
# only; any design pixel that quantised to the key colour is nudged to #FDFDFD.
rsvg-convert -w 128 -h 128 work.svg -o "$tmp/work.png"
convert "$tmp/work.png" -channel A -fx 'u<0.08?0:u' +channel "$tmp/work_a.png"
convert "$tmp/work_a.png" -alpha extract -depth 8 gray:"$tmp/work_mask.raw"
convert "$tmp/work_a.png" -background "$KEY" -flatten -alpha off \
  -dither None -colors 255 -type Palette -compress None BMP3:"$tmp/work_q.bmp"

python3 - "$tmp/work_q.bmp" "$tmp/work_mask.raw" work.bmp <<'PY'
import struct, sys
src, maskf, dst = sys.argv[1:4]
KEY, NUDGE = (0xFE, 0xFE, 0xFE), (0xFD, 0xFD, 0xFD)

def read_bmp8(path):
    d = open(path, 'rb').read()
    off, = struct.unpack_from('<I', d, 10)
    hs, w, h, planes, bpp, comp = struct.unpack_from('<IiiHHI', d, 14)
    used, = struct.unpack_from('<I', d, 46)
    assert bpp in (1, 4, 8) and comp == 0 and h > 0, (bpp, comp, h)
    n = used or (1 << bpp)
    pal = [tuple(d[14 + hs + 4*i + k] for k in (2, 1, 0)) for i in range(n)]
    stride = ((w * bpp + 31) // 32) * 4
    px = []  # top-down rows of palette indices
    for y in range(h):
        row = d[off + (h - 1 - y) * stride: off + (h - y) * stride]
        if bpp == 8:
            px.append(list(row[:w]))
        else:
            per = 8 // bpp
            px.append([(row[x // per] >> (8 - bpp * (x % per + 1))) & ((1 << bpp) - 1) for x in range(w)])
    return w, h, pal, px

def write_bmp8(path, w, h, pal, px):
    pal = pal + [(0, 0, 0)] * (256 - len(pal))
    stride = (w + 3) & ~3
    pixels = b''.join(bytes(px[y]) + b'\0' * (stride - w) for y in range(h - 1, -1, -1))
    off = 14 + 40 + 256 * 4
    hdr = struct.pack('<2sIHHI', b'BM', off + len(pixels), 0, 0, off)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    table = b''.join(bytes((b, g, r, 0)) for r, g, b in pal)
    open(path, 'wb').write(hdr + info + table + pixels)

w, h, pal, px = read_bmp8(src)
mask = open(maskf, 'rb').read()
assert len(mask) == w * h
# palette: index 0 = key colour, then only the entries design pixels really use
used = sorted({px[y][x] for y in range(h) for x in range(w) if mask[y * w + x]})
remap = {i: n + 1 for n, i in enumerate(used)}
newpal = [KEY] + [NUDGE if pal[i] == KEY else pal[i] for i in used]
assert len(newpal) <= 256, len(newpal)
out = [[0 if mask[y * w + x] == 0 else remap[px[y][x]] for x in range(w)] for y in range(h)]
write_bmp8(dst, w, h, newpal, out)
PY

# ---- checks ----------------------------------------------------------------
python3 - <<'PY'
import struct, sys
KEY = (0xFE, 0xFE, 0xFE)
want = {'work': (128, 128), 'browser': (128, 128), 'website': (128, 128),
        'about': (128, 128), 'banner': (512, 309)}
ok = True
def fail(msg):
    global ok; ok = False; print('FAIL', msg)

def load(name):
    d = open(name + '.bmp', 'rb').read()
    sig, size, _, _, off = struct.unpack_from('<2sIHHI', d, 0)
    hs, w, h, planes, bpp, comp = struct.unpack_from('<IiiHHI', d, 14)
    used, = struct.unpack_from('<I', d, 46)
    if sig != b'BM' or hs != 40: fail(f'{name}: not a BMP v3 (header {hs})')
    if bpp != 8 or comp != 0: fail(f'{name}: bpp={bpp} compression={comp}, want 8/0')
    if h <= 0: fail(f'{name}: not bottom-up')
    if (w, h) != want[name]: fail(f'{name}: size {w}x{h}, want {want[name]}')
    if size != len(d): fail(f'{name}: bfSize {size} != file size {len(d)}')
    n = used or 256
    pal = [tuple(d[14 + hs + 4*i + k] for k in (2, 1, 0)) for i in range(n)]
    stride = (w + 3) & ~3
    img = [[pal[d[off + (h - 1 - y) * stride + x]] for x in range(w)] for y in range(h)]
    return w, h, img, len(d)

total = 0
for name in want:
    w, h, img, nbytes = load(name)
    total += nbytes
    print(f'{name}.bmp: {w}x{h} 8bpp, {nbytes} bytes')
    if name == 'banner':
        # the program paints white-backed labels over x 150..400, y 0..40
        dark = [(x, y) for y in range(0, 41) for x in range(150, 401) if min(img[y][x]) < 235]
        if dark: fail(f'banner: label band not plain/light, e.g. {dark[:5]}')
    if name != 'work':
        continue
    # 1. key colour is the bottom-left pixel
    if img[127][0] != KEY: fail(f'work: pixel (0,127) is {img[127][0]}, want {KEY}')
    # 2. every key-coloured pixel is background reachable from the corners
    seen = set(); stack = [(0, 0), (127, 0), (0, 127), (127, 127)]
    while stack:
        x, y = stack.pop()
        if (x, y) in seen or not (0 <= x < 128 and 0 <= y < 128) or img[y][x] != KEY:
            continue
        seen.add((x, y)); stack += [(x+1, y), (x-1, y), (x, y+1), (x, y-1)]
    stray = [(x, y) for y in range(128) for x in range(128) if img[y][x] == KEY and (x, y) not in seen]
    if stray: fail(f'work: {len(stray)} design pixels equal the key colour, e.g. {stray[:5]}')
    # 3. key colour only outside the rounded body (x,y 2..126, r 22), 1 px margin
    def inside(x, y, m=1.0):
        cx = min(max(x + .5, 2 + 22), 126 - 22); cy = min(max(y + .5, 2 + 22), 126 - 22)
        return (x + .5 - cx) ** 2 + (y + .5 - cy) ** 2 <= (22 - m) ** 2 and 2 + m <= x + .5 <= 126 - m and 2 + m <= y + .5 <= 126 - m
    bad = [(x, y) for (x, y) in seen if inside(x, y)]
    if bad: fail(f'work: key colour inside the body at {bad[:5]}')
    # 4. label area x 20..124, y 68..94 is one plain dark colour
    area = {img[y][x] for y in range(68, 95) for x in range(20, 125)}
    if len(area) != 1: fail(f'work: label area has {len(area)} colours')
    else:
        r, g, b = area.pop()
        lum = 0.2126 * r + 0.7152 * g + 0.0722 * b
        if lum > 80: fail(f'work: label area too light for white text (luma {lum:.0f})')
print(f'total: {total} bytes')
sys.exit(0 if ok else 1)
PY
echo "render.sh: all artwork rendered and checked."
