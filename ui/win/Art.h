// The program's pictures: 8-bit bitmap resources (the art is 8-bit RLE) as DIB sections.
#pragma once

#include <windows.h>

#include "ui/win/ScopedGdi.h"

namespace ui {

// The bitmap resource decoded into a DIB section of bitCount bits, 8 or 32. 8 bits keeps the
// palette, in a quarter of the memory of a screen-format bitmap; 32 bits holds colours, on which
// raster operations act as on the screen. A resource that is no 8-bit bitmap is left to LoadImage;
// a missing or damaged one gives no bitmap.
ScopedBitmap LoadArt(HINSTANCE instance, int resource, WORD bitCount);

}  // namespace ui
