// Layout units to device pixels: a form is laid out in pixels at 96 dpi and drawn at its window's dpi.
#pragma once

#include <windows.h>

namespace ui {

constexpr int kDesignDpi = 96;

struct Scale {
    int dpi = kDesignDpi;

    // MulDiv rounds to the nearest pixel, so neighbouring areas that share an edge still share it.
    int operator()(int designPixels) const { return MulDiv(designPixels, dpi, kDesignDpi); }
    POINT operator()(POINT design) const { return {(*this)(design.x), (*this)(design.y)}; }
    RECT operator()(const RECT& design) const
    {
        return {(*this)(design.left), (*this)(design.top), (*this)(design.right), (*this)(design.bottom)};
    }
};

}  // namespace ui
