// A top-level form: a fixed dialog frame with a close box only, a white client area and the
// self-painted controls added to it.
//
// How handlers work, for the whole layer: the window procedure binds the Form at WM_NCCREATE and
// unbinds it at WM_NCDESTROY; every message between goes to one On... function of the Form. Clicks
// reach the control callbacks (a click is a left press and release over the same control; the
// second press of a double click is no click); the form's own onShow runs each time it changes
// from hidden to shown, before it is drawn. An exception that escapes a callback is shown in an
// error box by the window procedure, and the message loop goes on.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "ui/win/Controls.h"
#include "ui/win/Font.h"

namespace ui {

class Application;

enum class Placement { ScreenCenter, OwnerCenter };

struct FormSettings {
    std::string caption;
    int clientWidth = 0;
    int clientHeight = 0;
    Placement placement = Placement::ScreenCenter;
    FontSettings font;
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

    void SetCaption(const std::string& caption);
    std::string Caption() const;

    void SetLabelText(Label& label, const std::string& text);

    // Shows the form; runs onShow first when it was hidden; places it at its first appearance.
    void Show();
    // Shows the form modally over its owner, which takes no input until this form closes.
    void ShowModal();
    // Closes the form: a modal form ends its modal wait and is hidden; the main form ends the application.
    void Close();

    bool Visible() const;
    HWND Handle() const { return window_; }
    const FontSettings& WindowFont() const { return windowFont_; }

    std::function<void()> onShow;

private:
    using Control = std::variant<Bevel, Picture, Label, FlatButton>;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnLeftButtonDown(POINT point);
    void OnLeftButtonDoubleClick();
    void OnLeftButtonUp(POINT point);
    void OnCaptureLost();
    void OnMouseMove(POINT point);
    void OnMouseLeave();
    void OnClose();

    Control* ControlAt(POINT point);
    void SetHotButton(FlatButton* button);
    void Invalidate(const RECT& area);
    void PlaceAtFirstAppearance();
    template <typename T>
    T& AddControl(T&& control);

    Application& application_;
    Form* owner_;
    Placement placement_;
    FontSettings windowFont_;
    HWND window_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;  // painting order, back to front
    Control* pressed_ = nullptr;
    FlatButton* hotButton_ = nullptr;
    bool placed_ = false;
    bool modal_ = false;
    bool modalDone_ = false;
    bool destroyedByOwner_ = false;
};

}  // namespace ui
