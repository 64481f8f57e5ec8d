// Form: window creation, placement, modal showing, painting, the mouse rules of the controls, the
// keyboard focus and the dpi.
#include "ui/win/Form.h"

#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/FileError.h"
#include "ui/win/Application.h"
#include "ui/win/Art.h"
#include "ui/win/Dpi.h"
#include "ui/win/FormAccessible.h"

#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace ui {

namespace {

constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;  // the fixed dialog frame: no icon, no sizing

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure, const std::string& name)
{
    WNDCLASSEXA windowClass{};
    if (GetClassInfoExA(instance, name.c_str(), &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;  // a double click's second press arrives as its own message
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = name.c_str();
    if (!RegisterClassExA(&windowClass))
        throw std::runtime_error("Cannot register the window class. " +
                                 platform::DescribeOsError(static_cast<int>(GetLastError())));
}

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

int CentredOrigin(int areaOrigin, int areaSize, int size)
{
    const int origin = areaOrigin + (areaSize - size) / 2;
    return origin < 0 ? 0 : origin;
}

template <typename Visitor>
decltype(auto) Visit(const std::variant<Bevel, Picture, Label, FlatButton>& control, Visitor&& visitor)
{
    return std::visit(std::forward<Visitor>(visitor), control);
}

const RECT& BoundsOf(const std::variant<Bevel, Picture, Label, FlatButton>& control)
{
    return Visit(control, [](const auto& c) -> const RECT& { return c.Bounds(); });
}

Role RoleOf(const std::variant<Bevel, Picture, Label, FlatButton>& control)
{
    return Visit(control, [](const auto& c) { return c.AccessibleRole(); });
}

bool KeyDown(int key) { return GetKeyState(key) < 0; }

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
      scale_{owner ? owner->Dpi() : WindowDpi(nullptr)}
{
    application_.FormCreated(*this);
}

// The screen reader's object is forgotten before the window goes: a WM_GETOBJECT that arrives
// during the destruction (an in-process event hook may send one) gets no object of this form.
Form::~Form()
{
    application_.FormDestroyed(*this);
    destroyedByOwner_ = true;  // not closed by the user: no quit request, no new screen-reader object
    if (accessible_) {
        accessible_->Disconnect();  // a screen reader may still hold it
        accessible_.Reset();        // forgotten before the window goes: a late WM_GETOBJECT gets none
    }
    if (window_) DestroyWindow(window_);
}

template <typename T>
T& Form::AddControl(T&& control)
{
    controls_.push_back(std::make_unique<Control>(std::forward<T>(control)));
    T& added = std::get<T>(*controls_.back());
    added.Layout(application_.Instance(), scale_);
    Invalidate(added.Bounds());
    return added;
}

Bevel& Form::Add(const BevelSettings& settings) { return AddControl(Bevel(settings)); }
Picture& Form::Add(const PictureSettings& settings) { return AddControl(Picture(settings)); }
Label& Form::Add(const LabelSettings& settings) { return AddControl(Label(settings)); }
FlatButton& Form::Add(const FlatButtonSettings& settings) { return AddControl(FlatButton(settings)); }

void Form::SetReadingOrder(std::vector<Ref> controls)
{
    order_.clear();
    for (const Ref& ref : controls)
        if (Control* control = Find(std::visit([](auto* c) -> const void* { return c; }, ref))) order_.push_back(control);
    focused_ = -1;
    MoveFocus(1);
}

Form::Control* Form::Find(const void* address) const
{
    for (const auto& control : controls_)
        if (Visit(*control, [](const auto& c) -> const void* { return &c; }) == address) return control.get();
    return nullptr;
}

int Form::IndexOf(const Control* control) const
{
    const auto found = std::find(order_.begin(), order_.end(), control);
    return found == order_.end() ? -1 : static_cast<int>(found - order_.begin());
}

HWND Form::Handle()
{
    MakeWindow();
    return window_;
}

// Made at its size and centred, so that it needs no move or resize before it shows, unless the
// screen it lands on has another dpi than the one laid out for.
void Form::MakeWindow()
{
    if (windowMade_) return;
    windowMade_ = true;
    RegisterFormClass(application_.Instance(), &Form::WindowProc, windowClass_);
    const SIZE outer = OuterSize(scale_.dpi);
    const POINT origin = CentredPosition(outer);
    CreateWindowExA(exStyle_, windowClass_.c_str(), caption_.c_str(), kStyle, origin.x, origin.y, outer.cx, outer.cy,
                    owner_ ? owner_->Handle() : nullptr, nullptr, application_.Instance(), this);
    if (!window_)
        throw std::runtime_error("Cannot create the window. " + platform::DescribeOsError(static_cast<int>(GetLastError())));
    const int dpi = WindowDpi(window_);
    if (dpi != scale_.dpi)
        ApplyDpi(dpi);
    else
        FitClientArea();
}

void Form::SetCaption(const platform::AnsiText& caption)
{
    caption_ = caption;
    if (window_) SetWindowTextA(window_, caption.c_str());
}

platform::AnsiText Form::Caption() const
{
    if (!window_) return caption_;
    platform::AnsiText caption(static_cast<size_t>(GetWindowTextLengthA(window_)) + 1, '\0');
    caption.resize(static_cast<size_t>(GetWindowTextA(window_, &caption[0], static_cast<int>(caption.size()))));
    return caption;
}

void Form::SetLabelText(Label& label, const platform::AnsiText& text)
{
    Invalidate(label.SetText(text));
    NotifyElement(EVENT_OBJECT_NAMECHANGE, IndexOf(Find(&label)));
}

void Form::SetName(Picture& picture, const platform::AnsiText& name)
{
    picture.SetName(name);
    NotifyElement(EVENT_OBJECT_NAMECHANGE, IndexOf(Find(&picture)));
}

bool Form::Visible() const { return window_ && IsWindowVisible(window_); }

void Form::Show()
{
    if (Visible()) return;
    if (onShow) application_.Guarded(onShow);
    MakeWindow();
    PlaceAtFirstAppearance();
    InitialiseFocusCue();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

void Form::ShowModal()
{
    MakeWindow();  // before the owner is disabled: a window that cannot be made leaves it as it was
    HWND ownerWindow = owner_ ? owner_->Handle() : nullptr;
    modal_ = true;
    modalDone_ = false;
    SetFocusTo(-1);
    MoveFocus(1);
    if (ownerWindow) EnableWindow(ownerWindow, FALSE);
    Show();
    MSG message;
    while (!modalDone_) {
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
    ShowWindow(window_, SW_HIDE);
    if (ownerWindow) SetActiveWindow(ownerWindow);
    modal_ = false;
}

void Form::Close()
{
    if (modal_) {
        modalDone_ = true;
    } else if (application_.MainForm() == this) {
        DestroyWindow(window_);
    } else {
        ShowWindow(window_, SW_HIDE);
    }
}

POINT Form::CentredPosition(SIZE outer)
{
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (placement_ == Placement::OwnerCenter && owner_) GetWindowRect(owner_->Handle(), &area);
    return {CentredOrigin(area.left, area.right - area.left, outer.cx),
            CentredOrigin(area.top, area.bottom - area.top, outer.cy)};
}

// The window was centred when it was made; it moves only when its size or its owner has changed since.
void Form::PlaceAtFirstAppearance()
{
    if (placed_ || !window_) return;
    placed_ = true;
    RECT own;
    GetWindowRect(window_, &own);
    const POINT origin = CentredPosition({own.right - own.left, own.bottom - own.top});
    if (origin.x != own.left || origin.y != own.top)
        SetWindowPos(window_, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    for (const auto& control : controls_)
        std::visit([this](auto& c) { c.Layout(application_.Instance(), scale_); }, *control);
    if (window_) InvalidateRect(window_, nullptr, FALSE);
}

// Lays every control out at dpi and sizes the window to the scaled client area.
void Form::ApplyDpi(int dpi)
{
    LayOut(dpi);
    const SIZE outer = OuterSize(dpi);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    FitClientArea();
}

// Lays out once and takes the suggested rectangle, then corrects its size where the frame the
// system drew differs from the one it computed (Wine draws the frame at the system dpi), so the
// client area is exact.
void Form::OnDpiChanged(int dpi, const RECT& suggested)
{
    LayOut(dpi);
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    FitClientArea();
}

void Form::FitClientArea()
{
    RECT outer, client;
    GetWindowRect(window_, &outer);
    GetClientRect(window_, &client);
    const int dx = scale_(designClient_.cx) - client.right, dy = scale_(designClient_.cy) - client.bottom;
    if (dx == 0 && dy == 0) return;
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Per-monitor (v2) Windows asks for the size at the new dpi before it suggests one: the exact
// scaled client area, not the frame and client scaled as one.
bool Form::OnGetDpiScaledSize(int dpi, SIZE& size) const
{
    size = OuterSize(dpi);
    return true;
}

UINT Form::ActivateElementMessage()
{
    static const UINT message = RegisterWindowMessageA("PrivacySwitch.ActivateElement");
    return message;
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
        // Only the window's own creation binds it; a later WM_NCCREATE carries no form of ours.
        if (form) return TRUE;
        form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    if (!form) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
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
    if (message != 0 && message == ActivateElementMessage()) {
        if (wParam < order_.size() && IsWindowEnabled(window_)) Click(*order_[wParam]);
        return 0;
    }
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(window_, &client);
        PaintInto(reinterpret_cast<HDC>(wParam), client);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // OnPaint covers every pixel
    case WM_LBUTTONDOWN: OnLeftButtonDown(PointOf(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnLeftButtonDoubleClick(); return 0;
    case WM_LBUTTONUP: OnLeftButtonUp(PointOf(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_CAPTURECHANGED: OnCaptureLost(); return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(wParam, lParam)) return 0;
        break;
    case WM_KEYUP:
        if (OnKeyUp(wParam)) return 0;
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: OnFocusChanged(); return 0;
    // A form is a top-level window: a change of its UI state comes straight back as the update,
    // as DefWindowProc does it on Windows. The form keeps the state itself, since Wine does not.
    case WM_CHANGEUISTATE: SendMessageA(window_, WM_UPDATEUISTATE, wParam, lParam); return 0;
    case WM_UPDATEUISTATE: OnUpdateUiState(LOWORD(wParam), HIWORD(wParam)); break;
    case WM_GETOBJECT: return OnGetObject(wParam, lParam);
    case WM_DPICHANGED:
        if (lParam && IsScreenDpi(HIWORD(wParam)) && IsPerMonitorAware(window_))
            OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_GETDPISCALEDSIZE:
        return lParam && IsScreenDpi(LOWORD(wParam)) && OnGetDpiScaledSize(LOWORD(wParam), *reinterpret_cast<SIZE*>(lParam));
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY:
        if (!destroyedByOwner_ && application_.MainForm() == this) PostQuitMessage(0);
        return 0;
    default:
        // Every paint reads the scheme afresh: a change of it needs only a repaint.
        if (ChangesColours(message, wParam)) InvalidateRect(window_, nullptr, FALSE);
        break;
    }
    return DefWindowProcA(window_, message, wParam, lParam);
}

void Form::OnPaint()
{
    ScopedPaint paint(window_);
    PaintInto(paint.Get(), paint.Area());
}

// Drawn off screen, then copied, so nothing flickers; in bands of rows, so the buffer stays a small
// part of the window's size rather than a whole client area held at every start.
void Form::PaintInto(HDC dc, const RECT& area)
{
    constexpr int kBandHeight = 64;
    const int width = area.right - area.left;
    if (width <= 0 || area.bottom <= area.top) return;
    ScopedMemoryDc buffer(dc);
    ScopedBitmap canvas = ColourSection(width, kBandHeight);
    if (!buffer.Get() || !canvas.Get())
        throw std::runtime_error("Cannot paint the window. " + platform::DescribeOsError(static_cast<int>(GetLastError())));
    ScopedSelect select(buffer.Get(), canvas.Get());
    const Palette palette = application_.Colours().Current();
    const bool focusCue = FocusCueShown();
    for (int top = area.top; top < area.bottom; top += kBandHeight) {
        const RECT band{area.left, top, area.right, std::min<LONG>(top + kBandHeight, area.bottom)};
        SetViewportOrgEx(buffer.Get(), -band.left, -band.top, nullptr);  // the band's controls in client coordinates
        SetBkColor(buffer.Get(), palette.window);
        ExtTextOutA(buffer.Get(), 0, 0, ETO_OPAQUE, &band, nullptr, 0, nullptr);
        RECT overlap;
        for (const auto& control : controls_) {
            if (IntersectRect(&overlap, &BoundsOf(*control), &band))
                Visit(*control, [&](const auto& c) { c.Paint(buffer.Get(), palette); });
        }
        const RECT focus = focusCue ? FocusRect(focused_) : RECT{};
        if (focusCue && IntersectRect(&overlap, &focus, &band)) DrawFocusOutline(buffer.Get(), focus, palette);
        BitBlt(dc, band.left, band.top, width, band.bottom - band.top, buffer.Get(), band.left, band.top, SRCCOPY);
    }
}

Form::Control* Form::ControlAt(POINT point)
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (PtInRect(&BoundsOf(**it), point)) return it->get();
    return nullptr;
}

// A push button that acts takes the focus, however it was worked: so the focus is back on the
// button that opened a dialog when the dialog closes.
void Form::Click(Control& control)
{
    const int element = IndexOf(&control);
    if (element >= 0 && RoleOf(control) == Role::PushButton) SetFocusTo(element);
    const ClickHandler handler = Visit(control, [](const auto& c) -> ClickHandler { return c.OnClick(); });
    if (handler) application_.Guarded(handler);
}

void Form::OnLeftButtonDown(POINT point)
{
    SetCapture(window_);
    pressed_ = ControlAt(point);
    if (auto* button = pressed_ ? std::get_if<FlatButton>(pressed_) : nullptr) {
        button->SetPressed(true);
        Invalidate(button->Bounds());
    }
}

// The second press of a double click makes no click of its own, so the double click acts once.
void Form::OnLeftButtonDoubleClick()
{
    pressed_ = nullptr;
    SetCapture(window_);
}

void Form::OnLeftButtonUp(POINT point)
{
    Control* target = pressed_;
    pressed_ = nullptr;
    if (GetCapture() == window_) ReleaseCapture();
    if (auto* button = target ? std::get_if<FlatButton>(target) : nullptr) {
        button->SetPressed(false);
        Invalidate(button->Bounds());
    }
    if (target && ControlAt(point) == target) Click(*target);
}

// Another window took the mouse: the press is over, and a pressed button is drawn raised again.
void Form::OnCaptureLost()
{
    if (auto* button = pressed_ ? std::get_if<FlatButton>(pressed_) : nullptr) {
        button->SetPressed(false);
        Invalidate(button->Bounds());
    }
    pressed_ = nullptr;
}

void Form::OnMouseMove(POINT point)
{
    Control* control = ControlAt(point);
    SetHotButton(control ? std::get_if<FlatButton>(control) : nullptr);
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
    TrackMouseEvent(&track);
}

void Form::OnMouseLeave() { SetHotButton(nullptr); }

void Form::SetHotButton(FlatButton* button)
{
    if (button == hotButton_) return;
    if (hotButton_) {
        hotButton_->SetHot(false);
        Invalidate(hotButton_->Bounds());
    }
    hotButton_ = button;
    if (hotButton_) {
        hotButton_->SetHot(true);
        Invalidate(hotButton_->Bounds());
    }
}

void Form::OnClose() { Close(); }

// Space acts on its release, as a push button does, and Enter at once; a key held down acts once.
// Alt+F4 and Alt+Space arrive as system keys and stay with DefWindowProc.
bool Form::OnKeyDown(WPARAM key, LPARAM flags)
{
    const bool repeated = (flags & (1 << 30)) != 0;
    switch (key) {
    case VK_TAB:
        if (KeyDown(VK_CONTROL)) return false;
        ShowFocusCue();
        MoveFocus(KeyDown(VK_SHIFT) ? -1 : 1);
        return true;
    case VK_SPACE:
        ShowFocusCue();
        if (!repeated) spacePressed_ = focused_;
        return true;
    case VK_RETURN:
        ShowFocusCue();
        if (!repeated && focused_ >= 0) Click(*order_[focused_]);
        return true;
    case VK_ESCAPE:
        if (!escapeCloses_) return false;
        Close();
        return true;
    default: return false;
    }
}

bool Form::OnKeyUp(WPARAM key)
{
    if (key != VK_SPACE) return false;
    const int pressed = std::exchange(spacePressed_, -1);
    if (pressed >= 0 && pressed == focused_) Click(*order_[pressed]);
    return true;
}

void Form::OnFocusChanged()
{
    spacePressed_ = -1;
    if (focused_ < 0) return;
    Invalidate(FocusRect(focused_));
    if (GetFocus() == window_) NotifyElement(EVENT_OBJECT_FOCUS, focused_);
}

// The focus cue starts hidden, until the keyboard is used, unless the user has asked Windows to
// show keyboard cues always; a dialog opened from a form that shows it shows it from the start.
void Form::InitialiseFocusCue()
{
    BOOL alwaysShown = FALSE;
    SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &alwaysShown, 0);
    const bool ownerShowsIt = owner_ && !owner_->hideFocus_;
    SendMessageA(window_, WM_CHANGEUISTATE, MAKEWPARAM(alwaysShown || ownerShowsIt ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS),
                 0);
}

void Form::OnUpdateUiState(WORD action, WORD flags)
{
    if (!(flags & UISF_HIDEFOCUS) || (action != UIS_SET && action != UIS_CLEAR)) return;
    hideFocus_ = action == UIS_SET;
    if (focused_ >= 0) Invalidate(FocusRect(focused_));
}

void Form::ShowFocusCue() { SendMessageA(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0); }

bool Form::FocusCueShown() const
{
    return focused_ >= 0 && window_ && GetFocus() == window_ && !hideFocus_;
}

// The next push button in reading order, round the end; step -1 goes back.
void Form::MoveFocus(int step)
{
    const int count = ElementCount();
    const int start = focused_ >= 0 ? focused_ : (step > 0 ? count - 1 : 0);
    for (int n = 1; n <= count; ++n) {
        const int index = ((start + step * n) % count + count) % count;
        if (RoleOf(*order_[index]) == Role::PushButton) {
            SetFocusTo(index);
            return;
        }
    }
}

void Form::SetFocusTo(int index)
{
    if (index == focused_) return;
    if (focused_ >= 0) Invalidate(FocusRect(focused_));
    spacePressed_ = -1;
    focused_ = index;
    if (focused_ < 0) return;
    Invalidate(FocusRect(focused_));
    if (window_ && GetFocus() == window_) NotifyElement(EVENT_OBJECT_FOCUS, focused_);
}

RECT Form::FocusRect(int index) const
{
    RECT area = BoundsOf(*order_[index]);
    InflateRect(&area, -scale_(3), -scale_(3));
    return area;
}

Element Form::ElementAt(int index) const
{
    const Control& control = *order_[index];
    return {RoleOf(control), Visit(control, [](const auto& c) { return std::string(c.Name()); }), BoundsOf(control)};
}

// The topmost element under the point; a control that is no element (a text painted over a
// picture, say) lets the element under it answer.
int Form::ElementAt(POINT client) const
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if (!PtInRect(&BoundsOf(**it), client)) continue;
        const int index = IndexOf(it->get());
        if (index >= 0) return index;
    }
    return -1;
}

int Form::FocusedElement() const { return focused_; }

void Form::FocusElement(int index)
{
    if (index < 0 || index >= ElementCount() || RoleOf(*order_[index]) != Role::PushButton) return;
    SetFocusTo(index);
}

void Form::ActivateElement(int index)
{
    if (index >= 0 && ActivateElementMessage()) PostMessageA(window_, ActivateElementMessage(), static_cast<WPARAM>(index), 0);
}

void Form::NotifyElement(DWORD event, int index) const
{
    if (window_ && index >= 0) NotifyWinEvent(event, window_, OBJID_CLIENT, index + 1);
}

void Form::Invalidate(const RECT& area)
{
    if (window_) InvalidateRect(window_, &area, FALSE);
}

}  // namespace ui
