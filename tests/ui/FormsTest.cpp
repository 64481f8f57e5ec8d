// The real main window and About dialog, driven by the mouse messages a user's clicks make.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "WindowsFixture.h"
#include "identity/ProductIdentity.h"
#include "ui/Resources.h"
#include "ui/win/ScopedWin.h"

using ::testing::ElementsAre;

namespace {

BOOL CALLBACK CollectMessageBox(HWND window, LPARAM found)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "#32770" && IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectFormWindow(HWND window, LPARAM found)
{
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (std::string(name) == "PrivacySwitchForm") reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

// The forms' windows of this thread, shown or hidden.
std::vector<HWND> FormWindows()
{
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &CollectFormWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The visible message boxes of this thread.
std::vector<HWND> MessageBoxes()
{
    std::vector<HWND> boxes;
    EnumThreadWindows(GetCurrentThreadId(), &CollectMessageBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
}

// A 24-bit bitmap of the given size selected into a memory DC, filled with one colour.
struct Canvas {
    Canvas(int width, int height, COLORREF fill)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        select.emplace(dc.Get(), bitmap.Get());
        const RECT all{0, 0, width, height};
        SetBkColor(dc.Get(), fill);
        ExtTextOutA(dc.Get(), 0, 0, ETO_OPAQUE, &all, nullptr, 0, nullptr);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc.Get(), x, y); }

    ui::ScopedMemoryDc dc{nullptr};
    ui::ScopedBitmap bitmap;
    std::optional<ui::ScopedSelect> select;
};

}  // namespace

using MainWindowTest = WindowsFixture;

TEST_F(MainWindowTest, ShowSetsCaptionAndStatusAndCentresOnTheScreen)
{
    EXPECT_THAT(LogMessages(), ElementsAre("FormCreate"));
    EXPECT_FALSE(IsWindowVisible(MainWindow()));
    formMain->Form().Show();
    EXPECT_TRUE(IsWindowVisible(MainWindow()));
    EXPECT_EQ(formMain->Form().Caption(), "Quenlar Pro");
    EXPECT_EQ(Status(), "Hide (work)");
    EXPECT_THAT(LogMessages(), ElementsAre("FormCreate", "FormShow"));

    const SIZE client = ClientSize(MainWindow());
    EXPECT_EQ(client.cx, 641);
    EXPECT_EQ(client.cy, 529);
    const RECT outer = WindowRect(MainWindow());
    RECT work{};  // the primary monitor's, clear of the task bar
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(outer.left, std::max(work.left, work.left + (work.right - work.left - (outer.right - outer.left)) / 2));
    EXPECT_EQ(outer.top, std::max(work.top, work.top + (work.bottom - work.top - (outer.bottom - outer.top)) / 2));
    const LONG style = GetWindowLongA(MainWindow(), GWL_STYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
}

TEST_F(MainWindowTest, WorkTileAndItsLabelFlipTheStatus)
{
    formMain->Form().Show();
    Click(MainWindow(), 60, 30);
    EXPECT_EQ(Status(), "Public");
    Click(MainWindow(), 30, 78);  // on the "Click here" label
    EXPECT_EQ(Status(), "Hide (work)");
    DoubleClick(MainWindow(), 60, 30);
    EXPECT_EQ(Status(), "Public") << "a double click acts once";
    PressAndRelease(MainWindow(), {60, 30}, {300, 300});
    PressAndRelease(MainWindow(), {60, 30}, {-20, 40});
    EXPECT_EQ(Status(), "Public") << "a release outside the tile is no click";
    RightClick(MainWindow(), 60, 30);
    EXPECT_EQ(Status(), "Public");
    EXPECT_THAT(LogMessages(), ElementsAre("FormCreate", "FormShow")) << "switching writes no log line";
}

TEST_F(MainWindowTest, TileBoundaries)
{
    struct Case {
        int x, y;
        bool flips;
    };
    const Case cases[] = {
        {0, 0, true},      {127, 127, true},  {64, 128, true}, {128, 128, true},  // the work tile's bottom row
        {128, 0, false},   {128, 127, false},                                     // its right column: the browser tile
        {129, 128, false},                                                        // browser frame's bottom row
        {300, 60, false},                                                         // the empty frame at 256
        {100, 400, false}, {600, 480, false},                                     // the banner
        {220, 170, false}, {270, 165, false},                                     // the two status labels
        {320, 510, false},                                                        // below everything
    };
    formMain->Form().Show();
    for (const Case& c : cases) {
        const std::string before = Status();
        Click(MainWindow(), c.x, c.y);
        EXPECT_EQ(Status() != before, c.flips) << "click at " << c.x << "," << c.y;
    }
}

// The control a press went down on keeps the pointer, as a captured mouse does: a release inside
// its bounds clicks it, also where another control lies over it there; a release anywhere else, on
// the control on top included, clicks nothing.
TEST_F(MainWindowTest, ReleaseClicksThePressedControlWhereverItsBoundsReach)
{
    struct Case {
        const char* what;
        POINT press, release;
        bool flips;
    };
    const Case cases[] = {
        {"press on the work tile, release over \"Click here\"", {60, 30}, {30, 78}, true},
        {"press on the work tile, release on its right column under the browser tile", {60, 30}, {128, 60}, true},
        {"press on \"Click here\", release on the tile beside the label", {30, 78}, {60, 30}, false},
        {"press on the work tile, release just past its right column", {60, 30}, {129, 60}, false},
        {"press on the empty frame, release on the work tile", {300, 60}, {60, 30}, false},
    };
    formMain->Form().Show();
    for (const Case& c : cases) {
        const std::string before = Status();
        PressAndRelease(MainWindow(), c.press, c.release);
        EXPECT_EQ(Status() != before, c.flips) << c.what;
    }
}

TEST_F(MainWindowTest, StatusLabelGrowsToTheRightFromItsLeftEdge)
{
    formMain->Form().Show();
    const RECT hide = formMain->lblIp().Bounds();
    Click(MainWindow(), 60, 30);
    const RECT shown = formMain->lblIp().Bounds();
    EXPECT_EQ(hide.left, 264);
    EXPECT_EQ(shown.left, 264);
    EXPECT_EQ(hide.top, 160);
    EXPECT_GT(hide.right, shown.right) << "\"Hide (work)\" is wider than \"Public\"";
}

using AboutDialogTest = WindowsFixture;

TEST_F(AboutDialogTest, EachOpeningSetsTheLinesAfreshAndEachRouteClosesIt)
{
    formMain->Form().Show();
    const std::function<void(HWND)> routes[] = {
        [](HWND dialog) { Click(dialog, 368, 175); },  // the OK button
        [](HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); },
        [](HWND dialog) { SendMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
    };
    int opening = 0;
    for (const auto& close : routes) {
        ProductIdentity.VersionText = "2." + std::to_string(++opening);
        bool sawDialog = false;
        WhileModal([&] {
            sawDialog = true;
            EXPECT_TRUE(IsWindowVisible(AboutWindow()));
            EXPECT_FALSE(IsWindowEnabled(MainWindow())) << "the main window takes no input while the dialog is open";
            EXPECT_EQ(formAbout->lblSoftName().Text(), "Quenlar Pro");
            EXPECT_EQ(formAbout->lblVerNumber().Text().Bytes(), ProductIdentity.VersionText);
            EXPECT_EQ(formAbout->lblWebsite().Text(), "https://www.example.com/");
            EXPECT_EQ(formAbout->lblEmail().Text(), "support@example.com");
            Click(AboutWindow(), 60, 40);   // the name line does nothing
            Click(AboutWindow(), 60, 100);  // nor does the website line
            EXPECT_TRUE(IsWindowVisible(AboutWindow()));
            close(AboutWindow());
        });
        Click(MainWindow(), 570, 60);  // the About tile; returns when the dialog has closed
        EXPECT_TRUE(sawDialog);
        EXPECT_FALSE(IsWindowVisible(AboutWindow()));
        EXPECT_TRUE(IsWindowEnabled(MainWindow()));
        EXPECT_TRUE(IsWindow(MainWindow())) << "closing the dialog leaves the main window";
    }
    EXPECT_EQ(Status(), "Hide (work)");
}

namespace {

// A message sent to a window from a thread of its own, as another program sends it (an automation
// tool's WM_CLOSE), which then waits, for a bounded time, for the modal wait it should end to end.
// When it does not end, the thread wakes the wait with a posted message, so that the test goes on.
struct ForeignSend {
    HWND window;
    UINT message;
    WPARAM wParam;
    HANDLE waitEnded;  // set by the test once the dialog's modal wait has returned
    bool endedInTime = false;
};

DWORD WINAPI SendFromAnotherThread(void* parameter)
{
    auto& send = *static_cast<ForeignSend*>(parameter);
    DWORD_PTR result = 0;
    SendMessageTimeoutA(send.window, send.message, send.wParam, 0, SMTO_NORMAL, 10000, &result);
    send.endedInTime = WaitForSingleObject(send.waitEnded, 10000) == WAIT_OBJECT_0;
    if (!send.endedInTime) PostMessageA(send.window, WM_NULL, 0, 0);
    return 0;
}

// Ends this thread's mouse tracking. Wine polls a tracked window's pointer with a timer, whose
// messages wake any wait; Windows posts nothing until the pointer leaves.
void EndMouseTracking()
{
    TRACKMOUSEEVENT tracking{sizeof tracking, TME_QUERY, nullptr, 0};
    if (!TrackMouseEvent(&tracking) || !tracking.hwndTrack) return;
    tracking.dwFlags |= TME_CANCEL;
    TrackMouseEvent(&tracking);
}

}  // namespace

// A close sent by another program ends the modal wait at once, not at the next input. The windows
// stand clear of the pointer, so that nothing but the sent message can end the wait.
TEST_F(AboutDialogTest, CloseSentFromAnotherThreadEndsTheModalWait)
{
    formMain->Form().Show();
    POINT pointer{};
    ASSERT_TRUE(GetCursorPos(&pointer));
    SetWindowPos(MainWindow(), nullptr, pointer.x + 20, pointer.y + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    struct Case {
        const char* route;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {{"WM_CLOSE", WM_CLOSE, 0}, {"WM_SYSCOMMAND SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE}};
    for (const Case& c : cases) {
        ui::ScopedHandle<HANDLE, &CloseHandle> waitEnded(CreateEventA(nullptr, TRUE, FALSE, nullptr));
        ASSERT_NE(waitEnded.Get(), nullptr);
        ForeignSend send{AboutWindow(), c.message, c.wParam, waitEnded.Get()};
        HANDLE thread = nullptr;
        WhileModal([&] {
            EndMouseTracking();
            thread = CreateThread(nullptr, 0, &SendFromAnotherThread, &send, 0, nullptr);
        });
        Click(MainWindow(), 570, 60);  // returns when the modal wait has ended
        SetEvent(waitEnded.Get());
        ASSERT_NE(thread, nullptr);
        ui::ScopedHandle<HANDLE, &CloseHandle> sender(thread);
        ASSERT_EQ(WaitForSingleObject(sender.Get(), 30000), WAIT_OBJECT_0);
        EXPECT_TRUE(send.endedInTime) << c.route << ": the dialog stayed open after the message was handled";
        EXPECT_FALSE(IsWindowVisible(AboutWindow())) << c.route;
        EXPECT_TRUE(IsWindowEnabled(MainWindow())) << c.route;
    }
}

// A dialog most runs never open costs its window only when it opens; it keeps that one window.
TEST_F(AboutDialogTest, HasNoWindowUntilFirstOpenedThenKeepsItsOne)
{
    formMain->Form().Show();
    EXPECT_THAT(FormWindows(), ElementsAre(MainWindow()));
    std::vector<HWND> opened;
    for (int opening = 0; opening < 2; ++opening) {
        WhileModal([&] {
            opened.push_back(AboutWindow());
            SendMessageA(AboutWindow(), WM_CLOSE, 0, 0);
        });
        Click(MainWindow(), 570, 60);
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], opened[1]);
    EXPECT_EQ(FormWindows().size(), 2u);
    EXPECT_FALSE(IsWindowVisible(opened[0]));
}

TEST_F(AboutDialogTest, FirstOpeningIsCentredOverTheMainWindowLaterOnesWhereItLastStood)
{
    formMain->Form().Show();
    const SIZE client = ClientSize(AboutWindow());
    EXPECT_EQ(client.cx, 475);
    EXPECT_EQ(client.cy, 231);
    RECT first{};
    WhileModal([&] {
        first = WindowRect(AboutWindow());
        SetWindowPos(AboutWindow(), nullptr, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // the user moves it
        SendMessageA(AboutWindow(), WM_CLOSE, 0, 0);
    });
    Click(MainWindow(), 570, 60);
    const RECT main = WindowRect(MainWindow());
    const LONG width = first.right - first.left, height = first.bottom - first.top;
    EXPECT_EQ(first.left, std::max(0L, main.left + (main.right - main.left - width) / 2));
    EXPECT_EQ(first.top, std::max(0L, main.top + (main.bottom - main.top - height) / 2));

    SetWindowPos(MainWindow(), nullptr, 100, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT second{};
    WhileModal([&] {
        second = WindowRect(AboutWindow());
        SendMessageA(AboutWindow(), WM_CLOSE, 0, 0);
    });
    Click(MainWindow(), 570, 60);
    EXPECT_EQ(second.left, 7);
    EXPECT_EQ(second.top, 9);
}

TEST_F(AboutDialogTest, EmptyValueLeavesItsLineBlankAndTheOthersInPlace)
{
    ProductIdentity.DisplayName.clear();
    formMain->Form().Show();
    WhileModal([&] {
        EXPECT_EQ(formAbout->lblSoftName().Text(), "");
        EXPECT_EQ(formAbout->lblVerNumber().Bounds().top, 64);
        EXPECT_EQ(formAbout->lblEmail().Bounds().top, 128);
        Click(AboutWindow(), 368, 175);
    });
    Click(MainWindow(), 570, 60);
    EXPECT_FALSE(IsWindowVisible(AboutWindow()));
}

TEST_F(MainWindowTest, ThrowingClickHandlerGivesOneBoxAndTheLoopGoesOn)
{
    formMain->Form().Controls().Add<ui::Label>(
        {.origin = {300, 500}, .text = "Throw", .font = {}, .onClick = [] { throw std::runtime_error("The handler failed."); }});
    std::vector<std::string> boxTexts;
    WhileModal([&] {
        for (HWND box : MessageBoxes()) {
            char text[64] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);  // the box's message line
            boxTexts.push_back(text);
            SendMessageA(box, WM_COMMAND, IDOK, 0);
        }
        PostMessageA(MainWindow(), WM_CLOSE, 0, 0);  // reaches the program's loop only if it goes on
    });
    PostMessageA(MainWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(305, 505));
    PostMessageA(MainWindow(), WM_LBUTTONUP, 0, MAKELPARAM(305, 505));
    EXPECT_EQ(application.Run(), 0);
    EXPECT_THAT(boxTexts, ElementsAre("The handler failed."));
    EXPECT_FALSE(IsWindow(MainWindow()));
}

TEST_F(MainWindowTest, WorkTileShowsTheBackgroundThroughItsKeyedPixels)
{
    // The work tile painted opaque and keyed over a colour its art does not hold: every pixel of the
    // key colour (its bottom-left pixel) shows the background, every other one the picture.
    const RECT tile{0, 0, 128, 128};
    const COLORREF background = RGB(12, 200, 34);
    Canvas opaque(128, 128, background), keyed(128, 128, background);
    for (const bool transparent : {false, true}) {
        ui::Picture picture({.bounds = tile, .bitmapResource = IDB_WORK, .transparent = transparent});
        picture.Layout(GetModuleHandleA(nullptr), ui::Scale{});
        picture.Paint((transparent ? keyed : opaque).dc.Get(), application.Colours().Current(false));
    }
    const COLORREF key = opaque.At(0, 127);
    for (const POINT corner : {POINT{0, 0}, POINT{127, 0}, POINT{0, 127}, POINT{127, 127}})
        EXPECT_EQ(opaque.At(corner.x, corner.y), key) << "the art's corner " << corner.x << "," << corner.y;
    int keyedPixels = 0, mismatches = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            const bool isKey = opaque.At(x, y) == key;
            keyedPixels += isKey;
            mismatches += keyed.At(x, y) != (isKey ? background : opaque.At(x, y));
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(keyedPixels, 4);
    EXPECT_LT(keyedPixels, 128 * 128 / 2);
}

using AboutButtonTest = WindowsFixture;

TEST_F(AboutButtonTest, LostCaptureLeavesTheButtonRaisedAndTheReleaseIsNoClick)
{
    // A form of its own with one flat button, so its painting can be read on a memory DC.
    ui::Form form(application, {.caption = "Button", .clientWidth = 120, .clientHeight = 60, .font = {}});
    int clicks = 0;
    const ui::ControlId<ui::FlatButton> button = form.Controls().Add<ui::FlatButton>(
        {.bounds = {10, 10, 91, 40}, .caption = "OK", .font = {}, .onClick = [&] { ++clicks; }});
    form.Show();
    const auto edgeColour = [&] {
        Canvas canvas(120, 60, RGB(255, 255, 255));
        form.Controls().Get(button).Paint(canvas.dc.Get(), application.Colours().Current(false));
        return canvas.At(10, 10);  // the top-left corner of its edge: shadow when pressed
    };
    SendMessageA(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(40, 20));
    SendMessageA(form.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 20));
    EXPECT_EQ(edgeColour(), GetSysColor(COLOR_BTNSHADOW)) << "pressed";
    ReleaseCapture();  // another window takes the mouse, as when a box pops up
    EXPECT_NE(edgeColour(), GetSysColor(COLOR_BTNSHADOW)) << "still drawn pressed after the capture was lost";
    SendMessageA(form.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(40, 20));
    EXPECT_EQ(clicks, 0);
    Click(form.Handle(), 40, 20);
    EXPECT_EQ(clicks, 1) << "the button works again";
}
