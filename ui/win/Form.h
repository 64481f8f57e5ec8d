// A top-level form: a fixed dialog frame with a close box only, a client area in the system's window
// colour and the self-painted controls of its ControlHost.
//
// How handlers work, for the whole layer: the window procedure binds the Form at WM_NCCREATE and
// unbinds it at WM_NCDESTROY; every message between goes to one On... function of the Form or, for
// paint, mouse, keyboard and focus, to its ControlHost's one entry. Clicks reach the control
// callbacks; the form's own onShow runs each time it changes from hidden to shown, before it is
// drawn. An exception that escapes a callback is shown in an error box, and the message loop goes on.
//
// WM_GETOBJECT answers with an IAccessible (FormAccessible) whose children are the controls of the
// host's reading order.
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

#include "platform/TextEncoding.h"
#include "ui/win/ControlHost.h"
#include "ui/win/Font.h"
#include "ui/win/Scale.h"
#include "ui/win/ScopedWin.h"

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
    bool escapeCloses = false;                // Esc closes the form like its close box
    platform::AnsiText windowClass = "Form";  // the window class, registered at the first window; the program names its own
};

class Form {
public:
    // A form is created hidden. owner: the form this one stays above and centres on (none for the main form).
    Form(Application& application, const FormSettings& settings, Form* owner = nullptr);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    ~Form();

    ControlHost& Controls() { return controls_; }
    const ControlHost& Controls() const { return controls_; }

    void SetCaption(const platform::AnsiText& caption);
    platform::AnsiText Caption() const;

    // Shows the form; runs onShow first when it was hidden; places it at its first appearance, and
    // again when the place it last stood lies on no monitor.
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

    std::function<void()> onShow;

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnClickControl(WPARAM control);
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    void OnDpiChanged(int dpi, const RECT& suggested);
    bool OnGetDpiScaledSize(int dpi, SIZE& size) const;

    void MakeWindow();
    POINT CentredPosition(SIZE outer);
    void Place();
    void LayOut(int dpi);
    void ApplyDpi(int dpi);
    void FitClientArea();
    SIZE OuterSize(int dpi) const;

    Application& application_;
    Form* owner_;
    platform::AnsiText caption_;
    platform::AnsiText windowClass_;
    DWORD exStyle_;
    Placement placement_;
    FontSettings windowFont_;
    SIZE designClient_;
    bool escapeCloses_;
    Scale scale_;
    ControlHost controls_;
    ScopedWindow window_;  // bound at WM_NCCREATE; let go of at WM_NCDESTROY, when the system has destroyed it
    bool windowMade_ = false;
    ScopedComPtr<FormAccessible> accessible_;  // made at the first WM_GETOBJECT; disconnected when the form goes
    bool placed_ = false;
    bool modal_ = false;
    bool modalDone_ = false;
    bool destroyedByOwner_ = false;
};

}  // namespace ui
