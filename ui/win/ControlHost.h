// The controls of one form, hosted apart from its window: the host keeps them in painting order and
// in reading order, keeps the hot, pressed and focused control and the Space latch, paints them in
// the system's colours as they are at each paint (repainting when the scheme changes), and takes the
// window's input through one entry, OnMessage. The form owns the window and hands the host its
// messages; the screen reader's object (FormAccessible) reads the host alone, and numbers the
// controls of its reading order for screen readers.
//
// The mouse: a click is a left press on a control, the topmost under the pointer, and a release
// inside that control's bounds, whatever lies over it there; the second press of a double click is
// no click. The keyboard and screen readers see the controls named in SetReadingOrder, in that
// order: Tab and Shift+Tab move the focus round its push buttons, Space (on its release) and Enter
// act as a click on the focused one.
//
// The host names every control by its ControlIndex, its place in painting order; a form holds the
// ControlId that Add hands out, the same index with its kind. The controls are read through Get;
// what changes them (a label's text, a picture's name) goes through the host, which repaints and
// tells the form, which tells screen readers.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <variant>
#include <vector>

#include "platform/TextEncoding.h"
#include "ui/win/Controls.h"
#include "ui/win/Scale.h"

namespace ui {

class Application;

// A control's place in its host's painting order, back to front, from 0. A host only adds
// controls, so a control keeps its index for the host's life. None names no control.
enum class ControlIndex : size_t { None = SIZE_MAX };

// A control as the form that added it knows it: its index, and its kind, so that SetText takes
// labels only.
template <ControlKind Kind>
struct ControlId {
    ControlIndex index = ControlIndex::None;
};

class ControlHost {
public:
    // scale: the one the controls are laid out at until LayOut is given another.
    ControlHost(Application& application, const Scale& scale);
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;
    ~ControlHost() = default;

    // Adds a control over those added before and lays it out.
    template <ControlKind Kind>
    ControlId<Kind> Add(const typename Kind::Settings& settings)
    {
        controls_.emplace_back(std::in_place_type<Kind>, settings);
        return {AddedLast()};
    }

    template <ControlKind Kind>
    const Kind& Get(ControlId<Kind> control) const
    {
        return std::get<Kind>(At(control.index));
    }

    // Each change is repainted and announced (EVENT_OBJECT_NAMECHANGE).
    void SetText(ControlId<Label> label, const platform::AnsiText& text);
    void SetName(ControlId<Picture> picture, const platform::AnsiText& name);

    // The controls the keyboard and screen readers see, in order; the first push button among them
    // takes the focus.
    template <ControlKind... Kinds>
    void SetReadingOrder(ControlId<Kinds>... controls)
    {
        SetReadingOrder(std::vector<ControlIndex>{controls.index...});
    }
    std::span<const ControlIndex> ReadingOrder() const { return reading_; }

    Role RoleOf(ControlIndex control) const;
    const platform::AnsiText& NameOf(ControlIndex control) const;
    const RECT& BoundsOf(ControlIndex control) const;
    // The control of the reading order that a click at the point reaches; None for none.
    ControlIndex ReadControlAt(POINT client) const;
    ControlIndex Focused() const { return focused_; }  // None when none has the focus
    void Focus(ControlIndex control);                  // push buttons of the reading order only
    void FocusFirst();                                 // the first push button
    // A click on the control, run after the current message, so that a screen reader's call returns
    // at once: ClickMessage, with the control's index, reaches the window procedure, which hands it
    // to ClickPosted.
    void ClickLater(ControlIndex control) const;
    void ClickPosted(WPARAM control);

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
    // Told, while the window exists, of each change that screen readers hear of: a control's name
    // (EVENT_OBJECT_NAMECHANGE) or the focus (EVENT_OBJECT_FOCUS). The form tells them.
    void OnAnnounce(std::function<void(DWORD event, ControlIndex control)> announce) { announce_ = std::move(announce); }
    // Lays every control out at scale; the caller repaints.
    void LayOut(const Scale& scale);

    // The one entry for the window's paint, mouse, keyboard, focus and colour messages. False: not handled
    // (or handled in part), and the message goes on to DefWindowProc.
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    ControlIndex AddedLast();
    void SetReadingOrder(std::vector<ControlIndex> controls);
    AnyControl& At(ControlIndex control) { return controls_.at(static_cast<size_t>(control)); }
    const AnyControl& At(ControlIndex control) const { return controls_.at(static_cast<size_t>(control)); }
    bool IsRead(ControlIndex control) const;
    ControlIndex ControlAt(POINT point) const;
    void Click(ControlIndex control);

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

    void SetHot(ControlIndex control);
    void SetPressed(ControlIndex control);
    void ShowPointer(ControlIndex control);
    void MoveFocus(int step);
    void SetFocusTo(ControlIndex control);
    void ShowKeyboardCues();
    RECT FocusRect(ControlIndex control) const;
    void Invalidate(const RECT& area) const;
    void Notify(DWORD event, ControlIndex control) const;

    Application& application_;
    Scale scale_;
    HWND window_ = nullptr;
    UINT clickMessage_ = 0;
    std::function<void(DWORD event, ControlIndex control)> announce_;
    std::vector<AnyControl> controls_;                // painting order, back to front: a ControlIndex indexes it
    std::vector<ControlIndex> reading_;               // reading order
    ControlIndex hot_ = ControlIndex::None;           // under the pointer
    ControlIndex pressed_ = ControlIndex::None;       // the left button went down on it
    ControlIndex focused_ = ControlIndex::None;       // a push button of the reading order
    ControlIndex spacePressed_ = ControlIndex::None;  // focused when Space went down; its release clicks it
    bool hideFocus_ = true;                           // UISF_HIDEFOCUS of the window's UI state
};

}  // namespace ui
