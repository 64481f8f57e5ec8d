// Form: the window class and procedure, window creation, placement, modal showing, the dpi, and
// the screen reader's object.
#include "ui/win/Form.h"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/FileError.h"
#include "ui/win/Application.h"
#include "ui/win/Art.h"
#include "ui/win/Dpi.h"
#include "ui/win/FormAccessible.h"
#include "ui/win/Oleacc.h"

#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace ui {

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;  // the fixed dialog frame: no icon, no sizing

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure, const platform::AnsiText& name)
{
    // Windows wants cbSize set before GetClassInfoEx as before RegisterClassEx (Wine ignores it).
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    if (GetClassInfoExA(instance, name.c_str(), &windowClass)) return;
    windowClass.style = CS_DBLCLKS;  // a double click's second press arrives as its own message
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name.c_str();
    if (!RegisterClassExA(&windowClass))
        throw std::runtime_error("Cannot register the window class. " +
                                 platform::DescribeOsError(static_cast<int>(GetLastError())));
}

// Centred on an area, the division rounding towards zero, then moved inside the work area, from
// workOrigin to workEnd: back from its far edge, then clear of its near one, so that a window larger
// than the work area starts at the work area's origin, where its caption begins.
int CentredOrigin(int areaOrigin, int areaSize, int size, int workOrigin, int workEnd)
{
    const int origin = areaOrigin + (areaSize - size) / 2;
    return std::max(workOrigin, std::min(origin, workEnd - size));
}

}  // namespace

// The controls are laid out at the dpi the window will most likely have: its owner's, or the
// system's. The window corrects it when it is made on a screen of another dpi.
Form::Form(Application& application, const FormSettings& settings, Form* owner)
    : application_(application),
      owner_(owner),
      caption_(settings.caption),
      windowClass_(settings.windowClass),
      exStyle_(kExStyle | (owner ? 0 : WS_EX_APPWINDOW)),
      placement_(settings.placement),
      windowFont_(settings.font),
      designClient_{settings.clientWidth, settings.clientHeight},
      escapeCloses_(settings.escapeCloses),
      iconResource_(settings.icon),
      scale_{owner ? owner->Dpi() : WindowDpi(nullptr)},
      controls_(application, scale_)
{
    controls_.OnAnnounce(
        [this](DWORD event, ControlIndex control) { FormAccessible::Announce(window_.Get(), event, controls_, control); });
    mainRole_ = application_.TakeMainRole([this] {
        Show();
        return Visible();
    });
}

// The screen reader's object is forgotten before the window goes: a WM_GETOBJECT that arrives
// during the destruction (an in-process event hook may send one) gets no object of this form.
Form::~Form()
{
    if (mainRole_) application_.GiveUpMainRole();
    MoveTo(Stage::Going);  // not closed by the user: no quit request, no new screen-reader object
    if (accessible_) {
        accessible_->Disconnect();  // a screen reader may still hold it
        accessible_.Reset();        // forgotten before the window goes: a late WM_GETOBJECT gets none
    }
    window_.Reset();
}

// The moves that the stage's declaration lists; any other leaves it as it is.
void Form::MoveTo(Stage next)
{
    bool allowed = false;
    switch (next) {
    case Stage::Unmade: break;  // a form is unmade only before its window is first asked for
    case Stage::Unplaced: allowed = stage_ == Stage::Unmade; break;
    case Stage::Placed: allowed = stage_ == Stage::Unplaced || InModalWait(); break;
    case Stage::Modal: allowed = stage_ == Stage::Unplaced || stage_ == Stage::Placed; break;
    case Stage::ModalEnding: allowed = InModalWait(); break;
    case Stage::WindowGone: allowed = stage_ != Stage::Going; break;
    case Stage::Going: allowed = true; break;
    }
    if (allowed) stage_ = next;
}

// A form makes its owner's window before its own (to centre on it and be owned by it): the
// recursion goes up the owner chain once per form.
// NOLINTNEXTLINE(misc-no-recursion)
HWND Form::Handle()
{
    MakeWindow();
    return window_.Get();
}

