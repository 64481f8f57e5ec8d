// The real forms at 120, 144 and 168 dpi, laid out again as a move to a screen of that dpi makes
// Windows ask (WM_GETDPISCALEDSIZE, then WM_DPICHANGED): sizes, positions, art and hit areas.
#include <gtest/gtest.h>

#include <string>

#include "../a11y/AccessibleTree.h"
#include "WindowsFixture.h"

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

SIZE ClientSize(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

COLORREF PixelAt(HWND window, int x, int y) { return WindowsFixture::PrintedPixels(window, {x, y, x + 1, y + 1})[0]; }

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
    EXPECT_EQ(client.cx, S(641));
    EXPECT_EQ(client.cy, S(529));
    EXPECT_EQ(formMain->Form().Dpi(), GetParam());

    const AccessibleTree tree = ReadAccessibleTree(MainWindow());
    ASSERT_EQ(tree.children.size(), 6u);
    const RECT expected[] = {{0, 0, S(129), S(129)},        {S(128), 0, S(256), S(128)},
                             {S(384), 0, S(512), S(128)},   {S(512), 0, S(640), S(128)}};
    for (int n = 0; n < 4; ++n)
        EXPECT_TRUE(EqualRect(&tree.children[n].bounds, &expected[n])) << tree.children[n].name;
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
        {0, 0, true},      {127, 127, true}, {64, 128, true},    {128, 128, true},  {128, 0, false},
        {128, 127, false}, {129, 128, false}, {300, 60, false},  {100, 400, false}, {30, 78, true},
        {270, 165, false}, {640, 528, false},
    };
    for (const Case& c : cases) {
        for (const POINT at : {POINT{S(c.x), S(c.y)}, POINT{S(c.x + 1) - 1, S(c.y + 1) - 1}}) {
            const std::string before = Status();
            Click(MainWindow(), at.x, at.y);
            EXPECT_EQ(Status() != before, c.flips) << "click at " << at.x << "," << at.y << " (" << c.x << "," << c.y
                                                   << " at 96 dpi)";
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
