// The forms in the system's colour scheme: a change of scheme or of high contrast while both windows
// are shown, read back from what they show on screen rather than from a fresh print of them; the
// flat button and the focus rectangle in high contrast and on backgrounds where inverting fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "WindowsFixture.h"
#include "ui/win/ScopedWin.h"

namespace {

constexpr std::array<int, 4> kSchemeIndices{COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT};

// Window, window text, button face, button text.
using Scheme = std::array<COLORREF, 4>;
constexpr Scheme kYellowOnBlue{RGB(0, 0, 128), RGB(255, 255, 0), RGB(0, 0, 128), RGB(255, 255, 0)};
constexpr Scheme kBlackOnGrey{RGB(128, 128, 128), RGB(0, 0, 0), RGB(128, 128, 128), RGB(0, 0, 0)};

constexpr RECT kOkButton{328, 160, 409, 190};  // the About dialog's, at 96 dpi

// The pixels of area as the window shows them now, top row first.
std::vector<COLORREF> ShownPixels(HWND window, const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof info.bmiHeader, width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};  // top-down
    void* bits = nullptr;
    ui::ScopedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    {
        ui::ScopedWindowDc screen(window);
        ui::ScopedMemoryDc copy(screen.Get());
        ui::ScopedSelect select(copy.Get(), bitmap.Get());
        BitBlt(copy.Get(), 0, 0, width, height, screen.Get(), area.left, area.top, SRCCOPY);
    }
    GdiFlush();
    std::vector<COLORREF> pixels;
    const auto* quads = static_cast<const RGBQUAD*>(bits);
    for (int n = 0; n < width * height; ++n) pixels.push_back(RGB(quads[n].rgbRed, quads[n].rgbGreen, quads[n].rgbBlue));
    return pixels;
}

RECT ClientArea(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    return client;
}

// Each channel of colour lies between those of a and b: a or b, or a blend of them (smoothed text).
bool Between(COLORREF colour, COLORREF a, COLORREF b)
{
    const auto within = [](int c, int x, int y) { return c >= std::min(x, y) && c <= std::max(x, y); };
    return within(GetRValue(colour), GetRValue(a), GetRValue(b)) && within(GetGValue(colour), GetGValue(a), GetGValue(b)) &&
           within(GetBValue(colour), GetBValue(a), GetBValue(b));
}

struct Painted {
    int outside = 0;  // pixels in neither scheme colour nor a blend of the two
    int text = 0;     // pixels in the text colour
};

Painted Count(const std::vector<COLORREF>& pixels, COLORREF window, COLORREF text)
{
    Painted painted;
    for (const COLORREF pixel : pixels) {
        painted.outside += !Between(pixel, window, text);
        painted.text += pixel == text;
    }
    return painted;
}

}  // namespace

