// CreateFontA with a negative height, which asks for the character height rather than the cell height.
#include "ui/win/Font.h"

namespace ui {

Font::Font(const FontSettings& settings)
    : font_(CreateFontA(-settings.characterHeight, 0, 0, 0, settings.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                        settings.face.c_str()))
{
}

}  // namespace ui
