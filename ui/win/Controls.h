// The controls a form paints itself: bevel frames, pictures, labels and flat buttons. None of them
// is a window of its own; a ControlHost holds them, paints them in the order they were added and
// gives the mouse to the last one added under the pointer. Settings are in layout units (pixels at
// 96 dpi); Layout turns them into device pixels at the form's dpi, so a control is laid out again
// when the dpi changes. Paint takes the colours of the system's scheme as they are at that paint.
//
// The kinds share no base class; each has the same face (ControlKind), which the host calls through
// std::visit, and each is made from its own Settings. The kinds are listed once, in AnyControl.
#pragma once

#include <windows.h>

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/TextEncoding.h"
#include "ui/win/Font.h"
#include "ui/win/Scale.h"
#include "ui/win/ScopedWin.h"
#include "ui/win/SystemColours.h"

namespace ui {

using ClickHandler = std::function<void()>;

// What a control is to a screen reader and to the keyboard: a push button takes the focus and acts
// on Space and Enter; a text is read.
enum class Role { None, Text, PushButton };

// How the pointer stands to a control: hot while it is over it, pressed while a press that began on
// it lasts.
struct PointerState {
    bool hot = false;
    bool pressed = false;
    friend bool operator==(const PointerState&, const PointerState&) = default;
};

// clang-format 14 mistakes a requires expression's braces for a function's: these keep their layout.
// clang-format off
// The face of every kind: made from its Settings, it is laid out at a scale, covers its bounds and
// paints itself there in the scheme's colours. FollowPointer is told how the pointer stands to it
// and says whether its look changed (a repaint). A screen reader sees its role and name (Role::None:
// it is not read); OnClick is its handler, null where a click does nothing.
template <typename T>
concept ControlKind = std::constructible_from<T, const typename T::Settings&> &&
    requires(T& control, const T& laidOut, HINSTANCE instance, const Scale& scale, HDC dc, const Palette& palette,
             PointerState pointer) {
    control.Layout(instance, scale);
    { laidOut.Bounds() } -> std::same_as<const RECT&>;
    laidOut.Paint(dc, palette);
    { control.FollowPointer(pointer) } -> std::same_as<bool>;
    { laidOut.AccessibleRole() } -> std::same_as<Role>;
    { laidOut.Name() } -> std::same_as<const platform::AnsiText&>;
    { laidOut.OnClick() } -> std::same_as<const ClickHandler*>;
};
// clang-format on

// The name of a kind that is not read.
inline const platform::AnsiText kNoName{};

// A one-pixel outline: top and left edges in the button-shadow colour, bottom and right in the highlight.
class Bevel {
public:
    struct Settings {
        RECT bounds{};
    };

    explicit Bevel(const Settings& settings) : design_(settings.bounds) {}
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    bool FollowPointer(PointerState) { return false; }
    Role AccessibleRole() const { return Role::None; }
    const platform::AnsiText& Name() const { return kNoName; }
    const ClickHandler* OnClick() const { return nullptr; }

private:
    RECT design_;
    RECT bounds_{};
    int lineWidth_ = 1;
};

class Picture {
public:
    struct Settings {
        RECT bounds{};
        int bitmapResource = 0;     // the 1x art; drawn at the top-left corner of bounds, at the form's scale
        bool transparent = false;   // leaves every pixel of the bottom-left pixel's colour unpainted
        platform::AnsiText name{};  // with onClick: a push button of this name for the keyboard and screen readers
        ClickHandler onClick{};
    };

    explicit Picture(const Settings& settings);
    void Layout(HINSTANCE instance, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    bool FollowPointer(PointerState) { return false; }
    Role AccessibleRole() const { return onClick_ && !name_.empty() ? Role::PushButton : Role::None; }
    const platform::AnsiText& Name() const { return name_; }
    const ClickHandler* OnClick() const { return onClick_ ? &onClick_ : nullptr; }

private:
    friend class ControlHost;  // a new name goes through the host, which tells screen readers
    void SetName(const platform::AnsiText& name) { name_ = name; }
    void PrepareTransparency(HBITMAP keySource, COLORREF key);

    RECT design_;
    RECT bounds_{};
    int bitmapResource_;
    ScopedBitmap bitmap_;  // at the device size; transparent: with its key colour made black
    ScopedBitmap mask_;    // transparent only: 1 where the key colour is, 0 where the picture paints
    SIZE bitmapSize_{};
    int loadedDpi_ = 0;
    bool transparent_;
    platform::AnsiText name_;
    ClickHandler onClick_;
};

// One line of text, read by screen readers as a text; its name is its text.
class Label {
public:
    struct Settings {
        POINT origin{};  // left and top; the label grows to the right with its text
        platform::AnsiText text{};
        FontSettings font{};
        COLORREF color = CLR_INVALID;  // CLR_INVALID: the system's window-text colour
        bool transparent = false;      // false: paints the window's colour behind its text
        ClickHandler onClick{};
    };

    explicit Label(const Settings& settings);
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    bool FollowPointer(PointerState) { return false; }
    Role AccessibleRole() const { return Role::Text; }
    const platform::AnsiText& Name() const { return text_; }
    const ClickHandler* OnClick() const { return onClick_ ? &onClick_ : nullptr; }
    const platform::AnsiText& Text() const { return text_; }

private:
    friend class ControlHost;  // a new text goes through the host, which repaints and tells screen readers
    // Re-measures the text; returns the area to repaint (old and new bounds).
    RECT SetText(const platform::AnsiText& text);
    void Measure();

    POINT designOrigin_;
    POINT origin_{};
    RECT bounds_{};
    platform::AnsiText text_;
    FontSettings fontSettings_;
    std::unique_ptr<Font> font_;
    COLORREF color_;
    bool transparent_;
    ClickHandler onClick_;
};

// Flat: no frame until the pointer is over it, except in high contrast, where it is always framed.
// A push button named by its caption.
class FlatButton {
public:
    struct Settings {
        RECT bounds{};
        platform::AnsiText caption{};
        FontSettings font{};
        ClickHandler onClick{};
    };

    explicit FlatButton(const Settings& settings);
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    bool FollowPointer(PointerState pointer);
    Role AccessibleRole() const { return Role::PushButton; }
    const platform::AnsiText& Name() const { return caption_; }
    const ClickHandler* OnClick() const { return onClick_ ? &onClick_ : nullptr; }

private:
    RECT design_;
    RECT bounds_{};
    platform::AnsiText caption_;
    FontSettings fontSettings_;
    std::unique_ptr<Font> font_;
    int lineWidth_ = 1;
    PointerState pointer_;
    ClickHandler onClick_;
};

// The kinds, listed once: a host holds each control as one of them.
using AnyControl = std::variant<Bevel, Picture, Label, FlatButton>;

}  // namespace ui
