// The program decodes its art itself: every picture at every scale, in 8 and in 32 bits, gives the
// colours Windows' own decoder (LoadImage) gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/Resources.h"
#include "ui/win/Art.h"

namespace {

// The bitmap's pixels as 0xRRGGBB, top row first; empty for no bitmap.
std::vector<uint32_t> Colours(HBITMAP bitmap)
{
    BITMAP size{};
    if (!bitmap || !GetObjectA(bitmap, sizeof size, &size)) return {};
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, size.bmWidth, -size.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint32_t> pixels(static_cast<size_t>(size.bmWidth) * static_cast<size_t>(size.bmHeight));
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(size.bmHeight), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != size.bmHeight) return {};
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

}  // namespace

TEST(Art, EveryPictureAtEveryScaleDecodesAsWindowsDecodesIt)
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    for (int picture = IDB_WORK; picture <= IDB_BANNER; ++picture) {
        for (int scale = 0; scale < ui::kArtScaleCount; ++scale) {
            const int resource = picture + scale * ui::kArtScaleStep;
            SCOPED_TRACE(resource);
            const ui::ScopedBitmap reference(
                static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(resource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
            const std::vector<uint32_t> expected = Colours(reference.Get());
            ASSERT_FALSE(expected.empty());
            EXPECT_TRUE(Colours(ui::LoadArt(instance, resource, 8).Get()) == expected) << "8 bits";
            EXPECT_TRUE(Colours(ui::LoadArt(instance, resource, 32).Get()) == expected) << "32 bits";
        }
    }
}
