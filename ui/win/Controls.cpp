// Painting and measuring of the self-painted controls.
#include "ui/win/Controls.h"

namespace ui {

namespace {

COLORREF TextColor(COLORREF color) { return color == CLR_INVALID ? GetSysColor(COLOR_WINDOWTEXT) : color; }

void FillWhite(HDC dc, const RECT& area)
{
    SetBkColor(dc, RGB(255, 255, 255));
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

void DrawLine(HDC dc, COLORREF color, int x1, int y1, int x2, int y2)
{
    ScopedPen pen(CreatePen(PS_SOLID, 1, color));
    ScopedSelect select(dc, pen.Get());
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

}  // namespace

void Bevel::Paint(HDC dc) const
{
    const RECT& r = bounds_;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    DrawLine(dc, shadow, r.left, r.bottom - 1, r.left, r.top);
    DrawLine(dc, shadow, r.left, r.top, r.right - 1, r.top);
    DrawLine(dc, highlight, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    DrawLine(dc, highlight, r.right - 1, r.bottom - 1, r.left - 1, r.bottom - 1);
}

Picture::Picture(HINSTANCE instance, const PictureSettings& settings)
    : bounds_(settings.bounds),
      bitmap_(static_cast<HBITMAP>(
          LoadImageA(instance, MAKEINTRESOURCEA(settings.bitmapResource), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))),
      transparent_(settings.transparent),
      onClick_(settings.onClick)
{
    BITMAP info{};
    if (bitmap_.Get() && GetObjectA(bitmap_.Get(), sizeof info, &info)) bitmapSize_ = {info.bmWidth, info.bmHeight};
    if (transparent_ && bitmap_.Get()) PrepareTransparency();
}

// The key colour is keyed out with a mask and two raster operations, so the program needs no
// DLL beyond the system's core ones for it.
void Picture::PrepareTransparency()
{
    const int width = bitmapSize_.cx, height = bitmapSize_.cy;
    ScopedBitmap cutOut;
    {
        ScopedWindowDc screen(nullptr);
        ScopedMemoryDc picture(screen.Get());
        ScopedSelect selectPicture(picture.Get(), bitmap_.Get());
        const COLORREF key = GetPixel(picture.Get(), 0, height - 1);

        mask_.Reset(CreateBitmap(width, height, 1, 1, nullptr));
        ScopedMemoryDc mask(screen.Get());
        ScopedSelect selectMask(mask.Get(), mask_.Get());
        SetBkColor(picture.Get(), key);  // colour to monochrome: the background colour becomes 1
        BitBlt(mask.Get(), 0, 0, width, height, picture.Get(), 0, 0, SRCCOPY);

        cutOut.Reset(CreateCompatibleBitmap(screen.Get(), width, height));
        ScopedMemoryDc target(screen.Get());
        ScopedSelect selectTarget(target.Get(), cutOut.Get());
        BitBlt(target.Get(), 0, 0, width, height, picture.Get(), 0, 0, SRCCOPY);
        SetTextColor(target.Get(), RGB(255, 255, 255));  // monochrome to colour: 0 gives white, 1 black
        SetBkColor(target.Get(), RGB(0, 0, 0));
        BitBlt(target.Get(), 0, 0, width, height, mask.Get(), 0, 0, SRCAND);
    }  // every bitmap is out of its DC here, so the original can be freed
    bitmap_ = std::move(cutOut);
}

void Picture::Paint(HDC dc) const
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
    BitBlt(dc, bounds_.left, bounds_.top, width, height, mask.Get(), 0, 0, SRCAND);     // black where it paints
    BitBlt(dc, bounds_.left, bounds_.top, width, height, source.Get(), 0, 0, SRCPAINT);  // then the picture
    SetTextColor(dc, text);
    SetBkColor(dc, background);
}

Label::Label(const LabelSettings& settings)
    : origin_(settings.origin),
      text_(settings.text),
      font_(settings.font),
      color_(settings.color),
      transparent_(settings.transparent),
      onClick_(settings.onClick)
{
    Measure();
}

void Label::Measure()
{
    ScopedMemoryDc dc(nullptr);
    ScopedSelect select(dc.Get(), font_.Get());
    SIZE extent{};
    GetTextExtentPoint32A(dc.Get(), text_.c_str(), static_cast<int>(text_.size()), &extent);
    if (extent.cy == 0) {  // an empty text keeps the font's line height
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc.Get(), &metrics);
        extent.cy = metrics.tmHeight;
    }
    bounds_ = {origin_.x, origin_.y, origin_.x + extent.cx, origin_.y + extent.cy};
}

RECT Label::SetText(const std::string& text)
{
    const RECT before = bounds_;
    text_ = text;
    Measure();
    RECT changed;
    UnionRect(&changed, &before, &bounds_);
    return changed;
}

void Label::Paint(HDC dc) const
{
    ScopedSelect select(dc, font_.Get());
    SetTextColor(dc, TextColor(color_));
    SetBkColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, transparent_ ? TRANSPARENT : OPAQUE);
    ExtTextOutA(dc, origin_.x, origin_.y, transparent_ ? 0 : ETO_OPAQUE, &bounds_, text_.c_str(),
                static_cast<UINT>(text_.size()), nullptr);
}

FlatButton::FlatButton(const FlatButtonSettings& settings)
    : bounds_(settings.bounds), caption_(settings.caption), font_(settings.font), onClick_(settings.onClick)
{
}

void FlatButton::Paint(HDC dc) const
{
    FillWhite(dc, bounds_);
    RECT edge = bounds_;
    if (pressed_ && hot_)
        DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
    else if (hot_)
        DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
    ScopedSelect select(dc, font_.Get());
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkMode(dc, TRANSPARENT);
    RECT text = bounds_;
    if (pressed_ && hot_) OffsetRect(&text, 1, 1);
    DrawTextA(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace ui
