// BI_RLE8 as Windows documents it: a count and a value repeat the value; a zero count escapes to an
// end of line (0), the end of the bitmap (1), a move right and on by two bytes (2), or that many
// literal pixels, padded to an even length (3 to 255).
#include "base/Rle8.h"

#include <cstring>

namespace base {

namespace {

// Writes pixels at the current position; runs and literals are cut off at the row's end, and rows
// past the last are dropped.
class RowWriter {
public:
    RowWriter(int width, int height, size_t stride, uint8_t* pixels)
        : width_(width), height_(height), stride_(stride), pixels_(pixels)
    {
    }

    void Fill(uint8_t index, int count)
    {
        const int n = count < width_ - x_ ? count : width_ - x_;
        if (n > 0 && y_ < height_) std::memset(At(), index, static_cast<size_t>(n));
        x_ += n;
    }
    void Copy(const uint8_t* indices, int count)
    {
        const int n = count < width_ - x_ ? count : width_ - x_;
        if (n > 0 && y_ < height_) std::memcpy(At(), indices, static_cast<size_t>(n));
        x_ += n;
    }
    void EndLine()
    {
        x_ = 0;
        if (y_ < height_) ++y_;
    }
    void Move(int right, int on)
    {
        x_ = x_ + right < width_ ? x_ + right : width_;
        y_ = y_ + on < height_ ? y_ + on : height_;
    }

private:
    uint8_t* At() const { return pixels_ + static_cast<size_t>(y_) * stride_ + static_cast<size_t>(x_); }

    int width_, height_;
    size_t stride_;
    uint8_t* pixels_;
    int x_ = 0, y_ = 0;
};

}  // namespace

bool DecodeRle8(std::span<const uint8_t> data, int width, int height, size_t stride, uint8_t* pixels)
{
    if (width <= 0 || height <= 0 || stride < static_cast<size_t>(width)) return false;
    RowWriter rows(width, height, stride, pixels);
    size_t at = 0;
    while (data.size() - at >= 2) {
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            rows.Fill(value, count);
            continue;
        }
        switch (value) {
        case 0: rows.EndLine(); break;
        case 1: return true;
        case 2:
            if (data.size() - at < 2) return false;
            rows.Move(data[at], data[at + 1]);
            at += 2;
            break;
        default: {
            const size_t literal = value, padded = literal + (literal & 1);
            if (data.size() - at < literal) return false;
            rows.Copy(data.data() + at, static_cast<int>(literal));
            at += padded < data.size() - at ? padded : data.size() - at;
            break;
        }
        }
    }
    return false;
}

}  // namespace base
