// base::DecodeRle8 on any data and picture size, against a decoder written pixel by pixel: the
// same pixels and the same answer, and nothing written outside the rows' pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/Rle8.h"
#include "fuzz/FuzzSupport.h"

namespace {

constexpr uint8_t kUntouched = 0xEE;

// BI_RLE8 the obvious way: one pixel at a time, each checked against the picture's bounds.
bool ReferenceDecode(std::span<const uint8_t> data, int width, int height, size_t stride, uint8_t* pixels)
{
    int x = 0, y = 0;
    auto put = [&](uint8_t index) {
        if (x < width && y < height) pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x)] = index;
        if (x < width) ++x;
    };
    size_t at = 0;
    while (at + 2 <= data.size()) {
        const uint8_t first = data[at], second = data[at + 1];
        at += 2;
        if (first > 0) {
            for (int n = 0; n < first; ++n) put(second);
        } else if (second == 0) {
            x = 0;
            if (y < height) ++y;
        } else if (second == 1) {
            return true;
        } else if (second == 2) {
            if (at + 2 > data.size()) return false;
            x = std::min(x + data[at], width);
            y = std::min(y + data[at + 1], height);
            at += 2;
        } else {
            if (at + second > data.size()) return false;
            for (int n = 0; n < second; ++n) put(data[at + static_cast<size_t>(n)]);
            at = std::min(at + second + (second & 1), data.size());
        }
    }
    return false;
}

}  // namespace

// The first three bytes choose the width (1 to 64), the height (1 to 64) and the row padding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) return 0;
    const int width = data[0] % 64 + 1, height = data[1] % 64 + 1;
    const size_t stride = static_cast<size_t>(width) + data[2] % 4;
    const std::span<const uint8_t> encoded(data + 3, size - 3);

    std::vector<uint8_t> got(stride * static_cast<size_t>(height), kUntouched);
    std::vector<uint8_t> expected = got;
    const bool gotComplete = base::DecodeRle8(encoded, width, height, stride, got.data());
    const bool expectedComplete = ReferenceDecode(encoded, width, height, stride, expected.data());
    const std::string picture = std::to_string(width) + "x" + std::to_string(height) + ", stride " + std::to_string(stride);
    FUZZ_CHECK(gotComplete == expectedComplete, picture + ": complete " + std::to_string(gotComplete));
    FUZZ_CHECK(got == expected, picture + ": the pixels differ from the pixel-by-pixel decode");
    for (size_t at = 0; at < got.size(); ++at)
        FUZZ_CHECK(at % stride < static_cast<size_t>(width) || got[at] == kUntouched, picture + ": padding written");
    return 0;
}
