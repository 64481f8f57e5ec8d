// The program decodes its art itself: every picture at every scale, in 8 and in 32 bits, gives the
// colours Windows' own decoder (LoadImage) gives; the icon it makes at a size is the one LoadImage
// makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/Resources.h"
#include "ui/win/Art.h"

namespace {

// The bitmap's pixels as 0xAARRGGBB, top row first; empty for no bitmap.
std::vector<uint32_t> Pixels(HBITMAP bitmap)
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
    return pixels;
}

// The bitmap's pixels as 0xRRGGBB.
std::vector<uint32_t> Colours(HBITMAP bitmap)
{
    std::vector<uint32_t> pixels = Pixels(bitmap);
    for (uint32_t& pixel : pixels) pixel &= 0xFFFFFF;
    return pixels;
}

// An icon's colour pixels (with their alpha) and its mask, as GetIconInfo gives them.
struct IconBits {
    std::vector<uint32_t> colour, mask;
    bool operator==(const IconBits&) const = default;
};

IconBits BitsOf(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {};
    IconBits bits{Pixels(info.hbmColor), Pixels(info.hbmMask)};
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bits;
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

// Every size a window asks for at 96 to 192 dpi has a frame of its own; 28 and 96 have none, and
// come from the nearest frame, scaled, as LoadImage makes them.
TEST(Art, TheIconAtEachSizeIsTheOneWindowsMakes)
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    for (const int side : {16, 20, 24, 28, 32, 40, 48, 64, 96, 256}) {
        SCOPED_TRACE(side);
        const ui::ScopedIcon reference(
            static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(IDI_PROGRAM), IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
        const IconBits expected = BitsOf(reference.Get());
        ASSERT_EQ(expected.colour.size(), static_cast<size_t>(side) * static_cast<size_t>(side));
        const ui::ScopedIcon icon = ui::LoadIconAt(instance, IDI_PROGRAM, side);
        EXPECT_TRUE(BitsOf(icon.Get()) == expected);
    }
    EXPECT_EQ(ui::LoadIconAt(instance, IDB_WORK, 32).Get(), nullptr) << "no icon group";
}
