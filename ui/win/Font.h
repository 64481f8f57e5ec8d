// A font made from named settings; the object owns its HFONT.
#pragma once

#include <windows.h>

#include <string>

#include "ui/win/ScopedGdi.h"

namespace ui {

struct FontSettings {
    std::string face = "MS Sans Serif";
    int characterHeight = 11;  // pixels, without the internal leading (8 pt at 96 dpi)
    bool bold = false;
};

class Font {
public:
    explicit Font(const FontSettings& settings);
    HFONT Get() const { return font_.Get(); }

private:
    ScopedFont font_;
};

}  // namespace ui
