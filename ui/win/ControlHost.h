// The controls of one form, hosted apart from its window: the host keeps them in painting order and
// in reading order, keeps the hot, pressed and focused control and the Space latch, paints them in
// the system's colours as they are at each paint (repainting when the scheme changes), and takes the
// window's input through one entry, OnMessage. The form owns the window and hands the host its
// messages; the screen reader's object (FormAccessible) reads the host alone.
//
// The mouse: a click is a left press on a control, the topmost under the pointer, and a release
// inside that control's bounds, whatever lies over it there; the second press of a double click is
// no click. The keyboard and screen readers see the controls named in SetReadingOrder, in that
// order: Tab and Shift+Tab move the focus round its push buttons, Space (on its release) and Enter
// act as a click on the focused one.
//
// A control is referred to by its ControlId, handed out by Add. The controls are read through Get;
// what changes them (a label's text, a picture's name) goes through the host, which repaints and
// tells screen readers.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/TextEncoding.h"
#include "ui/win/Controls.h"
#include "ui/win/Scale.h"

namespace ui {

class Application;

// A control's place in its host's painting order. A host only adds controls, so it never changes;
// the kind in the type makes SetText take labels only.
template <ControlKind Kind>
struct ControlId {
    size_t index = SIZE_MAX;
};

class ControlHost {
public:
    // scale: the one the controls are laid out at until LayOut is given another.
    ControlHost(Application& application, const Scale& scale);
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;
    ~ControlHost() = default;

    // Adds a control over those added before and lays it out.
    template <typename Settings>
    ControlId<typename Settings::Kind> Add(const Settings& settings);

    template <ControlKind Kind>
    const Kind& Get(ControlId<Kind> control) const
    {
        return std::get<Kind>(controls_.at(control.index));
    }

    // Each change is repainted and announced to screen readers (EVENT_OBJECT_NAMECHANGE).
    void SetText(ControlId<Label> label, const platform::AnsiText& text);
    void SetName(ControlId<Picture> picture, const platform::AnsiText& name);

    // The controls the keyboard and screen readers see, in order; the first push button among them
    // takes the focus.
    template <Readable... Kinds>
    void SetReadingOrder(ControlId<Kinds>... controls)
    {
        SetReadingOrder(std::vector<size_t>{controls.index...});
    }

    // The reading order by position, 0 first (a screen reader's child id is the position + 1).
    int ReadingCount() const { return static_cast<int>(order_.size()); }
    Role RoleAt(int position) const;
    const platform::AnsiText& NameAt(int position) const;
    const RECT& BoundsAt(int position) const;
    // The control a click at the point reaches, if it is read; -1 for none.
    int PositionAt(POINT client) const;
    int FocusedPosition() const { return focused_; }  // -1 when none has the focus
    void Focus(int position);                         // push buttons only
    void FocusFirst();                                // the first push button
    // A click on the control at position, run after the current message, so that a screen reader's
    // call returns at once: ClickMessage reaches the window procedure, which calls Click.
    void ClickLater(int position) const;
    void Click(int position);

    // The focus rectangle is drawn: a control has the focus, the window has the keyboard's, and
    // the window's UI state shows keyboard cues.
    bool FocusCueShown() const;
    bool KeyboardCuesShown() const { return !hideFocus_; }
    // The cues start hidden until the keyboard is used, unless Windows is set to show them always
    // or shown is true.
    void StartKeyboardCues(bool shown);

    // The form's window, while it exists (null before it is made and after it is gone), and the
    // message ClickLater posts to it: registered under a name of the program's own, so that no other
    // program's message is taken for it (0 when it could not be registered).
    void Attach(HWND window, UINT clickMessage)
    {
        window_ = window;
        clickMessage_ = clickMessage;
    }
    HWND Window() const { return window_; }
    UINT ClickMessage() const { return clickMessage_; }
    // Lays every control out at scale; the caller repaints.
    void LayOut(const Scale& scale);

    // The one entry for the window's paint, mouse, keyboard, focus and colour messages. False: not handled
    // (or handled in part), and the message goes on to DefWindowProc.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    static constexpr size_t kNone = SIZE_MAX;

    void AddedLast();
    void SetReadingOrder(std::vector<size_t> controls);
    const RECT& BoundsOf(size_t control) const;
    Role RoleOf(size_t control) const;
    size_t ControlAt(POINT point) const;
    void ClickControl(size_t control);

    void OnPaint();
    void OnPrintClient(HDC dc);
    bool PaintInto(HDC dc, const RECT& area);
    void OnLeftButtonDown(POINT point);
    void OnLeftButtonDoubleClick();
    void OnLeftButtonUp(POINT point);
    void OnCaptureLost();
    void OnMouseMove(POINT point);
    bool OnKeyDown(WPARAM key, LPARAM flags);
    bool OnKeyUp(WPARAM key);
    void OnFocusChanged();
    void OnUpdateUiState(WORD action, WORD flags);

    void SetHot(size_t control);
    void SetPressed(size_t control);
    void ShowPointer(size_t control);
    void MoveFocus(int step);
    void SetFocusTo(int position);
    void ShowKeyboardCues();
    RECT FocusRect(int position) const;
    void Invalidate(const RECT& area) const;
    void Notify(DWORD event, int position) const;

    Application& application_;
    Scale scale_;
    HWND window_ = nullptr;
    UINT clickMessage_ = 0;
    std::vector<AnyControl> controls_;  // painting order, back to front; a ControlId indexes it
    std::vector<size_t> order_;         // reading order: indices into controls_
    std::vector<int> positionOf_;       // each control's position in order_, -1 when it is not read
    int focused_ = -1;                  // position in order_
    int spacePressed_ = -1;             // the position Space went down on; its release clicks it
    size_t hot_ = kNone;                // the control under the pointer
    size_t pressed_ = kNone;            // the control the left button went down on
    bool hideFocus_ = true;             // UISF_HIDEFOCUS of the window's UI state
};

template <typename Settings>
ControlId<typename Settings::Kind> ControlHost::Add(const Settings& settings)
{
    using Kind = typename Settings::Kind;
    controls_.emplace_back(std::in_place_type<Kind>, settings);
    AddedLast();
    return {controls_.size() - 1};
}

}  // namespace ui
