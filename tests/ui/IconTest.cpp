// The program's icon: the main window hands it to the task bar and Alt+Tab at its dpi, while the
// caption bars of both forms show none.
#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "ui/win/ScopedWin.h"

#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {

HICON AskIcon(HWND window, WPARAM kind) { return reinterpret_cast<HICON>(SendMessageA(window, WM_GETICON, kind, 0)); }

// An icon's width and height; 0 x 0 for a handle that is no icon (any more).
SIZE IconSize(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return {0, 0};
    BITMAP bitmap{};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    const SIZE size{bitmap.bmWidth, info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2};
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

// As per-monitor Windows moves a window to a screen of dpi.
void MoveToScreenOfDpi(HWND window, int dpi)
{
    RECT rect;
    GetWindowRect(window, &rect);
    SIZE size{};
    SendMessageA(window, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(dpi), reinterpret_cast<LPARAM>(&size));
    const RECT suggested{rect.left, rect.top, rect.left + size.cx, rect.top + size.cy};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

}  // namespace

using IconTest = WindowsFixture;

// ICON_BIG at the big icon's size, ICON_SMALL and ICON_SMALL2 at the small one's, for the window's
// dpi; after a move to a screen of another dpi, at that one's, and the handles given out before
// stay icons (the shell may still draw them).
TEST_F(IconTest, MainWindowGivesTheShellItsIconAtItsDpi)
{
    formMain->Form().Show();
    const int dpi = formMain->Form().Dpi();
    const ui::ScopedWindowDc screen(nullptr);
    ASSERT_EQ(dpi, GetDeviceCaps(screen.Get(), LOGPIXELSY)) << "the window has the system dpi";
    struct Case {
        WPARAM kind;
        int side;  // at the system dpi
    };
    const Case cases[] = {{ICON_BIG, GetSystemMetrics(SM_CXICON)},
                          {ICON_SMALL, GetSystemMetrics(SM_CXSMICON)},
                          {ICON_SMALL2, GetSystemMetrics(SM_CXSMICON)}};
    std::vector<HICON> before;
    for (const Case& c : cases) {
        const HICON icon = AskIcon(MainWindow(), c.kind);
        const SIZE size = IconSize(icon);
        EXPECT_EQ(size.cx, c.side) << "kind " << c.kind;
        EXPECT_EQ(size.cy, c.side) << "kind " << c.kind;
        EXPECT_EQ(AskIcon(MainWindow(), c.kind), icon) << "kind " << c.kind << ": made once";
        before.push_back(icon);
    }

    const int other = dpi * 2;
    MoveToScreenOfDpi(MainWindow(), other);
    ASSERT_EQ(formMain->Form().Dpi(), other);
    for (size_t n = 0; n < std::size(cases); ++n) {
        const SIZE size = IconSize(AskIcon(MainWindow(), cases[n].kind));
        EXPECT_EQ(size.cx, MulDiv(cases[n].side, other, dpi)) << "kind " << cases[n].kind << " at " << other << " dpi";
        EXPECT_EQ(size.cy, MulDiv(cases[n].side, other, dpi)) << "kind " << cases[n].kind << " at " << other << " dpi";
        EXPECT_EQ(IconSize(before[n]).cx, cases[n].side) << "kind " << cases[n].kind << ": the first handle is still an icon";
    }
    EXPECT_EQ(AskIcon(MainWindow(), 7), nullptr) << "no icon of a kind there is none of";
}

// The dialog frame draws the icon the window or its class holds, and the system menu's hit area
// at the caption's left end comes with it: neither form holds one, and that end is plain caption.
// The About dialog is owned (no task-bar button) and answers no icon at all.
TEST_F(IconTest, CaptionBarsShowNoIcon)
{
    formMain->Form().Show();
    for (HWND window : {MainWindow(), AboutWindow()}) {
        EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME, 0);
        EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICON), 0);
        EXPECT_EQ(GetClassLongPtrA(window, GCLP_HICONSM), 0);
        EXPECT_EQ(DefWindowProcA(window, WM_GETICON, ICON_BIG, 0), 0) << "an icon set on the window";
        EXPECT_EQ(DefWindowProcA(window, WM_GETICON, ICON_SMALL, 0), 0) << "an icon set on the window";
        const RECT outer = WindowRect(window);
        POINT client{0, 0};
        ClientToScreen(window, &client);
        const int frame = client.x - outer.left;
        const int captionMiddle = (outer.top + frame + client.y) / 2;
        for (const int x : {outer.left + frame + 2, outer.left + frame + GetSystemMetrics(SM_CXSMICON) / 2}) {
            EXPECT_EQ(SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(x, captionMiddle)), HTCAPTION)
                << "x " << x << ", y " << captionMiddle << " is the system menu's icon";
        }
    }
    for (const WPARAM kind : {ICON_BIG, ICON_SMALL, ICON_SMALL2}) EXPECT_EQ(AskIcon(AboutWindow(), kind), nullptr);
}
