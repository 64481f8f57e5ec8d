// A top-level form: a fixed dialog frame with a close box only, a client area in the system's window
// colour and the self-painted controls of its ControlHost. How the window layer's files share the
// work is told in README.md beside this file.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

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
    // The icon resource that the task bar and Alt+Tab show for the form (WM_GETICON), 0 for none.
    // The window class and the window itself hold no icon: the caption bar draws none.
    int icon = 0;
};

// The window procedure binds a Form at WM_NCCREATE and unbinds it at WM_NCDESTROY; every message
// between goes to one On... function or, for paint, mouse, keyboard and focus, to the ControlHost.
// Positions and sizes are given at 96 dpi; texts are in the ANSI code page (platform::AnsiText).
class Form {
public:
    // A form is created hidden. owner: the form this one stays above and centres on (none for the
    // main form). The first form made while no other holds the application's main role takes it.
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
    HICON OnGetIcon(WPARAM kind);

    bool MakeWindow();
    POINT CentredPosition(SIZE outer);
    void Place(bool centredJustNow);
    void LayOut(int dpi);
    void ApplyDpi(int dpi);
    void FitClientArea();
    SIZE OuterSize(int dpi) const;

    // Where the form is in its life. Every change goes through MoveTo, which makes only these moves:
    //   Unmade -> Unplaced              the window is being made, centred where it will first show
    //   Unplaced -> Placed              it has been placed as it first appeared
    //   Unplaced, Placed -> Modal       ShowModal's wait has begun
    //   Modal -> ModalEnding            it was closed during the wait, which ends at its next message
    //   Modal, ModalEnding -> Placed    the wait is over
    //   any but Going -> WindowGone     the window could not be made, or the system has destroyed it
    //   any -> Going                    the form is being destroyed: no quit request, no new object
    // Any other move leaves the stage as it is: a form that is going stays so whatever its window
    // does, and a window once gone does not come back.
    enum class Stage { Unmade, Unplaced, Placed, Modal, ModalEnding, WindowGone, Going };
    void MoveTo(Stage next);
    bool InModalWait() const { return stage_ == Stage::Modal || stage_ == Stage::ModalEnding; }

    Application& application_;
    Form* owner_;
    platform::AnsiText caption_;
    platform::AnsiText windowClass_;
    DWORD exStyle_;
    Placement placement_;
    FontSettings windowFont_;
    SIZE designClient_;
    bool escapeCloses_;
    int iconResource_;
    // The icons made for WM_GETICON, at each dpi the window has had: a handle once given out stays
    // valid for the form's life, however the dpi changes, since the shell may keep drawing it.
    struct IconsAt {
        int dpi;
        ScopedIcon big, small;
    };
    std::vector<IconsAt> icons_;
    Scale scale_;
    ControlHost controls_;
    ScopedWindow window_;  // bound at WM_NCCREATE; let go of at WM_NCDESTROY, when the system has destroyed it
    ScopedComPtr<FormAccessible> accessible_;  // made at the first WM_GETOBJECT; disconnected when the form goes
    Stage stage_ = Stage::Unmade;
    bool mainRole_ = false;  // its closing ends the run
};

}  // namespace ui
