// A top-level form: a fixed dialog frame with a close box only, a client area in the system's window
// colour and the self-painted controls added to it.
//
// How handlers work, for the whole layer: the window procedure binds the Form at WM_NCCREATE and
// unbinds it at WM_NCDESTROY; every message between goes to one On... function of the Form. Clicks
// reach the control callbacks (a click is a left press and release over the same control; the
// second press of a double click is no click); the form's own onShow runs each time it changes
// from hidden to shown, before it is drawn. An exception that escapes a callback is shown in an
// error box, and the message loop goes on.
//
// The keyboard and screen readers see the controls named in SetReadingOrder, in that order: Tab
// and Shift+Tab move the focus round its push buttons, Space and Enter act as a click on the focused
// one, and WM_GETOBJECT answers with an IAccessible whose children are these elements.
//
// Every text a form shows (caption, labels, names) is in the ANSI code page (platform::AnsiText): a
// UTF-8 path must not be passed here.
//
// The colours come from the system's scheme at each paint (SystemColours); a change of scheme or of
// high contrast repaints the form at once.
//
// Positions and sizes are given at 96 dpi; the form lays its controls out at its window's dpi and,
// while the window is per-monitor aware, again when it moves to a screen of another dpi
// (WM_DPICHANGED). Messages that any other program can send are checked before they are acted on.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/TextEncoding.h"
#include "ui/win/Controls.h"
#include "ui/win/Font.h"
#include "ui/win/Scale.h"

namespace ui {

class Application;
class FormAccessible;

enum class Placement { ScreenCenter, OwnerCenter };

struct FormSettings {
    platform::AnsiText caption{};
    int clientWidth = 0;  // at 96 dpi
    int clientHeight = 0;
    Placement placement = Placement::ScreenCenter;
    FontSettings font{};
    bool escapeCloses = false;  // Esc closes the form like its close box
    std::string windowClass = "Form";  // the window class, registered at the first window; the program names its own
};

// One control as the keyboard and screen readers see it; bounds in client pixels.
struct Element {
    Role role = Role::None;
    std::string name;
    RECT bounds{};
};

class Form {
public:
    // A form is created hidden. owner: the form this one stays above and centres on (none for the main form).
    Form(Application& application, const FormSettings& settings, Form* owner = nullptr);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    ~Form();

    Bevel& Add(const BevelSettings& settings);
    Picture& Add(const PictureSettings& settings);
    Label& Add(const LabelSettings& settings);
    FlatButton& Add(const FlatButtonSettings& settings);

    // The elements the keyboard and screen readers see, in reading order; the first push button
    // among them has the focus when the form opens.
    using Ref = std::variant<const Bevel*, const Picture*, const Label*, const FlatButton*>;
    void SetReadingOrder(std::vector<Ref> controls);

    void SetCaption(const platform::AnsiText& caption);
    platform::AnsiText Caption() const;

    // Each change is announced to screen readers (EVENT_OBJECT_NAMECHANGE).
    void SetLabelText(Label& label, const platform::AnsiText& text);
    void SetName(Picture& picture, const platform::AnsiText& name);

    // Shows the form; runs onShow first when it was hidden; places it at its first appearance.
    void Show();
    // Shows the form modally over its owner, which takes no input until this form closes. The
    // first push button has the focus; when the form closes, the owner's focus is where it was.
    void ShowModal();
    // Closes the form: a modal form ends its modal wait and is hidden; the main form ends the application.
    void Close();

    bool Visible() const;
    // The form's window is made when it is first needed, shown or asked for here: a dialog that most
    // runs never open costs nothing at start-up. It is made once; once destroyed, this is null.
    HWND Handle();
    const FontSettings& WindowFont() const { return windowFont_; }
    int Dpi() const { return scale_.dpi; }

    // The elements of SetReadingOrder; index 0 is the first.
    int ElementCount() const { return static_cast<int>(order_.size()); }
    Element ElementAt(int index) const;
    int ElementAt(POINT client) const;  // the element a click there reaches; -1 for none
    int FocusedElement() const;         // -1 when no element has the focus
    void FocusElement(int index);
    // The element's click, run after the current message (a screen reader's call returns at once).
    void ActivateElement(int index);
    // The message that carries it: registered under a name of the program's own, so that no other
    // program's message is taken for it; its index is checked all the same.
    static UINT ActivateElementMessage();
    bool FocusCueShown() const;

    std::function<void()> onShow;

private:
    using Control = std::variant<Bevel, Picture, Label, FlatButton>;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void PaintInto(HDC dc, const RECT& area);
    void OnLeftButtonDown(POINT point);
    void OnLeftButtonDoubleClick();
    void OnLeftButtonUp(POINT point);
    void OnCaptureLost();
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    void OnClose();
    bool OnKeyDown(WPARAM key, LPARAM flags);
    bool OnKeyUp(WPARAM key);
    void OnFocusChanged();
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    void OnDpiChanged(int dpi, const RECT& suggested);
    bool OnGetDpiScaledSize(int dpi, SIZE& size) const;

    Control* ControlAt(POINT point);
    Control* Find(const void* control) const;
    int IndexOf(const Control* control) const;
    void Click(Control& control);
    void MoveFocus(int step);
    void SetFocusTo(int index);
    void InitialiseFocusCue();
    void OnUpdateUiState(WORD action, WORD flags);
    void ShowFocusCue();
    RECT FocusRect(int index) const;
    void SetHotButton(FlatButton* button);
    void Invalidate(const RECT& area);
    void NotifyElement(DWORD event, int index) const;
    void MakeWindow();
    POINT CentredPosition(SIZE outer);
    void PlaceAtFirstAppearance();
    void LayOut(int dpi);
    void ApplyDpi(int dpi);
    void FitClientArea();
    SIZE OuterSize(int dpi) const;
    template <typename T>
    T& AddControl(T&& control);

    Application& application_;
    Form* owner_;
    std::string caption_;
    std::string windowClass_;
    DWORD exStyle_;
    Placement placement_;
    FontSettings windowFont_;
    SIZE designClient_;
    bool escapeCloses_;
    Scale scale_;
    HWND window_ = nullptr;
    bool windowMade_ = false;
    std::vector<std::unique_ptr<Control>> controls_;  // painting order, back to front
    std::vector<Control*> order_;                      // reading order
    int focused_ = -1;                                 // index in order_
    Control* pressed_ = nullptr;
    int spacePressed_ = -1;  // the element Space went down on; its release clicks it
    FlatButton* hotButton_ = nullptr;
    ScopedComPtr<FormAccessible> accessible_;  // made at the first WM_GETOBJECT; disconnected when the form goes
    bool hideFocus_ = true;  // UISF_HIDEFOCUS of the window's UI state
    bool placed_ = false;
    bool modal_ = false;
    bool modalDone_ = false;
    bool destroyedByOwner_ = false;
};

}  // namespace ui
