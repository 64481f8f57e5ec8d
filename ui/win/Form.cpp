// Form: window creation, placement, modal showing, painting and the mouse rules of the controls.
#include "ui/win/Form.h"

#include <windowsx.h>

#include <algorithm>

#include "ui/win/Application.h"

namespace ui {

namespace {

constexpr const char* kFormClass = "PrivacySwitchForm";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;  // the fixed dialog frame: no icon, no sizing

void RegisterFormClass(HINSTANCE instance, WNDPROC procedure)
{
    WNDCLASSEXA windowClass{};
    if (GetClassInfoExA(instance, kFormClass, &windowClass)) return;
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;  // a double click's second press arrives as its own message
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kFormClass;
    RegisterClassExA(&windowClass);
}

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

int CentredOrigin(int areaOrigin, int areaSize, int size)
{
    const int origin = areaOrigin + (areaSize - size) / 2;
    return origin < 0 ? 0 : origin;
}

const RECT& BoundsOf(const std::variant<Bevel, Picture, Label, FlatButton>& control)
{
    return std::visit([](const auto& c) -> const RECT& { return c.Bounds(); }, control);
}

}  // namespace

Form::Form(Application& application, const FormSettings& settings, Form* owner)
    : application_(application), owner_(owner), placement_(settings.placement), windowFont_(settings.font)
{
    RegisterFormClass(application.Instance(), &Form::WindowProc);
    RECT outer{0, 0, settings.clientWidth, settings.clientHeight};
    AdjustWindowRectEx(&outer, kStyle, FALSE, kExStyle);
    const DWORD exStyle = kExStyle | (owner ? 0 : WS_EX_APPWINDOW);
    CreateWindowExA(exStyle, kFormClass, settings.caption.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    outer.right - outer.left, outer.bottom - outer.top, owner ? owner->Handle() : nullptr, nullptr,
                    application.Instance(), this);
    application_.FormCreated(*this);
}

Form::~Form()
{
    application_.FormDestroyed(*this);
    if (window_) {
        destroyedByOwner_ = true;  // not closed by the user: no quit request
        DestroyWindow(window_);
    }
}

template <typename T>
T& Form::AddControl(T&& control)
{
    controls_.push_back(std::make_unique<Control>(std::forward<T>(control)));
    T& added = std::get<T>(*controls_.back());
    Invalidate(added.Bounds());
    return added;
}

Bevel& Form::Add(const BevelSettings& settings) { return AddControl(Bevel(settings)); }
Picture& Form::Add(const PictureSettings& settings) { return AddControl(Picture(application_.Instance(), settings)); }
Label& Form::Add(const LabelSettings& settings) { return AddControl(Label(settings)); }
FlatButton& Form::Add(const FlatButtonSettings& settings) { return AddControl(FlatButton(settings)); }

void Form::SetCaption(const std::string& caption) { SetWindowTextA(window_, caption.c_str()); }

std::string Form::Caption() const
{
    std::string caption(static_cast<size_t>(GetWindowTextLengthA(window_)) + 1, '\0');
    caption.resize(static_cast<size_t>(GetWindowTextA(window_, &caption[0], static_cast<int>(caption.size()))));
    return caption;
}

void Form::SetLabelText(Label& label, const std::string& text) { Invalidate(label.SetText(text)); }

bool Form::Visible() const { return window_ && IsWindowVisible(window_); }

void Form::Show()
{
    if (Visible()) return;
    if (onShow) application_.Guarded(onShow);
    PlaceAtFirstAppearance();
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
}

void Form::ShowModal()
{
    HWND ownerWindow = owner_ ? owner_->Handle() : nullptr;
    modal_ = true;
    modalDone_ = false;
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
    // The owner is enabled before this form hides, so that activation returns to it.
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

void Form::PlaceAtFirstAppearance()
{
    if (placed_) return;
    placed_ = true;
    RECT own;
    GetWindowRect(window_, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (placement_ == Placement::OwnerCenter && owner_) GetWindowRect(owner_->Handle(), &area);
    SetWindowPos(window_, nullptr, CentredOrigin(area.left, area.right - area.left, width),
                 CentredOrigin(area.top, area.bottom - area.top, height), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!form) return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return 1;  // OnPaint covers every pixel
    case WM_LBUTTONDOWN: OnLeftButtonDown(PointOf(lParam)); return 0;
    case WM_LBUTTONDBLCLK: OnLeftButtonDoubleClick(); return 0;
    case WM_LBUTTONUP: OnLeftButtonUp(PointOf(lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return 0;
    case WM_MOUSELEAVE: OnMouseLeave(); return 0;
    case WM_CAPTURECHANGED: OnCaptureLost(); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_DESTROY:
        if (!destroyedByOwner_ && application_.MainForm() == this) PostQuitMessage(0);
        return 0;
    default: return DefWindowProcA(window_, message, wParam, lParam);
    }
}

// Drawn off screen, then copied, so nothing flickers; in bands of rows, so the buffer stays a small
// part of the window's size rather than a whole client area held at every start.
void Form::OnPaint()
{
    constexpr int kBandHeight = 64;
    ScopedPaint paint(window_);
    const RECT& area = paint.Area();
    const int width = area.right - area.left;
    if (width <= 0 || area.bottom <= area.top) return;
    ScopedMemoryDc buffer(paint.Get());
    ScopedBitmap canvas(CreateCompatibleBitmap(paint.Get(), width, kBandHeight));
    ScopedSelect select(buffer.Get(), canvas.Get());
    for (int top = area.top; top < area.bottom; top += kBandHeight) {
        const RECT band{area.left, top, area.right, std::min<LONG>(top + kBandHeight, area.bottom)};
        SetViewportOrgEx(buffer.Get(), -band.left, -band.top, nullptr);  // the band's controls in client coordinates
        SetBkColor(buffer.Get(), RGB(255, 255, 255));
        ExtTextOutA(buffer.Get(), 0, 0, ETO_OPAQUE, &band, nullptr, 0, nullptr);
        for (const auto& control : controls_) {
            RECT overlap;
            if (IntersectRect(&overlap, &BoundsOf(*control), &band))
                std::visit([&](const auto& c) { c.Paint(buffer.Get()); }, *control);
        }
        BitBlt(paint.Get(), band.left, band.top, width, band.bottom - band.top, buffer.Get(), band.left, band.top, SRCCOPY);
    }
}

Form::Control* Form::ControlAt(POINT point)
{
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if (PtInRect(&BoundsOf(**it), point)) return it->get();
    return nullptr;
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
    if (!target || ControlAt(point) != target) return;
    const ClickHandler handler = std::visit(
        [](const auto& c) -> ClickHandler {
            if constexpr (std::is_same_v<std::decay_t<decltype(c)>, Bevel>)
                return {};
            else
                return c.OnClick();
        },
        *target);
    if (handler) application_.Guarded(handler);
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

void Form::Invalidate(const RECT& area)
{
    if (window_) InvalidateRect(window_, &area, FALSE);
}

}  // namespace ui
