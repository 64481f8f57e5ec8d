// The real forms at 120, 144 and 168 dpi, laid out again as a move to a screen of that dpi makes
// Windows ask (WM_GETDPISCALEDSIZE, then WM_DPICHANGED): sizes, positions, art and hit areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../a11y/AccessibleTree.h"
#include "WindowsFixture.h"
#include "platform/SystemLibrary_win.h"

#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace {

int Scaled(int value, int dpi) { return MulDiv(value, dpi, 96); }

// Moves window to a screen of dpi as per-monitor Windows does; returns the suggested rectangle.
RECT MoveToDpi(HWND window, int dpi)
{
    RECT rect;
    GetWindowRect(window, &rect);
    SIZE size{};
    EXPECT_TRUE(SendMessageA(window, WM_GETDPISCALEDSIZE, static_cast<WPARAM>(dpi), reinterpret_cast<LPARAM>(&size)));
    const RECT suggested{rect.left + 10, rect.top + 10, rect.left + 10 + size.cx, rect.top + 10 + size.cy};
    SendMessageA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    return suggested;
}

// What Wine or Windows says the screen is: a window is never made larger than the screen and its
// frame, so a size that fails on a small screen says so beside it.
BOOL CALLBACK CountMonitor(HMONITOR, HDC, LPRECT, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

std::string ScreenText()
{
    int monitors = 0;
    EnumDisplayMonitors(nullptr, nullptr, &CountMonitor, reinterpret_cast<LPARAM>(&monitors));
    return "on a screen of " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
           std::to_string(GetSystemMetrics(SM_CYSCREEN)) + ", " + std::to_string(monitors) + " monitor(s)";
}

COLORREF PixelAt(HWND window, int x, int y) { return WindowsFixture::PrintedPixels(window, {x, y, x + 1, y + 1})[0]; }

// The window's rectangle after each change of its place or size while it lives.
class WindowRectangles {
public:
    explicit WindowRectangles(HWND window)
    {
        Target() = window;
        Seen().clear();
        hook_ = SetWindowsHookExA(WH_CALLWNDPROCRET, &OnMessage, nullptr, GetCurrentThreadId());
    }
    WindowRectangles(const WindowRectangles&) = delete;
    WindowRectangles& operator=(const WindowRectangles&) = delete;
    ~WindowRectangles() { UnhookWindowsHookEx(hook_); }
    bool Hooked() const { return hook_ != nullptr; }
    const std::vector<RECT>& Rectangles() const { return Seen(); }

private:
    static HWND& Target()
    {
        static HWND window;
        return window;
    }
    static std::vector<RECT>& Seen()
    {
        static std::vector<RECT> rectangles;
        return rectangles;
    }
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && sent->hwnd == Target() && sent->message == WM_WINDOWPOSCHANGED) {
            RECT rect;
            GetWindowRect(sent->hwnd, &rect);
            Seen().push_back(rect);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK hook_;
};

}  // namespace

