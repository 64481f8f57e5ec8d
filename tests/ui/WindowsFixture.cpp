/*
 * Creates both forms for each test and drives them with sent messages, which the window handles
 * before the helper returns. A call that opens a modal dialog therefore blocks, so WhileModal must
 * come first: it stores one action and starts a thread timer, which the dialog's own message loop
 * dispatches. The single slot is shared by the whole program, and a second WhileModal before the
 * first has fired replaces its action.
 */
#include "WindowsFixture.h"

#include "identity/ProductIdentity.h"
#include "log/RunLog.h"

namespace {

// Negative coordinates survive as 16-bit two's complement: -5 becomes 0xFFFB. (368, 175) packs to
// 0x00AF0170, y in the high word.
LPARAM At(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)), static_cast<WORD>(static_cast<short>(y))); }

std::function<void()>& PendingModalAction()
{
    static std::function<void()> action;
    return action;
}

void CALLBACK RunPendingModalAction(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    // The slot is emptied before the action runs, so the action may itself arm another one.
    std::function<void()> action = std::move(PendingModalAction());
    PendingModalAction() = nullptr;
    if (action) action();
}

}  // namespace

WindowsFixture::WindowsFixture()
{
    ProductIdentity = {.DisplayName = "Quenlar Pro",
                       .VersionText = "2.5",
                       .EditionKind = "Normal",
                       .WebsiteUrl = "https://www.example.com/",
                       .OrderPageUrl = "https://www.example.com/order.html",
                       .SupportEmail = "support@example.com"};
    OpenLog("record.log");
    formMain = std::make_unique<TFormMain>(application);
    FormMain = formMain.get();
    formAbout = std::make_unique<TFormAbout>(application, formMain->Form());
    FormAbout = formAbout.get();
}

// The dialog goes before the main form it was built on, and the queue is drained so that leftover
// messages do not reach the next test.
WindowsFixture::~WindowsFixture()
{
    FormAbout = nullptr;
    FormMain = nullptr;
    formAbout.reset();
    formMain.reset();
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {}
}

void WindowsFixture::Click(HWND window, int x, int y) { PressAndRelease(window, {x, y}, {x, y}); }

void WindowsFixture::PressAndRelease(HWND window, POINT press, POINT release)
{
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(press.x, press.y));
    SendMessageA(window, WM_LBUTTONUP, 0, At(release.x, release.y));
}

void WindowsFixture::DoubleClick(HWND window, int x, int y)
{
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    SendMessageA(window, WM_LBUTTONUP, 0, At(x, y));
    SendMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, At(x, y));
    SendMessageA(window, WM_LBUTTONUP, 0, At(x, y));
}

void WindowsFixture::RightClick(HWND window, int x, int y)
{
    SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, At(x, y));
    SendMessageA(window, WM_RBUTTONUP, 0, At(x, y));
}

void WindowsFixture::Key(HWND window, WPARAM key, LPARAM pressFlags)
{
    SendMessageA(window, WM_KEYDOWN, key, 1 | pressFlags);
    SendMessageA(window, WM_KEYUP, key, 1 | (LPARAM(1) << 30) | (LPARAM(1) << 31));
}

void WindowsFixture::ShiftTab(HWND window)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    // The high bit means "held down" to GetKeyState; it is cleared again below, or later keys
    // would count as shifted.
    keys[VK_SHIFT] |= 0x80;
    SetKeyboardState(keys);
    Key(window, VK_TAB);
    keys[VK_SHIFT] &= static_cast<BYTE>(~0x80);
    SetKeyboardState(keys);
}

std::string WindowsFixture::Focused(const ui::Form& form)
{
    const ui::ControlIndex focused = form.Controls().Focused();
    return focused == ui::ControlIndex::None ? "" : form.Controls().NameOf(focused).Bytes();
}

std::vector<COLORREF> WindowsFixture::PrintedPixels(HWND window, const RECT& area)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    RECT client;
    GetClientRect(window, &client);
    // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    std::vector<COLORREF> pixels;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) pixels.push_back(GetPixel(dc, x, y));
    // A bitmap cannot be deleted properly while selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

void WindowsFixture::WhileModal(std::function<void()> inside)
{
    PendingModalAction() = std::move(inside);
    SetTimer(nullptr, 0, 20, &RunPendingModalAction);
}