// Made at its size and centred, so that it needs no move or resize before it shows, unless the
// screen it lands on has another dpi than the one laid out for. True when the window was made here
// and still stands where it was centred, at the size it was centred for.
// The owner chain, as at Handle.
// NOLINTNEXTLINE(misc-no-recursion)
bool Form::MakeWindow()
{
    if (stage_ != Stage::Unmade) return false;
    MoveTo(Stage::Unplaced);  // before CreateWindowEx, whose messages may ask for the window again
    RegisterFormClass(application_.Instance(), &Form::WindowProc, windowClass_);
    const SIZE outer = OuterSize(scale_.dpi);
    const POINT origin = CentredPosition(outer);
    CreateWindowExA(exStyle_, windowClass_.c_str(), caption_.c_str(), kStyle, origin.x, origin.y, outer.cx, outer.cy,
                    owner_ ? owner_->Handle() : nullptr, nullptr, application_.Instance(), this);
    if (!window_.Get()) {
        const DWORD error = GetLastError();
        MoveTo(Stage::WindowGone);
        throw std::runtime_error("Cannot create the window. " + platform::DescribeOsError(static_cast<int>(error)));
    }
    const int dpi = WindowDpi(window_.Get());
    if (dpi != scale_.dpi)
        ApplyDpi(dpi);
    else
        FitClientArea();
    RECT made;
    return GetWindowRect(window_.Get(), &made) && made.left == origin.x && made.top == origin.y &&
           made.right - made.left == outer.cx && made.bottom - made.top == outer.cy;
}

void Form::SetCaption(const platform::AnsiText& caption)
{
    caption_ = caption;
    if (window_.Get()) SetWindowTextA(window_.Get(), caption.c_str());
}