// Sets the system's colours for a test and puts the ones before it back: the Wine session, and
// with it the system's colours, are shared by every test program of a run.
class SchemeTest : public WindowsFixture {
protected:
    SchemeTest()
    {
        for (size_t n = 0; n < kSchemeIndices.size(); ++n) saved_[n] = GetSysColor(kSchemeIndices[n]);
    }
    ~SchemeTest() override
    {
        SetScheme(saved_);
        // Wine keeps colours set at run time in a volatile key that wins over the user's own
        // colours at every later start in this session: the scheme set in the registry must count.
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, R"(Software\Wine\Temporary System Parameters\Control Panel\Colors)", 0,
                          KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            for (const char* name : {"Window", "WindowText", "ButtonFace", "ButtonText"}) RegDeleteValueA(key, name);
            RegCloseKey(key);
        }
    }

    static void SetScheme(const Scheme& colours)
    {
        SetSysColors(static_cast<int>(kSchemeIndices.size()), kSchemeIndices.data(), colours.data());
    }

    // The main window at the screen's left edge and the dialog beside it, so that neither hides
    // the other's pixels.
    void SideBySide()
    {
        SetWindowPos(MainWindow(), nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT main;
        GetWindowRect(MainWindow(), &main);
        SetWindowPos(AboutWindow(), nullptr, main.right, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    Scheme saved_{};
};

TEST_F(SchemeTest, ColourChangeRepaintsBothWindowsInTheNewColours)
{
    formMain->Form().Show();
    const COLORREF window = kYellowOnBlue[0], text = kYellowOnBlue[1];
    WhileModal([&] {
        SideBySide();
        UpdateWindow(MainWindow());
        UpdateWindow(AboutWindow());
        SetScheme(kYellowOnBlue);
        UpdateWindow(MainWindow());
        UpdateWindow(AboutWindow());

        const Painted status = Count(ShownPixels(MainWindow(), formMain->lblIp().Bounds()), window, text);
        EXPECT_EQ(status.outside, 0) << "the status line in other colours than the scheme's";
        EXPECT_GT(status.text, 10) << "the status line's letters in the text colour";
        const RECT blank{300, 505, 340, 525};  // below the banner
        EXPECT_EQ(Count(ShownPixels(MainWindow(), blank), window, window).outside, 0) << "the main window's background";
        const Painted about = Count(ShownPixels(AboutWindow(), ClientArea(AboutWindow())), window, text);
        EXPECT_EQ(about.outside, 0) << "the About dialog in other colours than the scheme's";
        EXPECT_GT(about.text, 100) << "the About dialog's lines in the text colour";
        SendMessageA(AboutWindow(), WM_CLOSE, 0, 0);
    });
    Click(MainWindow(), 570, 60);
}

// The switch of high contrast arrives as any of three messages; each repaints both windows, and the
// OK button shows its frame at rest exactly while high contrast is on.
TEST_F(SchemeTest, HighContrastSwitchRepaintsBothWindows)
{
    formMain->Form().Show();
    struct Case {
        const char* message;
        UINT id;
        WPARAM wParam;
        bool highContrast;
    };
    const Case cases[] = {
        {"WM_SETTINGCHANGE (SPI_SETHIGHCONTRAST)", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, true},
        {"WM_THEMECHANGED", WM_THEMECHANGED, 0, false},
        {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0, true},
        {"WM_SETTINGCHANGE (SPI_SETHIGHCONTRAST)", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, false},
    };
    WhileModal([&] {
        SideBySide();
        for (const Case& c : cases) {
            UpdateWindow(MainWindow());
            UpdateWindow(AboutWindow());
            application.Colours().OverrideHighContrast(c.highContrast);
            for (HWND window : {MainWindow(), AboutWindow()}) SendMessageA(window, c.id, c.wParam, 0);
            RECT pending{};
            GetUpdateRect(MainWindow(), &pending, FALSE);
            const RECT client = ClientArea(MainWindow());
            EXPECT_TRUE(EqualRect(&pending, &client)) << c.message << ": the main window is to be repainted";
            UpdateWindow(AboutWindow());
            const RECT corner{kOkButton.left, kOkButton.top, kOkButton.left + 1, kOkButton.top + 1};
            EXPECT_EQ(ShownPixels(AboutWindow(), corner)[0], GetSysColor(c.highContrast ? COLOR_WINDOWTEXT : COLOR_WINDOW))
                << c.message << ": the OK button's frame at rest";
        }
        SendMessageA(AboutWindow(), WM_CLOSE, 0, 0);
    });
    Click(MainWindow(), 570, 60);
}

// In high contrast the flat button is always framed in the text colour: one line at rest, two under
// the pointer, and pressed it shows the two colours swapped; the dialog holds no other colours.
TEST_F(SchemeTest, HighContrastButtonStatesInTheSchemesColours)
{
    SetScheme(kYellowOnBlue);
    application.Colours().OverrideHighContrast(true);
    const COLORREF window = kYellowOnBlue[0], text = kYellowOnBlue[1];
    formMain->Form().Show();
    struct Pixel {
        int x, y;  // from the button's top-left corner
        COLORREF colour;
    };
    struct Case {
        const char* state;
        UINT message;  // the mouse message that brings the button into the state; 0: none
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {"at rest", 0, {{0, 0, text}, {1, 1, window}, {80, 29, text}}},
        {"under the pointer", WM_MOUSEMOVE, {{0, 0, text}, {1, 1, text}, {2, 2, window}, {79, 28, text}, {78, 27, window}}},
        {"pressed", WM_LBUTTONDOWN, {{0, 0, text}, {3, 3, text}, {40, 2, text}}},
    };
    WhileModal([&] {
        const HWND dialog = AboutWindow();
        const LPARAM inside = MAKELPARAM(kOkButton.left + 10, kOkButton.top + 5), outside = MAKELPARAM(20, 210);
        for (const Case& c : cases) {
            if (c.message) SendMessageA(dialog, c.message, c.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, inside);
            for (const Pixel& p : c.pixels) {
                const LONG x = kOkButton.left + p.x, y = kOkButton.top + p.y;
                EXPECT_EQ(PrintedPixels(dialog, {x, y, x + 1, y + 1})[0], p.colour) << c.state << " at " << p.x << "," << p.y;
            }
            const Painted all = Count(PrintedPixels(dialog, ClientArea(dialog)), window, text);
            EXPECT_EQ(all.outside, 0) << c.state << ": the dialog in other colours than the scheme's";
        }
        SendMessageA(dialog, WM_MOUSEMOVE, MK_LBUTTON, outside);
        SendMessageA(dialog, WM_LBUTTONUP, 0, outside);  // released elsewhere: no click
        EXPECT_TRUE(IsWindowVisible(dialog));
        SendMessageA(dialog, WM_CLOSE, 0, 0);
    });
    Click(MainWindow(), 570, 60);
}

// The focus rectangle's dots and the gaps between them: the system's inverted dots where they show
// on the window's colour, else the scheme's text and window colours, which show over anything.
TEST_F(SchemeTest, FocusRectangleShowsOnEveryBackground)
{
    struct Case {
        const char* scheme;
        Scheme colours;
        bool highContrast;
        COLORREF dot, gap;
    };
    const Case cases[] = {
        {"yellow on blue, high contrast", kYellowOnBlue, true, RGB(255, 255, 0), RGB(0, 0, 128)},
        {"yellow on blue", kYellowOnBlue, false, RGB(255, 255, 127), RGB(0, 0, 128)},  // inverted blue
        {"black on mid grey", kBlackOnGrey, false, RGB(0, 0, 0), RGB(128, 128, 128)},  // inverted, it would vanish
    };
    formMain->Form().Show();
    formMain->Form().Controls().Focus(formMain->Form().Controls().ReadingOrder()[3]);  // the About tile
    for (const Case& c : cases) {
        SetScheme(c.colours);
        application.Colours().OverrideHighContrast(c.highContrast);
        std::vector<COLORREF> top;
        WhileModal([&] {
            Key(AboutWindow(), VK_TAB);  // shows the focus cue on the OK button
            top = PrintedPixels(AboutWindow(), {kOkButton.left + 3, kOkButton.top + 3, kOkButton.left + 9, kOkButton.top + 4});
            SendMessageA(AboutWindow(), WM_CLOSE, 0, 0);
        });
        Key(MainWindow(), VK_RETURN);  // on the About tile: the dialog opens from the keyboard, with the cue
        EXPECT_EQ(top, (std::vector<COLORREF>{c.dot, c.gap, c.dot, c.gap, c.dot, c.gap})) << c.scheme;
    }
}

namespace {

// Ease of Access' focus border (SPI_SETFOCUSBORDERWIDTH and ...HEIGHT) for a test, and the one
// before it put back, also in the volatile key where Wine keeps what is set at run time.
class FocusBorderSetting {
public:
    FocusBorderSetting()
    {
        SystemParametersInfoA(SPI_GETFOCUSBORDERWIDTH, 0, &width_, 0);
        SystemParametersInfoA(SPI_GETFOCUSBORDERHEIGHT, 0, &height_, 0);
    }
    FocusBorderSetting(const FocusBorderSetting&) = delete;
    FocusBorderSetting& operator=(const FocusBorderSetting&) = delete;
    ~FocusBorderSetting()
    {
        Set(width_, height_);
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, R"(Software\Wine\Temporary System Parameters\Control Panel\Desktop)", 0,
                          KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            for (const char* name : {"FocusBorderWidth", "FocusBorderHeight"}) RegDeleteValueA(key, name);
            RegCloseKey(key);
        }
    }
    static bool Set(UINT width, UINT height)
    {
        return SystemParametersInfoA(SPI_SETFOCUSBORDERWIDTH, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(width)), 0) &&
               SystemParametersInfoA(SPI_SETFOCUSBORDERHEIGHT, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(height)), 0);
    }

private:
    UINT width_ = 1, height_ = 1;
};

}  // namespace

