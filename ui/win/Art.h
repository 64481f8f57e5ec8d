// The program's pictures: 8-bit bitmap resources (the art is 8-bit RLE) as DIB sections, the
// 32-bit sections that keyed art and the paint canvas are drawn in, and the icon at a size.
#pragma once

#include <windows.h>

#include "ui/win/ScopedWin.h"

namespace ui {

// The bitmap resource decoded into a DIB section of bitCount bits, 8 or 32. 8 bits keeps the
// palette, in a quarter of the memory of a screen-format bitmap; 32 bits holds colours, on which
// raster operations act as on the screen. A resource that is no 8-bit bitmap is left to LoadImage;
// a missing or damaged one gives no bitmap.
ScopedBitmap LoadArt(HINSTANCE instance, int resource, WORD bitCount);

// A 32-bit DIB section: colours, as the screen holds them, so raster operations act on colours. Under
// Wine a bitmap in the screen's format (CreateCompatibleBitmap, LoadImage) can take a millisecond or
// more to select into a memory DC; a DIB section selects at once. No bitmap when it cannot be made.
ScopedBitmap ColourSection(int width, int height);

// The icon group's drawing for side pixels: its frame of exactly that size where it has one (the
// most colours among such frames), made straight from the frame's resource, else LoadImage's
// choice, scaled to side. LookupIconIdFromDirectoryEx, by which LoadImage chooses, takes 0.15 ms a
// call under Wine, a third of what making the icon takes. No icon when it cannot be made.
ScopedIcon LoadIconAt(HINSTANCE instance, int group, int side);

}  // namespace ui
