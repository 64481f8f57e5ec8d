// A font made from named settings; the object owns its HFONT.
#pragma once

#include <windows.h>

#include "platform/TextEncoding.h"
#include "ui/win/ScopedWin.h"

namespace ui {

struct FontSettings {
    platform::AnsiText face = "MS Sans Serif";
    int characterHeight = 11;  // pixels, without the internal leading (8 pt at 96 dpi)
    bool bold = false;
};

class Font {
public:
    explicit Font(const FontSettings& settings);
    // When the font could not be made (out of GDI objects), the system's GUI font stands in, so the
    // text still shows.
    HFONT Get() const { return font_.Get() ? font_.Get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

private:
    ScopedFont font_;
};

}  // namespace ui
