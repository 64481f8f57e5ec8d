// Laying out, painting and measuring the self-painted controls.
#include "ui/win/Controls.h"

#include <algorithm>
#include <utility>

#include "ui/win/Art.h"
#include "ui/win/ArtScales.h"

namespace ui {

namespace {

void Fill(HDC dc, const RECT& area, COLORREF color)
{
    SetBkColor(dc, color);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

// A frame of the given width just inside area.
void Frame(HDC dc, const RECT& r, int w, COLORREF color)
{
    Fill(dc, {r.left, r.top, r.right, r.top + w}, color);
    Fill(dc, {r.left, r.bottom - w, r.right, r.bottom}, color);
    Fill(dc, {r.left, r.top + w, r.left + w, r.bottom - w}, color);
    Fill(dc, {r.right - w, r.top + w, r.right, r.bottom - w}, color);
}

FontSettings Scaled(FontSettings font, const Scale& scale)
{
    font.characterHeight = scale(font.characterHeight);
    return font;
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP info{};
    if (!bitmap || !GetObjectA(bitmap, sizeof info, &info)) return {};
    return {info.bmWidth, info.bmHeight};
}

// The art scale to load for a dpi: the smallest that is not smaller than the screen needs, so a
// dpi between two scales is drawn by scaling down, which stays sharp; past 2x the 2x art grows.
int ArtScaleIndexFor(int dpi)
{
    for (int index = 0; index < kArtScaleCount; ++index)
        if (kArtScaleDpi[index] >= dpi) return index;
    return kArtScaleCount - 1;
}

// A copy of source at size, with the given StretchBlt mode (HALFTONE filters, COLORONCOLOR keeps
// each pixel's exact colour).
ScopedBitmap Stretched(HBITMAP source, SIZE sourceSize, SIZE size, int mode)
{
    ScopedBitmap result = ColourSection(size.cx, size.cy);
    ScopedMemoryDc from(nullptr), to(nullptr);
    ScopedSelect selectFrom(from.Get(), source);
    ScopedSelect selectTo(to.Get(), result.Get());
    SetStretchBltMode(to.Get(), mode);
    SetBrushOrgEx(to.Get(), 0, 0, nullptr);
    StretchBlt(to.Get(), 0, 0, size.cx, size.cy, from.Get(), 0, 0, sourceSize.cx, sourceSize.cy, SRCCOPY);
    return result;
}

}  // namespace

void Bevel::Layout(HINSTANCE, const Scale& scale)
{
    bounds_ = scale(design_);
    lineWidth_ = std::max(1, scale(1));
}

void Bevel::Paint(HDC dc, const Palette& palette) const
{
    const RECT& r = bounds_;
    const int w = lineWidth_;
    const COLORREF shadow = palette.shadow;
    const COLORREF highlight = palette.highlight;
    Fill(dc, {r.left, r.top, r.right - w, r.top + w}, shadow);           // top
    Fill(dc, {r.left, r.top, r.left + w, r.bottom - w}, shadow);         // left
    Fill(dc, {r.right - w, r.top, r.right, r.bottom}, highlight);        // right
    Fill(dc, {r.left, r.bottom - w, r.right - w, r.bottom}, highlight);  // bottom
}

Picture::Picture(const Settings& settings)
    : design_(settings.bounds),
      bitmapResource_(settings.bitmapResource),
      transparent_(settings.transparent),
      name_(settings.name),
      onClick_(settings.onClick)
{
}

// Loads the art made for the nearest scale and brings it to the exact device size. A picture with a
// key colour is kept in 32 bits, where the mask's raster operations act on colours rather than on
// palette indices.
void Picture::Layout(HINSTANCE instance, const Scale& scale)
{
    bounds_ = scale(design_);
    if (loadedDpi_ == scale.dpi) return;
    loadedDpi_ = scale.dpi;
    const int index = ArtScaleIndexFor(scale.dpi);
    const int resource = bitmapResource_ + index * kArtScaleStep;
    ScopedBitmap art = LoadArt(instance, resource, transparent_ ? 32 : 8);
    const SIZE artSize = SizeOf(art.Get());
    const SIZE size{MulDiv(artSize.cx, scale.dpi, kArtScaleDpi[index]), MulDiv(artSize.cy, scale.dpi, kArtScaleDpi[index])};
    bitmapSize_ = size;
    mask_.Reset();
    if (!art.Get()) {
        bitmap_.Reset();
        return;
    }
    COLORREF key = CLR_INVALID;
    if (transparent_) {
        ScopedMemoryDc dc(nullptr);
        ScopedSelect select(dc.Get(), art.Get());
        key = GetPixel(dc.Get(), 0, artSize.cy - 1);
    }
    if (size.cx == artSize.cx && size.cy == artSize.cy) {
        bitmap_ = std::move(art);
        if (transparent_) PrepareTransparency(bitmap_.Get(), key);
        return;
    }
    bitmap_ = Stretched(art.Get(), artSize, size, HALFTONE);
    // The mask comes from exact colours: a filtered edge never matches the key.
    if (transparent_) PrepareTransparency(Stretched(art.Get(), artSize, size, COLORONCOLOR).Get(), key);
}

// The key colour is keyed out with a mask and two raster operations, so the program needs no
// DLL beyond the system's core ones for it. keySource: the picture at bitmap_'s size in exact colours.
void Picture::PrepareTransparency(HBITMAP keySource, COLORREF key)
{
    const int width = bitmapSize_.cx, height = bitmapSize_.cy;
    {
        ScopedMemoryDc source(nullptr);
        ScopedSelect selectSource(source.Get(), keySource);
        mask_.Reset(CreateBitmap(width, height, 1, 1, nullptr));
        ScopedMemoryDc mask(nullptr);
        ScopedSelect selectMask(mask.Get(), mask_.Get());
        SetBkColor(source.Get(), key);  // colour to monochrome: the background colour becomes 1
        BitBlt(mask.Get(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
    }
    ScopedMemoryDc target(nullptr);
    ScopedSelect selectTarget(target.Get(), bitmap_.Get());
    ScopedMemoryDc mask(nullptr);
    ScopedSelect selectMask(mask.Get(), mask_.Get());
    SetTextColor(target.Get(), RGB(255, 255, 255));  // monochrome to colour: 0 gives white, 1 black
    SetBkColor(target.Get(), RGB(0, 0, 0));
    BitBlt(target.Get(), 0, 0, width, height, mask.Get(), 0, 0, SRCAND);
}

// A picture keeps its own colours in every scheme, as the system's own programs keep theirs.
void Picture::Paint(HDC dc, const Palette&) const
{
    if (!bitmap_.Get()) return;
    ScopedMemoryDc source(dc);
    ScopedSelect select(source.Get(), bitmap_.Get());
    const int width = std::min<int>(bitmapSize_.cx, bounds_.right - bounds_.left);
    const int height = std::min<int>(bitmapSize_.cy, bounds_.bottom - bounds_.top);
    if (!transparent_) {
        BitBlt(dc, bounds_.left, bounds_.top, width, height, source.Get(), 0, 0, SRCCOPY);
        return;
    }
    ScopedMemoryDc mask(dc);
    ScopedSelect selectMask(mask.Get(), mask_.Get());
    const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
    const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
    BitBlt(dc, bounds_.left, bounds_.top, width, height, mask.Get(), 0, 0, SRCAND);      // black where it paints
    BitBlt(dc, bounds_.left, bounds_.top, width, height, source.Get(), 0, 0, SRCPAINT);  // then the picture
    SetTextColor(dc, text);
    SetBkColor(dc, background);
}

Label::Label(const Settings& settings)
    : designOrigin_(settings.origin),
      text_(settings.text),
      fontSettings_(settings.font),
      color_(settings.color),
      transparent_(settings.transparent),
      onClick_(settings.onClick)
{
}

void Label::Layout(HINSTANCE, const Scale& scale)
{
    origin_ = scale(designOrigin_);
    font_ = std::make_unique<Font>(Scaled(fontSettings_, scale));
    Measure();
}

void Label::Measure()
{
    if (!font_) return;
    ScopedMemoryDc dc(nullptr);
    ScopedSelect select(dc.Get(), font_->Get());
    SIZE extent{};
    GetTextExtentPoint32A(dc.Get(), text_.c_str(), static_cast<int>(text_.size()), &extent);
    if (extent.cy == 0) {  // an empty text keeps the font's line height
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc.Get(), &metrics);
        extent.cy = metrics.tmHeight;
    }
    bounds_ = {origin_.x, origin_.y, origin_.x + extent.cx, origin_.y + extent.cy};
}

RECT Label::SetText(const platform::AnsiText& text)
{
    const RECT before = bounds_;
    text_ = text;
    Measure();
    RECT changed;
    UnionRect(&changed, &before, &bounds_);
    return changed;
}

void Label::Paint(HDC dc, const Palette& palette) const
{
    ScopedSelect select(dc, font_->Get());
    SetTextColor(dc, color_ == CLR_INVALID ? palette.windowText : color_);
    SetBkColor(dc, palette.window);
    SetBkMode(dc, transparent_ ? TRANSPARENT : OPAQUE);
    ExtTextOutA(dc, origin_.x, origin_.y, transparent_ ? 0 : ETO_OPAQUE, &bounds_, text_.c_str(), static_cast<UINT>(text_.size()),
                nullptr);
}

FlatButton::FlatButton(const Settings& settings)
    : design_(settings.bounds), caption_(settings.caption), fontSettings_(settings.font), onClick_(settings.onClick)
{
}

void FlatButton::Layout(HINSTANCE, const Scale& scale)
{
    bounds_ = scale(design_);
    lineWidth_ = std::max(1, scale(1));
    font_ = std::make_unique<Font>(Scaled(fontSettings_, scale));
}

bool FlatButton::FollowPointer(PointerState pointer)
{
    if (pointer == pointer_) return false;
    pointer_ = pointer;
    return true;
}

// Raised under the pointer and sunken while pressed there, in the system's 3-D colours. In high
// contrast it is always framed in the text colour, as the system's own buttons are, so it can be
// found without the mouse; the frame doubles under the pointer, and pressed it shows the scheme's
// two colours swapped.
void FlatButton::Paint(HDC dc, const Palette& palette) const
{
    const bool down = pointer_.pressed && pointer_.hot;
    const bool swapped = palette.highContrast && down;
    Fill(dc, bounds_, swapped ? palette.windowText : palette.window);
    RECT edge = bounds_;
    if (palette.highContrast)
        Frame(dc, bounds_, pointer_.hot ? 2 * lineWidth_ : lineWidth_, palette.windowText);
    else if (down)
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    else if (pointer_.hot)
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    ScopedSelect select(dc, font_->Get());
    SetTextColor(dc, swapped ? palette.window : palette.windowText);
    SetBkMode(dc, TRANSPARENT);
    RECT text = bounds_;
    if (down) OffsetRect(&text, 1, 1);
    DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace ui
