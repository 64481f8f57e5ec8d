// The controls a form paints itself: bevel frames, pictures, labels and flat buttons. None of them
// is a window of its own; the form paints them in the order they were added and gives the mouse to
// the last one added under the pointer. Settings are in layout units (pixels at 96 dpi); Layout
// turns them into device pixels at the form's dpi, so a control is laid out again when the dpi changes.
// Paint takes the colours of the system's scheme as they are at that paint.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/win/Font.h"
#include "ui/win/Scale.h"
#include "ui/win/ScopedWin.h"
#include "ui/win/SystemColours.h"

namespace ui {

using ClickHandler = std::function<void()>;

// What a control is to a screen reader and to the keyboard: a push button takes the focus and acts
// on Space and Enter; a text is read.
enum class Role { None, Text, PushButton };

// A one-pixel outline: top and left edges in the button-shadow colour, bottom and right in the highlight.
struct BevelSettings {
    RECT bounds{};
};

struct PictureSettings {
    RECT bounds{};
    int bitmapResource = 0;      // the 1x art; drawn at the top-left corner of bounds, at the form's scale
    bool transparent = false;  // leaves every pixel of the bottom-left pixel's colour unpainted
    std::string name{};        // with onClick: a push button of this name for the keyboard and screen readers
    ClickHandler onClick{};
};

struct LabelSettings {
    POINT origin{};  // left and top; the label grows to the right with its text
    std::string text{};
    FontSettings font{};
    COLORREF color = CLR_INVALID;  // CLR_INVALID: the system's window-text colour
    bool transparent = false;      // false: paints the window's colour behind its text
    ClickHandler onClick{};
};

// Flat: no frame until the pointer is over it, except in high contrast, where it is always framed.
struct FlatButtonSettings {
    RECT bounds{};
    std::string caption{};
    FontSettings font{};
    ClickHandler onClick{};
};

class Bevel {
public:
    explicit Bevel(const BevelSettings& settings) : design_(settings.bounds) {}
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    Role AccessibleRole() const { return Role::None; }
    std::string Name() const { return {}; }
    ClickHandler OnClick() const { return {}; }

private:
    RECT design_;
    RECT bounds_{};
    int lineWidth_ = 1;
};

class Picture {
public:
    explicit Picture(const PictureSettings& settings);
    void Layout(HINSTANCE instance, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    const ClickHandler& OnClick() const { return onClick_; }
    Role AccessibleRole() const { return onClick_ && !name_.empty() ? Role::PushButton : Role::None; }
    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

private:
    void PrepareTransparency(HBITMAP keySource, COLORREF key);

    RECT design_;
    RECT bounds_{};
    int bitmapResource_;
    ScopedBitmap bitmap_;  // at the device size; transparent: with its key colour made black
    ScopedBitmap mask_;    // transparent only: 1 where the key colour is, 0 where the picture paints
    SIZE bitmapSize_{};
    int loadedDpi_ = 0;
    bool transparent_;
    std::string name_;
    ClickHandler onClick_;
};

class Label {
public:
    explicit Label(const LabelSettings& settings);
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    const ClickHandler& OnClick() const { return onClick_; }
    Role AccessibleRole() const { return Role::Text; }
    const std::string& Name() const { return text_; }

    const std::string& Text() const { return text_; }
    // Re-measures the text; returns the area to repaint (old and new bounds).
    RECT SetText(const std::string& text);

private:
    void Measure();

    POINT designOrigin_;
    POINT origin_{};
    RECT bounds_{};
    std::string text_;
    FontSettings fontSettings_;
    std::unique_ptr<Font> font_;
    COLORREF color_;
    bool transparent_;
    ClickHandler onClick_;
};

class FlatButton {
public:
    explicit FlatButton(const FlatButtonSettings& settings);
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    const ClickHandler& OnClick() const { return onClick_; }
    Role AccessibleRole() const { return Role::PushButton; }
    const std::string& Name() const { return caption_; }

    void SetHot(bool hot) { hot_ = hot; }
    void SetPressed(bool pressed) { pressed_ = pressed; }

private:
    RECT design_;
    RECT bounds_{};
    std::string caption_;
    FontSettings fontSettings_;
    std::unique_ptr<Font> font_;
    int lineWidth_ = 1;
    bool hot_ = false;
    bool pressed_ = false;
    ClickHandler onClick_;
};

}  // namespace ui
