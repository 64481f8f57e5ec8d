// Decoding the program's art from its resources into DIB sections; the 32-bit colour sections; the
// icon's frame for a size.
#include "ui/win/Art.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "base/Rle8.h"

namespace ui {

namespace {

constexpr LONG kLargestArt = 4096;  // sides in pixels; the 2x banner is 1154 wide

// Without LR_CREATEDIBSECTION, LoadImage gives a bitmap in the screen's format, decoding the RLE8 art.
ScopedBitmap LoadInScreenFormat(HINSTANCE instance, int resource)
{
    return ScopedBitmap(static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(resource), IMAGE_BITMAP, 0, 0, 0)));
}

// The palette indices of an 8-bit resource bitmap, stored plain or as RLE8, into rows of stride bytes.
bool ReadIndices(const BITMAPINFOHEADER& header, std::span<const uint8_t> bits, size_t stride, uint8_t* indices)
{
    const auto height = static_cast<size_t>(header.biHeight);
    if (header.biCompression == BI_RLE8) return base::DecodeRle8(bits, header.biWidth, header.biHeight, stride, indices);
    if (bits.size() < stride * height) return false;
    std::copy_n(bits.data(), stride * height, indices);
    return true;
}

// An icon group as the resource holds it (the header, then one entry per frame, packed to WORDs).
#pragma pack(push, 2)
struct IconGroupHeader {
    WORD reserved;
    WORD type;  // 1: icons
    WORD count;
};
struct IconGroupEntry {
    BYTE width;  // 0: 256
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;  // the frame's RT_ICON resource
};
#pragma pack(pop)
static_assert(sizeof(IconGroupHeader) == 6 && sizeof(IconGroupEntry) == 14);
constexpr DWORD kIconFormatVersion = 0x00030000;  // what CreateIconFromResourceEx expects of every icon since Windows 3

// A resource's bytes, as the executable holds them; empty when it has none of that id and type.
std::span<const uint8_t> ResourceBytes(HINSTANCE instance, int resource, LPCSTR type)
{
    const HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA(resource), type);
    const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    if (!bytes) return {};
    return {bytes, SizeofResource(instance, found)};
}

// The id of the group's frame of side x side pixels with the most colours; 0 when it has none.
WORD ExactIconFrame(std::span<const uint8_t> group, int side)
{
    IconGroupHeader header{};
    if (group.size() < sizeof header) return 0;
    std::memcpy(&header, group.data(), sizeof header);
    if (header.type != 1 || group.size() < sizeof header + size_t{header.count} * sizeof(IconGroupEntry)) return 0;
    WORD best = 0, bestBitCount = 0;
    for (size_t n = 0; n < header.count; ++n) {
        IconGroupEntry entry{};
        std::memcpy(&entry, group.data() + sizeof header + n * sizeof entry, sizeof entry);
        const int width = entry.width ? entry.width : 256, height = entry.height ? entry.height : 256;
        if (width == side && height == side && entry.bitCount >= bestBitCount) {
            best = entry.id;
            bestBitCount = entry.bitCount;
        }
    }
    return best;
}

}  // namespace

ScopedIcon LoadIconAt(HINSTANCE instance, int group, int side)
{
    if (const WORD frame = ExactIconFrame(ResourceBytes(instance, group, RT_GROUP_ICON), side)) {
        const std::span<const uint8_t> resource = ResourceBytes(instance, frame, RT_ICON);
        // A copy: the function takes the frame's bytes as writable, and a resource's are not.
        std::vector<BYTE> bits(resource.begin(), resource.end());
        if (!bits.empty()) {
            ScopedIcon icon(CreateIconFromResourceEx(bits.data(), static_cast<DWORD>(bits.size()), TRUE, kIconFormatVersion, side,
                                                     side, LR_DEFAULTCOLOR));
            if (icon.Get()) return icon;
        }
    }
    return ScopedIcon(static_cast<HICON>(LoadImageA(instance, MAKEINTRESOURCEA(group), IMAGE_ICON, side, side, LR_DEFAULTCOLOR)));
}

ScopedBitmap ColourSection(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* pixels = nullptr;
    return ScopedBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
}

// The pixels are decoded here rather than by SetDIBits, which under Wine takes over a millisecond for
// the banner alone.
ScopedBitmap LoadArt(HINSTANCE instance, int resource, WORD bitCount)
{
    const std::span<const uint8_t> stored = ResourceBytes(instance, resource, RT_BITMAP);
    if (stored.empty()) return ScopedBitmap{};
    const uint8_t* packed = stored.data();
    const size_t size = stored.size();
    BITMAPINFOHEADER header{};
    if (size >= sizeof header) std::memcpy(&header, packed, sizeof header);
    const bool eightBit = header.biSize == sizeof header && header.biBitCount == 8 && header.biWidth > 0 &&
                          header.biWidth <= kLargestArt && header.biHeight > 0 && header.biHeight <= kLargestArt &&
                          header.biClrUsed <= 256 && (header.biCompression == BI_RGB || header.biCompression == BI_RLE8);
    const DWORD colors = header.biClrUsed ? header.biClrUsed : 256;
    const size_t bitsOffset = sizeof header + colors * sizeof(RGBQUAD);
    if (!eightBit || size < bitsOffset) return LoadInScreenFormat(instance, resource);
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } section{};
    std::memcpy(section.colors, packed + sizeof header, colors * sizeof(RGBQUAD));
    section.header = header;
    section.header.biBitCount = bitCount;
    section.header.biCompression = BI_RGB;
    section.header.biSizeImage = 0;
    if (bitCount != 8) section.header.biClrUsed = section.header.biClrImportant = 0;
    void* pixels = nullptr;
    ScopedBitmap bitmap(
        CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&section), DIB_RGB_COLORS, &pixels, nullptr, 0));
    if (!bitmap.Get()) return ScopedBitmap{};
    const std::span<const uint8_t> bits(packed + bitsOffset, size - bitsOffset);
    const size_t width = static_cast<size_t>(header.biWidth), height = static_cast<size_t>(header.biHeight);
    const size_t stride = (width + 3) & ~size_t{3};  // an 8-bit DIB's rows are whole DWORDs
    if (bitCount == 8)
        return ReadIndices(header, bits, stride, static_cast<uint8_t*>(pixels)) ? std::move(bitmap) : ScopedBitmap{};
    std::vector<uint8_t> indices(stride * height);
    if (!ReadIndices(header, bits, stride, indices.data())) return ScopedBitmap{};
    auto* colours = static_cast<RGBQUAD*>(pixels);  // 32-bit rows need no padding
    for (size_t y = 0; y < height; ++y)
        for (size_t x = 0; x < width; ++x) colours[y * width + x] = section.colors[indices[y * stride + x]];
    return bitmap;
}

}  // namespace ui
