// Where the forms open on desktops of several monitors, as Windows lays them out: a monitor may lie
// left of or above the primary one, at negative coordinates, and a task bar takes one edge of a
// monitor. Wine shows one monitor, so each layout is set on the application's monitors.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "WindowsFixture.h"
#include "ui/win/Monitors.h"

namespace {

void MoveTo(HWND window, POINT origin)
{
    SetWindowPos(window, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

enum class Bar { None, Bottom, Top, Left };

// A monitor whose task bar takes 40 pixels at one edge.
ui::MonitorArea Monitor(RECT area, Bar bar = Bar::None, bool primary = false)
{
    constexpr LONG kBar = 40;
    RECT work = area;
    if (bar == Bar::Bottom) work.bottom -= kBar;
    if (bar == Bar::Top) work.top += kBar;
    if (bar == Bar::Left) work.left += kBar;
    return {area, work, primary};
}

// Centred on an area, each division rounded towards zero, then moved inside the work area from
// workOrigin to workEnd; a window larger than the work area starts at its origin.
LONG Centred(LONG areaOrigin, LONG areaSize, LONG size, LONG workOrigin, LONG workEnd)
{
    return std::max(workOrigin, std::min(workEnd - size, areaOrigin + (areaSize - size) / 2));
}

std::string Where(const RECT& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " to " + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// Each layout has the primary monitor at 0,0, as Windows has it.
const std::vector<ui::MonitorArea> kLeftPrimaryAbove{
    Monitor({-1280, 0, 0, 1024}, Bar::Bottom),
    Monitor({0, 0, 1920, 1080}, Bar::Bottom, true),
    Monitor({0, -1024, 1280, 0}),
};

}  // namespace

class PlacementTest : public WindowsFixture {
protected:
    void SetLayout(const std::vector<ui::MonitorArea>& monitors) { application.Monitors().OverrideLayout(monitors); }

    // Opens the dialog from its main window and gives its rectangle while it is open; `inside`
    // runs then too (the user moving it, say).
    static RECT OpenedAt(TFormAbout& about, const std::function<void()>& inside = {})
    {
        RECT opened{};
        WhileModal([&] {
            opened = WindowRect(about.Form().Handle());
            if (inside) inside();
            SendMessageA(about.Form().Handle(), WM_CLOSE, 0, 0);
        });
        about.Open();
        return opened;
    }
};

// The main window opens centred in the primary monitor's work area: clear of the task bar, at
// whichever edge it is, and never before the work area's top-left corner.
TEST_F(PlacementTest, MainWindowCentresInThePrimaryMonitorsWorkArea)
{
    struct Case {
        const char* layout;
        std::vector<ui::MonitorArea> monitors;
    };
    const Case cases[] = {
        {"a 1024 x 600 screen, its task bar at the bottom", {Monitor({0, 0, 1024, 600}, Bar::Bottom, true)}},
        {"its task bar at the top", {Monitor({0, 0, 1024, 600}, Bar::Top, true)}},
        {"a screen smaller than the window, its task bar at the left", {Monitor({0, 0, 640, 480}, Bar::Left, true)}},
        {"monitors left of and above the primary one", kLeftPrimaryAbove},
    };
    for (const Case& c : cases) {
        SetLayout(c.monitors);
        TFormMain main(application);
        main.Form().Show();
        const RECT window = WindowRect(main.Form().Handle());
        const RECT work = ui::PrimaryWorkArea(c.monitors);
        const LONG width = window.right - window.left, height = window.bottom - window.top;
        EXPECT_EQ(window.left, Centred(work.left, work.right - work.left, width, work.left, work.right)) << c.layout;
        EXPECT_EQ(window.top, Centred(work.top, work.bottom - work.top, height, work.top, work.bottom)) << c.layout;
        if (height <= work.bottom - work.top) {
            EXPECT_LE(window.bottom, work.bottom) << c.layout << ": the window reaches under the task bar";
        }
    }
}

// The dialog opens centred over its main window, moved inside the work area of the monitor that
// holds the main window, at whichever edge of it the main window stands, whichever side of the
// primary monitor that monitor lies. On a monitor smaller than the dialog its top-left corner,
// where its caption begins, stays in view.
TEST_F(PlacementTest, AboutOpensCentredOverTheMainWindowOnItsMonitor)
{
    const std::vector<ui::MonitorArea> kSmallerThanTheDialog{Monitor({0, 0, 400, 200}, Bar::None, true)};
    struct Case {
        const char* where;
        const std::vector<ui::MonitorArea>& layout;
        POINT mainWindow;
        RECT expectedWork;  // of the monitor the dialog stays on
    };
    const Case cases[] = {
        {"on the monitor left of the primary one", kLeftPrimaryAbove, {-1200, 100}, kLeftPrimaryAbove[0].work},
        {"on the monitor above the primary one", kLeftPrimaryAbove, {100, -900}, kLeftPrimaryAbove[2].work},
        {"past the left monitor's left edge", kLeftPrimaryAbove, {-1400, 100}, kLeftPrimaryAbove[0].work},
        {"past the upper monitor's top edge", kLeftPrimaryAbove, {100, -1300}, kLeftPrimaryAbove[2].work},
        {"on the primary monitor", kLeftPrimaryAbove, {500, 200}, kLeftPrimaryAbove[1].work},
        {"at the primary's bottom right corner, over its task bar", kLeftPrimaryAbove, {1700, 900}, kLeftPrimaryAbove[1].work},
        {"past the primary's right edge, on no monitor", kLeftPrimaryAbove, {2500, 300}, kLeftPrimaryAbove[1].work},
        {"mostly on the left monitor, reaching onto the primary", kLeftPrimaryAbove, {-400, 100}, kLeftPrimaryAbove[0].work},
        {"mostly on the upper monitor, reaching onto the primary", kLeftPrimaryAbove, {100, -320}, kLeftPrimaryAbove[2].work},
        {"on a monitor smaller than the dialog", kSmallerThanTheDialog, {50, 20}, kSmallerThanTheDialog[0].work},
    };
    for (const Case& c : cases) {
        SetLayout(c.layout);
        TFormMain main(application);
        TFormAbout about(application, main.Form());
        main.Form().Show();
        MoveTo(main.Form().Handle(), c.mainWindow);
        const RECT owner = WindowRect(main.Form().Handle());
        const RECT opened = OpenedAt(about);
        const RECT& work = c.expectedWork;
        const LONG width = opened.right - opened.left, height = opened.bottom - opened.top;
        const std::string seen = std::string(c.where) + ": opened at " + Where(opened) + ", its main window at " + Where(owner) +
                                 ", the work area " + Where(work);
        EXPECT_EQ(opened.left, Centred(owner.left, owner.right - owner.left, width, work.left, work.right)) << seen;
        EXPECT_EQ(opened.top, Centred(owner.top, owner.bottom - owner.top, height, work.top, work.bottom)) << seen;
        EXPECT_GE(opened.left, work.left) << seen;
        EXPECT_GE(opened.top, work.top) << seen;
        if (width <= work.right - work.left) {
            EXPECT_LE(opened.right, work.right) << seen;
        }
        if (height <= work.bottom - work.top) {
            EXPECT_LE(opened.bottom, work.bottom) << seen;
        }
    }
}

// A later opening finds the dialog where it last stood, until that place lies on no monitor (the
// monitor was unplugged): then it opens over its main window again.
TEST_F(PlacementTest, AboutKeepsItsPlaceUntilThatPlaceLiesOnNoMonitor)
{
    const std::vector<ui::MonitorArea> twoMonitors{Monitor({0, 0, 1920, 1080}, Bar::Bottom, true),
                                                   Monitor({1920, 0, 3840, 1080})};
    SetLayout(twoMonitors);
    formMain->Form().Show();
    MoveTo(MainWindow(), {300, 200});
    OpenedAt(*formAbout, [this] { MoveTo(AboutWindow(), {2500, 300}); });  // the user moves it to the second monitor
    const RECT kept = OpenedAt(*formAbout);
    EXPECT_EQ(kept.left, 2500);
    EXPECT_EQ(kept.top, 300);

    SetLayout({twoMonitors[0]});  // the second monitor is gone
    const RECT again = OpenedAt(*formAbout);
    const RECT owner = WindowRect(MainWindow());
    const LONG width = again.right - again.left, height = again.bottom - again.top;
    const RECT work = twoMonitors[0].work;
    EXPECT_EQ(again.left, Centred(owner.left, owner.right - owner.left, width, work.left, work.right))
        << "opened at " << Where(again);
    EXPECT_EQ(again.top, Centred(owner.top, owner.bottom - owner.top, height, work.top, work.bottom))
        << "opened at " << Where(again);
}

// The monitors as the system lists them: Wine's one monitor, primary, at 0,0.
TEST_F(PlacementTest, SystemListsItsPrimaryMonitorWithItsWorkArea)
{
    const std::vector<ui::MonitorArea> monitors = application.Monitors().Current();
    ASSERT_FALSE(monitors.empty());
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    const RECT primary = ui::PrimaryWorkArea(monitors);
    EXPECT_TRUE(EqualRect(&primary, &work)) << Where(primary) << ", the system's work area " << Where(work);
    EXPECT_EQ(std::count_if(monitors.begin(), monitors.end(), [](const ui::MonitorArea& m) { return m.primary; }), 1);
}

// A window's monitor is the one that holds most of it, or the nearest one when it lies on none (a
// main window dragged off every screen, or a monitor unplugged under it), as the system chooses.
TEST(MonitorChoice, WorkAreaOfTheMonitorThatHoldsMostOfTheWindowOrTheNearest)
{
    struct Case {
        const char* where;
        RECT area;
        size_t monitor;  // in kLeftPrimaryAbove
    };
    const Case cases[] = {
        {"on the primary alone", {100, 100, 400, 300}, 1},
        {"mostly on the left monitor", {-300, 100, 100, 300}, 0},
        {"mostly on the one above", {100, -300, 400, 100}, 2},
        {"far right of the primary", {4000, 100, 4300, 300}, 1},
        {"far left of the left monitor", {-5000, 500, -4700, 700}, 0},
        {"above the one above", {200, -3000, 500, -2800}, 2},
        {"below the left monitor, nearer it than the primary", {-900, 1500, -600, 1700}, 0},
        {"in the empty corner left above, nearer the one above", {-200, -2000, -100, -1900}, 2},
    };
    for (const Case& c : cases) {
        const RECT work = ui::WorkAreaFor(kLeftPrimaryAbove, c.area);
        EXPECT_TRUE(EqualRect(&work, &kLeftPrimaryAbove[c.monitor].work)) << c.where << ": " << Where(work);
    }
}

TEST(MonitorChoice, PrimaryWorkAreaWithoutAPrimaryMonitor)
{
    const std::vector<ui::MonitorArea> unmarked{Monitor({0, 0, 800, 600}, Bar::Top), Monitor({800, 0, 1600, 600})};
    const RECT first = ui::PrimaryWorkArea(unmarked);
    EXPECT_TRUE(EqualRect(&first, &unmarked[0].work)) << "the first monitor's: " << Where(first);
    RECT system{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &system, 0));
    for (const RECT& work : {ui::PrimaryWorkArea({}), ui::WorkAreaFor({}, RECT{10, 10, 20, 20})})
        EXPECT_TRUE(EqualRect(&work, &system)) << "no monitors at all: the system's work area, " << Where(work);
}