// In high contrast the focus outline is as thick as the user's focus border, as the system's own
// focus rectangle is: its edges are that many pixels of dots and gaps, and the button shows inside.
TEST_F(SchemeTest, HighContrastFocusOutlineFollowsTheFocusBorderSetting)
{
    SetScheme(kYellowOnBlue);
    application.Colours().OverrideHighContrast(true);
    const COLORREF dot = kYellowOnBlue[1], gap = kYellowOnBlue[0];  // the button's face is the window colour too
    FocusBorderSetting setting;
    struct Case {
        UINT width, height;
    };
    const Case cases[] = {{1, 1}, {3, 2}, {2, 4}};
    formMain->Form().Show();
    formMain->Form().Controls().Focus(formMain->Form().Controls().ReadingOrder()[3]);  // the About tile
    for (const Case& c : cases) {
        ASSERT_TRUE(FocusBorderSetting::Set(c.width, c.height));
        constexpr int kCorner = 6;  // the focus rectangle's top-left corner, kCorner x kCorner pixels
        std::vector<COLORREF> corner;
        WhileModal([&] {
            Key(AboutWindow(), VK_TAB);
            const LONG left = kOkButton.left + 3, top = kOkButton.top + 3;
            corner = PrintedPixels(AboutWindow(), {left, top, left + kCorner, top + kCorner});
            SendMessageA(AboutWindow(), WM_CLOSE, 0, 0);
        });
        Key(MainWindow(), VK_RETURN);
        std::vector<COLORREF> expected;
        for (int y = 0; y < kCorner; ++y)
            for (int x = 0; x < kCorner; ++x)
                expected.push_back((x < static_cast<int>(c.width) || y < static_cast<int>(c.height)) && (x + y) % 2 == 0 ? dot
                                                                                                                         : gap);
        EXPECT_EQ(corner, expected) << "focus border " << c.width << " x " << c.height;
    }
}
