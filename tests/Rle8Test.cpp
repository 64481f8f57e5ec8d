// Decoding BI_RLE8 into DIB rows: each escape, the padding of odd literals, and data that runs past
// the picture or stops short. The art itself is checked against Windows' own decoder in ui_tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Rle8.h"

namespace {

struct Rle8Case {
    const char* name;
    std::vector<uint8_t> data;
    bool complete;
    const char* rows;  // 3 rows of 4 pixels, first stored row first; '.' is a pixel left as it was (0xEE)
};

// A pixel's index as a character: 0 to 9, then a to f.
std::string Shown(const std::vector<uint8_t>& pixels, size_t stride)
{
    std::string text;
    for (size_t row = 0; row < pixels.size() / stride; ++row) {
        if (row > 0) text += '|';
        for (size_t x = 0; x < 4; ++x) {
            const uint8_t p = pixels[row * stride + x];
            text += p == 0xEE ? '.' : "0123456789abcdef"[p & 15];
        }
    }
    return text;
}

}  // namespace

TEST(Rle8, DecodesEachEscapeAndCutsOffWhatFallsOutside)
{
    const Rle8Case cases[] = {
        {"runs fill rows; end of line and of bitmap", {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 4, 5, 0, 1}, true, "1111|2233|5555"},
        {"an early end of line leaves the rest of the row", {1, 7, 0, 0, 0, 0, 3, 8, 0, 1}, true, "7...|....|888."},
        {"literal run of three, padded to four bytes", {0, 3, 1, 2, 3, 0xFF, 1, 4, 0, 1}, true, "1234|....|...."},
        {"literal run of four, not padded", {0, 4, 1, 2, 3, 4, 0, 0, 1, 9, 0, 1}, true, "1234|9...|...."},
        {"delta moves right and on to a later row", {1, 1, 0, 2, 2, 1, 1, 2, 0, 1}, true, "1...|...2|...."},
        {"a run past the row's end is cut off there", {9, 6, 0, 0, 1, 3, 0, 1}, true, "6666|3...|...."},
        {"a literal past the row's end is cut off", {0, 5, 1, 2, 3, 4, 5, 0, 0, 0, 0, 1}, true, "1234|....|...."},
        {"rows past the last are dropped", {0, 0, 0, 0, 0, 0, 0, 0, 4, 9, 0, 1}, true, "....|....|...."},
        {"a delta past the last row is cut off there", {0, 2, 9, 9, 4, 9, 0, 1}, true, "....|....|...."},
        {"no end-of-bitmap mark", {4, 1, 0, 0}, false, "1111|....|...."},
        {"a literal cut short", {1, 1, 0, 5, 2, 3}, false, "1...|....|...."},
        {"a delta cut short", {1, 1, 0, 2, 1}, false, "1...|....|...."},
        {"an odd byte at the end", {1, 1, 0}, false, "1...|....|...."},
        {"nothing", {}, false, "....|....|...."},
    };
    for (const Rle8Case& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr size_t kStride = 6;  // wider than the picture: the padding is never written
        std::vector<uint8_t> pixels(kStride * 3, 0xEE);
        EXPECT_EQ(base::DecodeRle8(c.data, 4, 3, kStride, pixels.data()), c.complete);
        EXPECT_EQ(Shown(pixels, kStride), c.rows);
        for (size_t at = 4; at < pixels.size(); at += kStride) {
            EXPECT_EQ(pixels[at], 0xEE) << "padding at " << at;
            EXPECT_EQ(pixels[at + 1], 0xEE) << "padding at " << at + 1;
        }
    }
}

TEST(Rle8, RefusesAPictureWithoutPixelsOrRowsNarrowerThanIt)
{
    std::vector<uint8_t> pixels(16, 0xEE);
    const std::vector<uint8_t> data{1, 1, 0, 1};
    EXPECT_FALSE(base::DecodeRle8(data, 0, 3, 4, pixels.data()));
    EXPECT_FALSE(base::DecodeRle8(data, 4, 0, 4, pixels.data()));
    EXPECT_FALSE(base::DecodeRle8(data, 4, 3, 3, pixels.data()));
    EXPECT_EQ(pixels, std::vector<uint8_t>(16, 0xEE));
}