class DpiTest : public WindowsFixture, public ::testing::WithParamInterface<int> {
protected:
    int S(int value) const { return Scaled(value, GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Screens, DpiTest, ::testing::Values(120, 144, 168),
                         [](const auto& info) { return std::to_string(info.param) + "dpi"; });

TEST_P(DpiTest, MainWindowTakesTheSuggestedRectangleAndScalesItsLayout)
{
    formMain->Form().Show();
    const RECT suggested = MoveToDpi(MainWindow(), GetParam());
    RECT window;
    GetWindowRect(MainWindow(), &window);
    EXPECT_EQ(window.left, suggested.left) << "the window moves where Windows suggests";
    EXPECT_EQ(window.top, suggested.top);
    const SIZE client = ClientSize(MainWindow());
    EXPECT_EQ(client.cx, S(641)) << ScreenText();
    EXPECT_EQ(client.cy, S(529)) << ScreenText();
    EXPECT_EQ(formMain->Form().Dpi(), GetParam());

    const AccessibleTree tree = ReadAccessibleTree(MainWindow());
    ASSERT_EQ(tree.children.size(), 6u);
    const RECT expected[] = {
        {0, 0, S(129), S(129)}, {S(128), 0, S(256), S(128)}, {S(384), 0, S(512), S(128)}, {S(512), 0, S(640), S(128)}};
    for (int n = 0; n < 4; ++n) EXPECT_TRUE(EqualRect(&tree.children[n].bounds, &expected[n])) << tree.children[n].name;
    const RECT status = formMain->lblIp().Bounds();
    EXPECT_EQ(status.left, S(264));
    EXPECT_EQ(status.top, S(160));
    EXPECT_GE(status.bottom - status.top, S(16)) << "the font grows with the dpi";
}

TEST_P(DpiTest, ClickRulesHoldInScaledUnits)
{
    formMain->Form().Show();
    MoveToDpi(MainWindow(), GetParam());
    // The same boundary pixels as at 96 dpi; each covers a band of device pixels, tried at both ends.
    struct Case {
        int x, y;
        bool flips;
    };
    const Case cases[] = {
        {0, 0, true},      {127, 127, true}, {64, 128, true},   {128, 128, true}, {128, 0, false},   {128, 127, false},
        {129, 128, false}, {300, 60, false}, {100, 400, false}, {30, 78, true},   {270, 165, false}, {640, 528, false},
    };
    for (const Case& c : cases) {
        for (const POINT at : {POINT{S(c.x), S(c.y)}, POINT{S(c.x + 1) - 1, S(c.y + 1) - 1}}) {
            const std::string before = Status();
            Click(MainWindow(), at.x, at.y);
            EXPECT_EQ(Status() != before, c.flips)
                << "click at " << at.x << "," << at.y << " (" << c.x << "," << c.y << " at 96 dpi)";
        }
    }
}

TEST_P(DpiTest, WorkTileKeepsItsKeyedCornersAndTheArtFillsItsTile)
{
    formMain->Form().Show();
    MoveToDpi(MainWindow(), GetParam());
    // Between the frame's edge and the focus rectangle's line.
    EXPECT_EQ(PixelAt(MainWindow(), S(1) + 1, S(124)), RGB(255, 255, 255)) << "the keyed corner shows the white window";
    const COLORREF face = PixelAt(MainWindow(), S(64), S(118));
    EXPECT_LT(GetRValue(face) + GetGValue(face) + GetBValue(face), 3 * 100) << "the tile's dark face";
    const COLORREF about = PixelAt(MainWindow(), S(636), S(64));
    EXPECT_NE(about, RGB(255, 255, 255)) << "the About art reaches the right edge of its tile";
}

TEST_P(DpiTest, AboutDialogScalesAndItsOkButtonClosesIt)
{
    formMain->Form().Show();
    SIZE client{};
    WhileModal([&] {
        MoveToDpi(AboutWindow(), GetParam());
        client = ClientSize(AboutWindow());
        EXPECT_EQ(formAbout->lblSoftName().Bounds().left, S(48));
        EXPECT_EQ(formAbout->lblEmail().Bounds().top, S(128));
        Click(AboutWindow(), S(328) + 2, S(160) + 2);  // just inside the OK button's top-left corner
    });
    Click(MainWindow(), 570, 60);
    EXPECT_FALSE(IsWindowVisible(AboutWindow()));
    EXPECT_EQ(client.cx, S(475));
    EXPECT_EQ(client.cy, S(231));
}

// The layout changes once and the window goes straight to the suggested place: it is never seen
// at its old place in its new size, nor anywhere else on the way.
TEST_P(DpiTest, WindowMovesOnceToTheSuggestedRectangle)
{
    formMain->Form().Show();
    RECT before;
    GetWindowRect(MainWindow(), &before);
    SIZE size{};
    ASSERT_TRUE(
        SendMessageA(MainWindow(), WM_GETDPISCALEDSIZE, static_cast<WPARAM>(GetParam()), reinterpret_cast<LPARAM>(&size)));
    const RECT suggested{before.left + 10, before.top + 10, before.left + 10 + size.cx, before.top + 10 + size.cy};
    std::vector<RECT> seen;
    {
        WindowRectangles rectangles(MainWindow());
        ASSERT_TRUE(rectangles.Hooked());
        SendMessageA(MainWindow(), WM_DPICHANGED, MAKEWPARAM(GetParam(), GetParam()), reinterpret_cast<LPARAM>(&suggested));
        seen = rectangles.Rectangles();
    }
    ASSERT_FALSE(seen.empty());
    for (const RECT& rect : seen)
        EXPECT_TRUE(rect.left == suggested.left && rect.top == suggested.top)
            << "the window stood at " << rect.left << "," << rect.top << " " << rect.right - rect.left << "x"
            << rect.bottom - rect.top << " on its way to " << suggested.left << "," << suggested.top;
    EXPECT_EQ(ClientSize(MainWindow()).cx, S(641)) << ScreenText();
    EXPECT_EQ(ClientSize(MainWindow()).cy, S(529)) << ScreenText();
}

// A window that is not per-monitor aware (the manifest's "System" on Windows 10 before 1703 makes
// the whole program system aware) is scaled by Windows itself: a WM_DPICHANGED it gets is ignored.
using DpiAwarenessTest = WindowsFixture;

TEST_F(DpiAwarenessTest, SystemAwareWindowIgnoresDpiChanges)
{
    using SetThreadContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
    const auto setThreadContext =
        platform::SystemFunction<SetThreadContextFunction>(L"user32.dll", "SetThreadDpiAwarenessContext");
    if (!setThreadContext) GTEST_SKIP() << "no per-window dpi awareness on this system";
    const DPI_AWARENESS_CONTEXT previous = setThreadContext(DPI_AWARENESS_CONTEXT_SYSTEM_AWARE);
    ASSERT_NE(previous, nullptr);
    formMain->Form().Show();  // the window is made here, system aware
    setThreadContext(previous);
    const int dpi = formMain->Form().Dpi();
    RECT before;
    GetWindowRect(MainWindow(), &before);
    const int other = dpi == 144 ? 120 : 144;
    const RECT suggested{before.left + 10, before.top + 10, before.left + 10 + Scaled(700, other),
                         before.top + 10 + Scaled(600, other)};
    SendMessageA(MainWindow(), WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
    RECT after;
    GetWindowRect(MainWindow(), &after);
    EXPECT_TRUE(EqualRect(&before, &after)) << "moved to " << after.left << "," << after.top;
    EXPECT_EQ(formMain->Form().Dpi(), dpi);
    EXPECT_EQ(ClientSize(MainWindow()).cx, Scaled(641, dpi));
}
