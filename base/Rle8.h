// The 8-bit run-length encoding of Windows bitmaps (BI_RLE8), decoded into the rows of an 8-bit DIB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace base {

// Decodes data into pixels: width by height palette indices, in the DIB's own row order (the first
// row stored first), each row stride bytes long. Pixels the data skips (an early end of line, a
// delta move) keep what they held; a run or a move past the last pixel is cut off there.
// Returns true when the data ends with its end-of-bitmap mark, false when it stops short.
bool DecodeRle8(std::span<const uint8_t> data, int width, int height, size_t stride, uint8_t* pixels);

}  // namespace base
