#!/usr/bin/env bash
# Renders the UI artwork (SVG -> 8-bit palettised RLE8 BMP) at 1x, 1.25x, 1.5x and 2x, and the program's
# icon (SVG -> .ico, 16 to 256 px), and checks the results.
# Needs: rsvg-convert (librsvg2-bin), ImageMagick 6 (imagemagick), python3 (stdlib only).
# Only needed when the artwork changes; the build uses the committed .bmp and .ico files.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/lib/cleanup.sh"
cleanup_start
tmp=$(cleanup_folder render)
cd "$here"

# ImageMagick's own convert, wherever another tool of that name comes first on PATH.
CONVERT=$(command -v convert-im6.q16 || command -v convert)
for tool in rsvg-convert "$CONVERT" python3; do
  command -v "$tool" >/dev/null || { echo "render.sh: missing $tool" >&2; exit 1; }
done

# Key colour of the work tile: the program keys out the colour of its bottom-left pixel.
KEY='#FEFEFE'

# A length at 96 dpi at PERCENT, rounded as the program rounds it.
scaled() { echo $(( ($1 * $2 * 2 + 100) / 200 )); }

# Opaque tiles and the banner: flatten onto white, quantise, write RLE8.
opaque() { # name width height percent
  local w h
  w=$(scaled "$2" "$4") h=$(scaled "$3" "$4")
  rsvg-convert -w "$w" -h "$h" "$1.svg" -o "$tmp/$1.png"
  "$CONVERT" "$tmp/$1.png" -background '#FFFFFF' -flatten -alpha off \
    -dither None -colors 256 -type Palette -compress None BMP3:"$tmp/$1.bmp"
  python3 art.py write "$tmp/$1.bmp" "$1-$4.bmp"
}

# Work tile: drop near-invisible edge pixels (alpha < 8%), remember which pixels are background
# (alpha == 0), flatten onto the key colour and quantise to 255 colours; art.py then puts the key
# colour at palette index 0, used by background pixels only.
work() { # percent
  local s
  s=$(scaled 128 "$1")
  rsvg-convert -w "$s" -h "$s" work.svg -o "$tmp/work.png"
  "$CONVERT" "$tmp/work.png" -channel A -fx 'u<0.08?0:u' +channel "$tmp/work_a.png"
  "$CONVERT" "$tmp/work_a.png" -alpha extract -depth 8 gray:"$tmp/work_mask.raw"
  "$CONVERT" "$tmp/work_a.png" -background "$KEY" -flatten -alpha off \
    -dither None -colors 255 -type Palette -compress None BMP3:"$tmp/work_q.bmp"
  python3 art.py work "$tmp/work_q.bmp" "$tmp/work_mask.raw" "work-$1.bmp"
}

# The program's icon: icon-small.svg below 32 px, icon.svg from 32 px up; each size rendered
# straight from its SVG (not scaled from another frame), as straight-alpha RGBA for art.py.
icon() {
  local size svg frames=()
  for size in 16 20 24 32 40 48 64 256; do
    svg=icon.svg
    ((size < 32)) && svg=icon-small.svg
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$tmp/icon-$size.png"
    "$CONVERT" "$tmp/icon-$size.png" -depth 8 rgba:"$tmp/icon-$size.raw"
    frames+=("$size=$tmp/icon-$size.raw")
  done
  python3 art.py icon PrivacySwitch.ico "${frames[@]}"
}

for percent in 100 125 150 200; do
  opaque browser 128 128 "$percent"
  opaque website 128 128 "$percent"
  opaque about 128 128 "$percent"
  opaque banner 512 309 "$percent"
  work "$percent"
done
icon

python3 art.py check
echo "render.sh: all artwork rendered and checked."
