// ControlHost: painting (in the system's colours), the mouse rules, the keyboard focus and the reading
// order of a form's controls.
#include "ui/win/ControlHost.h"

#include <windowsx.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/FileError.h"
#include "ui/win/Application.h"
#include "ui/win/Art.h"
#include "ui/win/SystemColours.h"

namespace ui {

namespace {

POINT PointOf(LPARAM lParam) { return {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool KeyDown(int key) { return GetKeyState(key) < 0; }

}  // namespace

ControlHost::ControlHost(Application& application, const Scale& scale) : application_(application), scale_(scale) {}

ControlIndex ControlHost::AddedLast()
{
    const ControlIndex added{controls_.size() - 1};
    std::visit([this](auto& control) { control.Layout(application_.Instance(), scale_); }, At(added));
    Invalidate(BoundsOf(added));
    return added;
}

void ControlHost::SetReadingOrder(std::vector<ControlIndex> controls)
{
    for (const ControlIndex control : controls) At(control);  // throws for an index that names no control
    reading_ = std::move(controls);
    focused_ = ControlIndex::None;
    MoveFocus(1);
}

void ControlHost::SetText(ControlId<Label> label, const platform::AnsiText& text)
{
    Invalidate(std::get<Label>(At(label.index)).SetText(text));
    Notify(EVENT_OBJECT_NAMECHANGE, label.index);
}

void ControlHost::SetName(ControlId<Picture> picture, const platform::AnsiText& name)
{
    std::get<Picture>(At(picture.index)).SetName(name);
    Notify(EVENT_OBJECT_NAMECHANGE, picture.index);
}

bool ControlHost::IsRead(ControlIndex control) const { return std::ranges::find(reading_, control) != reading_.end(); }

Role ControlHost::RoleOf(ControlIndex control) const
{
    return std::visit([](const auto& c) { return c.AccessibleRole(); }, At(control));
}

const platform::AnsiText& ControlHost::NameOf(ControlIndex control) const
{
    return std::visit([](const auto& c) -> const platform::AnsiText& { return c.Name(); }, At(control));
}

const RECT& ControlHost::BoundsOf(ControlIndex control) const
{
    return std::visit([](const auto& c) -> const RECT& { return c.Bounds(); }, At(control));
}

// The topmost control under the point; one that is not read (a text painted over a picture, say)
// lets the one under it answer.
ControlIndex ControlHost::ReadControlAt(POINT client) const
{
    for (size_t index = controls_.size(); index-- > 0;) {
        const ControlIndex control{index};
        if (PtInRect(&BoundsOf(control), client) && IsRead(control)) return control;
    }
    return ControlIndex::None;
}

ControlIndex ControlHost::ControlAt(POINT point) const
{
    for (size_t index = controls_.size(); index-- > 0;) {
        const ControlIndex control{index};
        if (PtInRect(&BoundsOf(control), point)) return control;
    }
    return ControlIndex::None;
}

void ControlHost::Focus(ControlIndex control)
{
    if (IsRead(control) && RoleOf(control) == Role::PushButton) SetFocusTo(control);
}

void ControlHost::FocusFirst()
{
    SetFocusTo(ControlIndex::None);
    MoveFocus(1);
}

void ControlHost::ClickLater(ControlIndex control) const
{
    if (window_ && control != ControlIndex::None && clickMessage_)
        PostMessageA(window_, clickMessage_, static_cast<WPARAM>(control), 0);
}

// Any program can post the click message with any number: only a control of the reading order,
// which a screen reader can name, is clicked.
void ControlHost::ClickPosted(WPARAM control)
{
    const ControlIndex posted{control};
    if (IsRead(posted)) Click(posted);
}

// A push button that acts takes the focus, however it was worked: so the focus is back on the
// button that opened a dialog when the dialog closes.
void ControlHost::Click(ControlIndex control)
{
    if (IsRead(control) && RoleOf(control) == Role::PushButton) SetFocusTo(control);
    const ClickHandler* handler = std::visit([](const auto& c) { return c.OnClick(); }, At(control));
    if (handler) application_.Guarded(ClickHandler(*handler));  // a copy: the handler may change the controls
}

void ControlHost::LayOut(const Scale& scale)
{
    scale_ = scale;
    for (auto& control : controls_) std::visit([this](auto& c) { c.Layout(application_.Instance(), scale_); }, control);
}

bool ControlHost::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    result = 0;
    switch (message) {
    case WM_PAINT: OnPaint(); return true;
    case WM_PRINTCLIENT: OnPrintClient(reinterpret_cast<HDC>(wParam)); return true;
    case WM_ERASEBKGND: result = 1; return true;  // OnPaint covers every pixel
    case WM_LBUTTONDOWN: OnLeftButtonDown(PointOf(lParam)); return true;
    case WM_LBUTTONDBLCLK: OnLeftButtonDoubleClick(); return true;
    case WM_LBUTTONUP: OnLeftButtonUp(PointOf(lParam)); return true;
    case WM_MOUSEMOVE: OnMouseMove(PointOf(lParam)); return true;
    case WM_MOUSELEAVE: SetHot(ControlIndex::None); return true;
    case WM_CAPTURECHANGED: OnCaptureLost(); return true;
    case WM_KEYDOWN: return OnKeyDown(wParam, lParam);
    case WM_KEYUP: return OnKeyUp(wParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS: OnFocusChanged(); return true;
    // A form is a top-level window: a change of its UI state comes straight back as the update,
    // as DefWindowProc does it on Windows. The host keeps the state itself, since Wine does not.
    case WM_CHANGEUISTATE: SendMessageA(window_, WM_UPDATEUISTATE, wParam, lParam); return true;
    case WM_UPDATEUISTATE: OnUpdateUiState(LOWORD(wParam), HIWORD(wParam)); return false;
    default:
        // Every paint reads the scheme afresh: a change of it needs only a repaint.
        if (ChangesColours(message, wParam)) InvalidateRect(window_, nullptr, FALSE);
        return false;
    }
}

void ControlHost::OnPaint()
{
    ScopedPaint paint(window_);
    if (!PaintInto(paint.Get(), paint.Area()))
        throw std::runtime_error("Cannot paint the window. " + platform::DescribeOsError(static_cast<int>(GetLastError())));
}

// Any program can send WM_PRINTCLIENT with any handle: only a device context of this process is
// painted into (another process's handle is no object here), and a print that cannot be made does
// nothing rather than raise an error box for another program.
void ControlHost::OnPrintClient(HDC dc)
{
    switch (GetObjectType(dc)) {
    case OBJ_DC:
    case OBJ_MEMDC:
    case OBJ_METADC:
    case OBJ_ENHMETADC: break;
    default: return;
    }
    RECT client;
    if (GetClientRect(window_, &client)) PaintInto(dc, client);
}

// Drawn off screen, then copied, so nothing flickers; in bands of rows, so the buffer stays a small
// part of the window's size rather than a whole client area held at every start. False: the buffer
// could not be made (GetLastError says why), and nothing was painted.
bool ControlHost::PaintInto(HDC dc, const RECT& area)
{
    constexpr int kBandHeight = 64;
    const int width = area.right - area.left;
    if (width <= 0 || area.bottom <= area.top) return true;
    ScopedMemoryDc buffer(dc);
    ScopedBitmap canvas = ColourSection(width, kBandHeight);
    if (!buffer.Get() || !canvas.Get()) return false;
    ScopedSelect select(buffer.Get(), canvas.Get());
    const bool focusCue = FocusCueShown();
    const Palette palette = application_.Colours().Current(focusCue);
    for (int top = area.top; top < area.bottom; top += kBandHeight) {
        const RECT band{area.left, top, area.right, std::min<LONG>(top + kBandHeight, area.bottom)};
        SetViewportOrgEx(buffer.Get(), -band.left, -band.top, nullptr);  // the band's controls in client coordinates
        SetBkColor(buffer.Get(), palette.window);
        ExtTextOutA(buffer.Get(), 0, 0, ETO_OPAQUE, &band, nullptr, 0, nullptr);
        RECT overlap;
        for (const auto& control : controls_) {
            std::visit(
                [&](const auto& c) {
                    if (IntersectRect(&overlap, &c.Bounds(), &band)) c.Paint(buffer.Get(), palette);
                },
                control);
        }
        const RECT focus = focusCue ? FocusRect(focused_) : RECT{};
        if (focusCue && IntersectRect(&overlap, &focus, &band)) DrawFocusOutline(buffer.Get(), focus, palette);
        BitBlt(dc, band.left, band.top, width, band.bottom - band.top, buffer.Get(), band.left, band.top, SRCCOPY);
    }
    return true;
}

void ControlHost::OnLeftButtonDown(POINT point)
{
    SetCapture(window_);
    SetPressed(ControlAt(point));
}

// The second press of a double click makes no click of its own, so the double click acts once.
void ControlHost::OnLeftButtonDoubleClick()
{
    SetPressed(ControlIndex::None);
    SetCapture(window_);
}

// The pressed control keeps the pointer, as a captured mouse does: a release anywhere inside its
// bounds clicks it, also where another control lies over it there.
void ControlHost::OnLeftButtonUp(POINT point)
{
    const ControlIndex target = pressed_;
    SetPressed(ControlIndex::None);
    if (GetCapture() == window_) ReleaseCapture();
    if (target != ControlIndex::None && PtInRect(&BoundsOf(target), point)) Click(target);
}

// Another window took the mouse: the press is over, and a pressed button is drawn raised again.
void ControlHost::OnCaptureLost() { SetPressed(ControlIndex::None); }

void ControlHost::OnMouseMove(POINT point)
{
    SetHot(ControlAt(point));
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window_, 0};
    TrackMouseEvent(&track);
}

void ControlHost::SetHot(ControlIndex control)
{
    if (control == hot_) return;
    ShowPointer(std::exchange(hot_, control));
    ShowPointer(hot_);
}

void ControlHost::SetPressed(ControlIndex control)
{
    if (control == pressed_) return;
    ShowPointer(std::exchange(pressed_, control));
    ShowPointer(pressed_);
}

// Tells a control whose look follows the pointer how the pointer now stands to it.
void ControlHost::ShowPointer(ControlIndex control)
{
    if (control == ControlIndex::None) return;
    const PointerState pointer{.hot = control == hot_, .pressed = control == pressed_};
    std::visit(
        [&](auto& c) {
            if (c.FollowPointer(pointer)) Invalidate(c.Bounds());
        },
        At(control));
}

// Space acts on its release, as a push button does, and Enter at once; a key held down acts once.
// Alt+F4 and Alt+Space arrive as system keys and stay with DefWindowProc.
bool ControlHost::OnKeyDown(WPARAM key, LPARAM flags)
{
    const bool repeated = (flags & (1 << 30)) != 0;
    switch (key) {
    case VK_TAB:
        if (KeyDown(VK_CONTROL)) return false;
        ShowKeyboardCues();
        MoveFocus(KeyDown(VK_SHIFT) ? -1 : 1);
        return true;
    case VK_SPACE:
        ShowKeyboardCues();
        if (!repeated) spacePressed_ = focused_;
        return true;
    case VK_RETURN:
        ShowKeyboardCues();
        if (!repeated && focused_ != ControlIndex::None) Click(focused_);
        return true;
    default: return false;
    }
}

bool ControlHost::OnKeyUp(WPARAM key)
{
    if (key != VK_SPACE) return false;
    const ControlIndex pressed = std::exchange(spacePressed_, ControlIndex::None);
    if (pressed != ControlIndex::None && pressed == focused_) Click(pressed);
    return true;
}

void ControlHost::OnFocusChanged()
{
    spacePressed_ = ControlIndex::None;
    if (focused_ == ControlIndex::None) return;
    Invalidate(FocusRect(focused_));
    if (GetFocus() == window_) Notify(EVENT_OBJECT_FOCUS, focused_);
}

void ControlHost::StartKeyboardCues(bool shown)
{
    BOOL alwaysShown = FALSE;
    SystemParametersInfoA(SPI_GETKEYBOARDCUES, 0, &alwaysShown, 0);
    SendMessageA(window_, WM_CHANGEUISTATE, MAKEWPARAM(alwaysShown || shown ? UIS_CLEAR : UIS_SET, UISF_HIDEFOCUS), 0);
}

void ControlHost::OnUpdateUiState(WORD action, WORD flags)
{
    if (!(flags & UISF_HIDEFOCUS) || (action != UIS_SET && action != UIS_CLEAR)) return;
    hideFocus_ = action == UIS_SET;
    if (focused_ != ControlIndex::None) Invalidate(FocusRect(focused_));
}

void ControlHost::ShowKeyboardCues() { SendMessageA(window_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0); }

bool ControlHost::FocusCueShown() const
{
    return focused_ != ControlIndex::None && window_ && GetFocus() == window_ && !hideFocus_;
}

// The next push button in reading order, round the end; step -1 goes back.
void ControlHost::MoveFocus(int step)
{
    const auto count = std::ssize(reading_);
    const auto focused = std::ranges::find(reading_, focused_);
    const auto start = focused != reading_.end() ? focused - reading_.begin() : (step > 0 ? count - 1 : 0);
    for (ptrdiff_t n = 1; n <= count; ++n) {
        const ControlIndex control = reading_[static_cast<size_t>(((start + step * n) % count + count) % count)];
        if (RoleOf(control) == Role::PushButton) {
            SetFocusTo(control);
            return;
        }
    }
}

void ControlHost::SetFocusTo(ControlIndex control)
{
    if (control == focused_) return;
    if (focused_ != ControlIndex::None) Invalidate(FocusRect(focused_));
    spacePressed_ = ControlIndex::None;
    focused_ = control;
    if (focused_ == ControlIndex::None) return;
    Invalidate(FocusRect(focused_));
    if (window_ && GetFocus() == window_) Notify(EVENT_OBJECT_FOCUS, focused_);
}

RECT ControlHost::FocusRect(ControlIndex control) const
{
    RECT area = BoundsOf(control);
    InflateRect(&area, -scale_(3), -scale_(3));
    return area;
}

// The form tells screen readers of a change to a control they read.
void ControlHost::Notify(DWORD event, ControlIndex control) const
{
    if (window_ && announce_ && IsRead(control)) announce_(event, control);
}

void ControlHost::Invalidate(const RECT& area) const
{
    if (window_) InvalidateRect(window_, &area, FALSE);
}

}  // namespace ui
