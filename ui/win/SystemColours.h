// The colours the forms paint with, taken from the system's scheme at every paint, so that a form
// reads in any scheme and a change of scheme needs nothing but a repaint.
#pragma once

#include <windows.h>

#include <optional>

namespace ui {

struct Palette {
    COLORREF window = 0;      // COLOR_WINDOW: behind everything the forms draw
    COLORREF windowText = 0;  // COLOR_WINDOWTEXT: texts, the button's caption and frames
    COLORREF shadow = 0;      // COLOR_BTNSHADOW: the bevels' top and left edges
    COLORREF highlight = 0;   // COLOR_BTNHIGHLIGHT: their bottom and right edges
    // High contrast is on: a flat button always shows its frame, and every frame and the focus
    // rectangle are drawn in the scheme's own two colours.
    bool highContrast = false;
    // The focus rectangle inverts the pixels under its dots, as the system draws it, unless that
    // would vanish on the window's colour (a grey near the middle) or high contrast is on.
    bool invertFocus = true;
    // The width of the focus rectangle's left and right edges and the height of its top and bottom
    // ones: Ease of Access may make them thicker than a pixel, and DrawFocusRect follows it.
    SIZE focusBorder{1, 1};
};

// The WCAG contrast ratio of two colours' relative luminances, from 1 to 21.
double ContrastRatio(COLORREF a, COLORREF b);

// The source of the palette; the application holds one for all its forms.
class SystemColours {
public:
    // The scheme as the system has it now. The focus border is read only for a paint that draws
    // the focus rectangle (drawsFocus): under Wine it is two questions to the registry, at every
    // start otherwise. Without it, focusBorder stays a pixel.
    Palette Current(bool drawsFocus) const;
    bool HighContrast() const;

    // Wine reports high contrast off whatever its registry says: tests set it here; nullopt asks
    // the system again.
    void OverrideHighContrast(std::optional<bool> on) { highContrast_ = on; }

private:
    std::optional<bool> highContrast_;
};

// The messages after which the scheme's colours or high contrast may differ: the forms repaint.
bool ChangesColours(UINT message, WPARAM wParam);

// The focus rectangle's dotted outline, its edges as thick as palette.focusBorder, its first dot on
// the top-left corner.
void DrawFocusOutline(HDC dc, const RECT& area, const Palette& palette);

}  // namespace ui
