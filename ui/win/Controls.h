// The controls a form paints itself: bevel frames, pictures, labels and flat buttons. None of them
// is a window of its own; the form paints them in the order they were added and gives the mouse to
// the last one added under the pointer.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/win/Font.h"
#include "ui/win/ScopedGdi.h"

namespace ui {

using ClickHandler = std::function<void()>;

// A one-pixel outline: top and left edges in the button-shadow colour, bottom and right in the highlight.
struct BevelSettings {
    RECT bounds;
};

struct PictureSettings {
    RECT bounds;
    int bitmapResource;        // drawn unscaled at the top-left corner of bounds
    bool transparent = false;  // leaves every pixel of the bottom-left pixel's colour unpainted
    ClickHandler onClick;
};

struct LabelSettings {
    POINT origin;  // left and top; the label grows to the right with its text
    std::string text;
    FontSettings font;
    COLORREF color = CLR_INVALID;  // CLR_INVALID: the system's window-text colour
    bool transparent = false;      // false: paints the window's white behind its text
    ClickHandler onClick;
};

struct FlatButtonSettings {
    RECT bounds;
    std::string caption;
    FontSettings font;
    ClickHandler onClick;
};

class Bevel {
public:
    explicit Bevel(const BevelSettings& settings) : bounds_(settings.bounds) {}
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc) const;

private:
    RECT bounds_;
};

class Picture {
public:
    Picture(HINSTANCE instance, const PictureSettings& settings);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc) const;
    const ClickHandler& OnClick() const { return onClick_; }

private:
    void PrepareTransparency();

    RECT bounds_;
    ScopedBitmap bitmap_;  // opaque: the picture; transparent: the picture with its key colour made black
    ScopedBitmap mask_;    // transparent only: 1 where the key colour is, 0 where the picture paints
    SIZE bitmapSize_{};
    bool transparent_;
    ClickHandler onClick_;
};

class Label {
public:
    explicit Label(const LabelSettings& settings);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc) const;
    const ClickHandler& OnClick() const { return onClick_; }

    const std::string& Text() const { return text_; }
    // Re-measures the text; returns the area to repaint (old and new bounds).
    RECT SetText(const std::string& text);

private:
    void Measure();

    POINT origin_;
    RECT bounds_{};
    std::string text_;
    Font font_;
    COLORREF color_;
    bool transparent_;
    ClickHandler onClick_;
};

class FlatButton {
public:
    explicit FlatButton(const FlatButtonSettings& settings);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc) const;
    const ClickHandler& OnClick() const { return onClick_; }

    void SetHot(bool hot) { hot_ = hot; }
    void SetPressed(bool pressed) { pressed_ = pressed; }

private:
    RECT bounds_;
    std::string caption_;
    Font font_;
    bool hot_ = false;
    bool pressed_ = false;
    ClickHandler onClick_;
};

}  // namespace ui
