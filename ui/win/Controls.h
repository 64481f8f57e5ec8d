// The controls a form paints itself: bevel frames, pictures, labels and flat buttons. None of them
// is a window of its own; a ControlHost holds them, paints them in the order they were added and
// gives the mouse to the last one added under the pointer. Settings are in layout units (pixels at
// 96 dpi); Layout turns them into device pixels at the form's dpi, so a control is laid out again
// when the dpi changes. Paint takes the colours of the system's scheme as they are at that paint.
//
// The kinds share no base class. What every kind offers is the concept ControlKind; what only some
// offer (a click, a role and name, a look that follows the pointer) is a concept of its own, which
// the host asks for with `if constexpr`: a kind without a click carries no stub for one. The kinds
// are listed once, in AnyControl.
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

class ControlHost;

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
// What every kind of control offers its host: it is laid out at a scale, covers its bounds and
// paints itself there in the scheme's colours.
template <typename T>
concept ControlKind = requires(T& control, const T& laidOut, HINSTANCE instance, const Scale& scale, HDC dc,
                               const Palette& palette) {
    control.Layout(instance, scale);
    { laidOut.Bounds() } -> std::same_as<const RECT&>;
    laidOut.Paint(dc, palette);
};

// A kind that may run a handler when clicked; an empty handler makes no click.
template <typename T>
concept Clickable = ControlKind<T> && requires(const T& control) {
    { control.OnClick() } -> std::same_as<const ClickHandler&>;
};

// A kind the keyboard and screen readers can be shown: its role and its name.
template <typename T>
concept Readable = ControlKind<T> && requires(const T& control) {
    { control.AccessibleRole() } -> std::same_as<Role>;
    { control.Name() } -> std::same_as<const platform::AnsiText&>;
};

// A kind whose look follows the pointer. It keeps that state itself; FollowPointer says whether its
// look changed, and so whether it needs a repaint.
template <typename T>
concept FollowsPointer = ControlKind<T> && requires(T& control, PointerState state) {
    { control.FollowPointer(state) } -> std::same_as<bool>;
};
// clang-format on

// Each kind comes as its settings and its class; the settings name the kind they make (Kind), so
// that one ControlHost::Add serves them all.

class Bevel;

// A one-pixel outline: top and left edges in the button-shadow colour, bottom and right in the highlight.
struct BevelSettings {
    using Kind = Bevel;
    RECT bounds{};
};

class Bevel {
public:
    explicit Bevel(const BevelSettings& settings) : design_(settings.bounds) {}
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;

private:
    RECT design_;
    RECT bounds_{};
    int lineWidth_ = 1;
};

class Picture;

struct PictureSettings {
    using Kind = Picture;
    RECT bounds{};
    int bitmapResource = 0;     // the 1x art; drawn at the top-left corner of bounds, at the form's scale
    bool transparent = false;   // leaves every pixel of the bottom-left pixel's colour unpainted
    platform::AnsiText name{};  // with onClick: a push button of this name for the keyboard and screen readers
    ClickHandler onClick{};
};

class Picture {
public:
    explicit Picture(const PictureSettings& settings);
    void Layout(HINSTANCE instance, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    const ClickHandler& OnClick() const { return onClick_; }
    Role AccessibleRole() const { return onClick_ && !name_.empty() ? Role::PushButton : Role::None; }
    const platform::AnsiText& Name() const { return name_; }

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

class Label;

struct LabelSettings {
    using Kind = Label;
    POINT origin{};  // left and top; the label grows to the right with its text
    platform::AnsiText text{};
    FontSettings font{};
    COLORREF color = CLR_INVALID;  // CLR_INVALID: the system's window-text colour
    bool transparent = false;      // false: paints the window's colour behind its text
    ClickHandler onClick{};
};

class Label {
public:
    explicit Label(const LabelSettings& settings);
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    const ClickHandler& OnClick() const { return onClick_; }
    Role AccessibleRole() const { return Role::Text; }
    const platform::AnsiText& Name() const { return text_; }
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

class FlatButton;

// Flat: no frame until the pointer is over it, except in high contrast, where it is always framed.
struct FlatButtonSettings {
    using Kind = FlatButton;
    RECT bounds{};
    platform::AnsiText caption{};
    FontSettings font{};
    ClickHandler onClick{};
};

class FlatButton {
public:
    explicit FlatButton(const FlatButtonSettings& settings);
    void Layout(HINSTANCE, const Scale& scale);
    const RECT& Bounds() const { return bounds_; }
    void Paint(HDC dc, const Palette& palette) const;
    const ClickHandler& OnClick() const { return onClick_; }
    Role AccessibleRole() const { return Role::PushButton; }
    const platform::AnsiText& Name() const { return caption_; }
    bool FollowPointer(PointerState pointer);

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

template <typename Variant>
inline constexpr bool kEveryAlternativeIsAControlKind = false;
template <typename... Kinds>
inline constexpr bool kEveryAlternativeIsAControlKind<std::variant<Kinds...>> = (ControlKind<Kinds> && ...);
static_assert(kEveryAlternativeIsAControlKind<AnyControl>);

}  // namespace ui