platform::AnsiText Form::Caption() const
{
    HWND window = window_.Get();
    if (!window) return caption_;
    std::string caption(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    caption.resize(static_cast<size_t>(GetWindowTextA(window, caption.data(), static_cast<int>(caption.size()))));
    return platform::AnsiText(std::move(caption));
}

bool Form::Visible() const { return window_.Get() && IsWindowVisible(window_.Get()); }

void Form::Show()
{
    if (Visible()) return;
    if (onShow) application_.Guarded(onShow);
    Place(MakeWindow());
    // A dialog opened from a form that shows keyboard cues shows them from the start.
    controls_.StartKeyboardCues(owner_ && owner_->controls_.KeyboardCuesShown());
    ShowWindow(window_.Get(), SW_SHOW);
    UpdateWindow(window_.Get());
}

void Form::ShowModal()
{
    const bool centred = MakeWindow();  // before the owner is disabled: a window that cannot be made leaves it as it was
    // A window gone with its owner's is no dialog: no wait could end by its closing.
    if (!window_.Get()) return;
    HWND ownerWindow = owner_ ? owner_->Handle() : nullptr;
    Place(centred);  // before the wait's stage hides whether this is its first appearance
    MoveTo(Stage::Modal);
    controls_.FocusFirst();
    if (ownerWindow) EnableWindow(ownerWindow, FALSE);
    Show();
    MSG message;
    while (stage_ == Stage::Modal) {  // until Close ends the wait, or the window goes
        const BOOL result = GetMessageA(&message, nullptr, 0, 0);
        if (result <= 0) {
            if (result == 0) PostQuitMessage(static_cast<int>(message.wParam));  // leave it for the main loop
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    // The owner is enabled before this form hides, so that activation (and the focus) returns to it.
    if (ownerWindow) EnableWindow(ownerWindow, TRUE);
    ShowWindow(window_.Get(), SW_HIDE);
    if (ownerWindow) SetActiveWindow(ownerWindow);
    MoveTo(Stage::Placed);
}

void Form::Close()
{
    if (InModalWait()) {
        MoveTo(Stage::ModalEnding);
        // A close sent by another program (WM_CLOSE, SC_CLOSE) is dispatched inside GetMessage, which
        // then waits on for a posted message or input: this one wakes the modal wait to see it is
        // done. Should the queue be full, the wait has messages enough to wake for.
        PostMessageA(window_.Get(), WM_NULL, 0, 0);
    } else if (mainRole_) {
        window_.Reset();
    } else {
        ShowWindow(window_.Get(), SW_HIDE);
    }
}

// Inside the work area of the monitor concerned, on all four edges, clear of the task bar: the
// primary monitor's for a form centred on the screen, the owner's monitor's for one centred on its
// owner, wherever that monitor lies on the virtual screen and wherever the owner stands on it.
// The owner chain, as at Handle.
// NOLINTNEXTLINE(misc-no-recursion)
POINT Form::CentredPosition(SIZE outer)
{
    const std::vector<MonitorArea> monitors = application_.Monitors().Current();
    RECT work = PrimaryWorkArea(monitors);
    RECT area = work;
    if (placement_ == Placement::OwnerCenter && owner_ && GetWindowRect(owner_->Handle(), &area))
        work = WorkAreaFor(monitors, area);
    return {CentredOrigin(area.left, area.right - area.left, outer.cx, work.left, work.right),
            CentredOrigin(area.top, area.bottom - area.top, outer.cy, work.top, work.bottom)};
}

// Centred at the first appearance; it was centred when it was made, so it moves only when its size
// or its owner has changed since. A window made by this very showing (centredJustNow) needs no
// second look at the monitors, which costs a round of questions to the system at every start. A
// later appearance finds it where it last stood, unless that place lies on no monitor any more:
// then it is centred again.
void Form::Place(bool centredJustNow)
{
    RECT own;
    if (!window_.Get() || !GetWindowRect(window_.Get(), &own)) return;
    const bool firstAppearance = stage_ == Stage::Unplaced;
    if (!firstAppearance && OnAnyMonitor(application_.Monitors().Current(), own)) return;
    if (firstAppearance) MoveTo(Stage::Placed);
    if (firstAppearance && centredJustNow) return;
    const POINT origin = CentredPosition({own.right - own.left, own.bottom - own.top});
    if (origin.x != own.left || origin.y != own.top)
        SetWindowPos(window_.Get(), nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

SIZE Form::OuterSize(int dpi) const
{
    const Scale scale{dpi};
    return OuterSizeFor({scale(designClient_.cx), scale(designClient_.cy)}, kStyle, exStyle_, dpi);
}

// Lays every control out at dpi.
void Form::LayOut(int dpi)
{
    scale_.dpi = dpi;
    controls_.LayOut(scale_);
    if (window_.Get()) InvalidateRect(window_.Get(), nullptr, FALSE);
}

// Lays every control out at dpi and sizes the window to the scaled client area.
void Form::ApplyDpi(int dpi)
{
    LayOut(dpi);
    const SIZE outer = OuterSize(dpi);
    SetWindowPos(window_.Get(), nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitClientArea();
}

// Lays out once and takes the suggested rectangle, then corrects its size where the frame the
// system drew differs from the one it computed (Wine draws the frame at the system dpi), so the
// client area is exact.
void Form::OnDpiChanged(int dpi, const RECT& suggested)
{
    LayOut(dpi);
    SetWindowPos(window_.Get(), nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FitClientArea();
}

void Form::FitClientArea()
{
    RECT outer, client;
    GetWindowRect(window_.Get(), &outer);
    GetClientRect(window_.Get(), &client);
    const int dx = scale_(designClient_.cx) - client.right, dy = scale_(designClient_.cy) - client.bottom;
    if (dx == 0 && dy == 0) return;
    SetWindowPos(window_.Get(), nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Per-monitor (v2) Windows asks for the size at the new dpi before it suggests one: the exact
// scaled client area, not the frame and client scaled as one.
bool Form::OnGetDpiScaledSize(int dpi, SIZE& size) const
{
    size = OuterSize(dpi);
    return true;
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        // Only the window's own creation binds it; a later WM_NCCREATE carries no form of ours.
        if (form) return TRUE;
        form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->window_ = ScopedWindow(window);
        // The window class is the program's own name: so is the message's, one per program.
        form->controls_.Attach(window, RegisterWindowMessageA((form->windowClass_ + ".ClickControl").c_str()));
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    if (!form) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        form->controls_.Attach(nullptr, 0);
        form->window_.Release();  // destroyed already
        form->MoveTo(Stage::WindowGone);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    // The one exception barrier: nothing may unwind through user32's frames. The error is shown as
    // for a handler and the message counts as handled; a failed paint is validated first, or it
    // would come back at once and ask again.
    try {
        return form->HandleMessage(message, wParam, lParam);
    } catch (const std::exception& error) {
        if (message == WM_PAINT) ValidateRect(window, nullptr);
        form->application_.ShowError(error.what());
    } catch (...) {
        if (message == WM_PAINT) ValidateRect(window, nullptr);
        form->application_.ShowError("Unknown error.");
    }
    return 0;
}

// Any program on the desktop can send or post these messages: parameters are checked before use.
LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND window = window_.Get();
    if (message != 0 && message == controls_.ClickMessage()) {
        OnClickControl(wParam);
        return 0;
    }
    switch (message) {
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && escapeCloses_) {
            Close();
            return 0;
        }
        break;
    case WM_GETOBJECT: return OnGetObject(wParam, lParam);
    case WM_DPICHANGED:
        if (lParam && IsScreenDpi(HIWORD(wParam)) && IsPerMonitorAware(window))
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETDPISCALEDSIZE:
        return lParam && IsScreenDpi(LOWORD(wParam)) && OnGetDpiScaledSize(LOWORD(wParam), *reinterpret_cast<SIZE*>(lParam));
    case WM_GETICON:
        if (iconResource_) return reinterpret_cast<LRESULT>(OnGetIcon(wParam));
        break;
    case WM_CLOSE: Close(); return 0;
    case WM_DESTROY:
        if (mainRole_ && stage_ != Stage::Going) PostQuitMessage(0);
        return 0;
    default: break;
    }
    LRESULT result = 0;
    if (controls_.OnMessage(message, wParam, lParam, result)) return result;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The form's icon at the window's dpi, made at the first request for it: ICON_BIG at the big icon's
// size, ICON_SMALL and ICON_SMALL2 at the small one's (LoadIconAt).
// Answered here and never set with WM_SETICON or on the class, which would put it in the caption.
HICON Form::OnGetIcon(WPARAM kind)
{
    if (kind != ICON_BIG && kind != ICON_SMALL && kind != ICON_SMALL2) return nullptr;
    const int dpi = scale_.dpi;
    auto at = std::find_if(icons_.begin(), icons_.end(), [dpi](const IconsAt& icons) { return icons.dpi == dpi; });
    if (at == icons_.end()) at = icons_.insert(icons_.end(), IconsAt{dpi, ScopedIcon(), ScopedIcon()});
    const bool big = kind == ICON_BIG;
    ScopedIcon& icon = big ? at->big : at->small;
    if (!icon.Get()) {
        const int side = SystemMetricAt(big ? SM_CXICON : SM_CXSMICON, dpi);
        icon = LoadIconAt(application_.Instance(), iconResource_, side);
    }
    return icon.Get();  // none if it could not be made: the shell shows its own
}

// A click that ClickLater posted, only while the window takes input (a screen reader may press a
// button of a form that a modal dialog has disabled).
void Form::OnClickControl(WPARAM control)
{
    if (IsWindowEnabled(window_.Get())) controls_.ClickPosted(control);
}

// Answers a screen reader's WM_GETOBJECT for the client area with this form's object; oleacc is
// loaded at the first such request.
LRESULT Form::OnGetObject(WPARAM wParam, LPARAM lParam)
{
    HWND window = window_.Get();
    const LONG object = static_cast<LONG>(static_cast<DWORD>(lParam));
    // A form that is going makes no new object: it could not release it.
    Oleacc* oleacc = object == OBJID_CLIENT && stage_ != Stage::Going ? application_.Accessibility() : nullptr;
    if (!oleacc) return DefWindowProcA(window, WM_GETOBJECT, wParam, lParam);
    if (!accessible_) {
        IAccessible* standard = nullptr;
        if (FAILED(oleacc->createStdAccessibleObject(window, OBJID_CLIENT, kIidAccessible, reinterpret_cast<void**>(&standard))))
            return DefWindowProcA(window, WM_GETOBJECT, wParam, lParam);
        accessible_.Reset(new FormAccessible(controls_, standard, oleacc->sysAllocStringLen));
    }
    return oleacc->lresultFromObject(kIidAccessible, wParam, accessible_.Get());
}

}  // namespace ui
