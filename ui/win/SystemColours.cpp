// The palette read from the system, and the focus rectangle drawn in it.
#include "ui/win/SystemColours.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Non-text parts need 3:1 to be seen (WCAG 1.4.11).
constexpr double kVisibleContrast = 3.0;

double Linear(BYTE channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(COLORREF colour)
{
    return 0.2126 * Linear(GetRValue(colour)) + 0.7152 * Linear(GetGValue(colour)) + 0.0722 * Linear(GetBValue(colour));
}

COLORREF Inverse(COLORREF colour) { return RGB(255 - GetRValue(colour), 255 - GetGValue(colour), 255 - GetBValue(colour)); }

// One of the focus border's sizes; a pixel when the system has none to give.
LONG FocusBorder(UINT action)
{
    UINT pixels = 0;
    if (!SystemParametersInfoA(action, 0, &pixels, 0) || pixels == 0) return 1;
    return static_cast<LONG>(pixels);
}

}  // namespace

double ContrastRatio(COLORREF a, COLORREF b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool SystemColours::HighContrast() const
{
    if (highContrast_) return *highContrast_;
    HIGHCONTRASTA setting{sizeof setting, 0, nullptr};
    if (!SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0)) return false;
    return (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

Palette SystemColours::Current(bool drawsFocus) const
{
    Palette palette;
    palette.window = GetSysColor(COLOR_WINDOW);
    palette.windowText = GetSysColor(COLOR_WINDOWTEXT);
    palette.shadow = GetSysColor(COLOR_BTNSHADOW);
    palette.highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    palette.highContrast = HighContrast();
    palette.invertFocus = !palette.highContrast && ContrastRatio(palette.window, Inverse(palette.window)) >= kVisibleContrast;
    if (drawsFocus) palette.focusBorder = {FocusBorder(SPI_GETFOCUSBORDERWIDTH), FocusBorder(SPI_GETFOCUSBORDERHEIGHT)};
    return palette;
}

bool ChangesColours(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED: return true;
    case WM_SETTINGCHANGE: return wParam == SPI_SETHIGHCONTRAST;
    default: return false;
    }
}

// Inverted dots are the system's own focus rectangle. Otherwise the dots are the text colour and
// the gaps between them the window colour, which differ in any readable scheme, so the line shows
// over any picture as well.
void DrawFocusOutline(HDC dc, const RECT& area, const Palette& palette)
{
    if (IsRectEmpty(&area)) return;
    if (palette.invertFocus) {
        // DrawFocusRect's pattern takes these colours: white dots invert, black gaps leave the pixel.
        const COLORREF text = SetTextColor(dc, RGB(0, 0, 0));
        const COLORREF background = SetBkColor(dc, RGB(255, 255, 255));
        DrawFocusRect(dc, &area);
        SetTextColor(dc, text);
        SetBkColor(dc, background);
        return;
    }
    const auto dots = [&](const RECT& band) {
        for (LONG y = band.top; y < band.bottom; ++y)
            for (LONG x = band.left; x < band.right; ++x)
                SetPixelV(dc, x, y, ((x - area.left) + (y - area.top)) % 2 == 0 ? palette.windowText : palette.window);
    };
    // Edges thicker than half the rectangle meet in the middle.
    const LONG width = std::min(palette.focusBorder.cx, (area.right - area.left + 1) / 2);
    const LONG height = std::min(palette.focusBorder.cy, (area.bottom - area.top + 1) / 2);
    dots({area.left, area.top, area.right, area.top + height});
    dots({area.left, area.bottom - height, area.right, area.bottom});
    dots({area.left, area.top + height, area.left + width, area.bottom - height});
    dots({area.right - width, area.top + height, area.right, area.bottom - height});
}

}  // namespace ui
