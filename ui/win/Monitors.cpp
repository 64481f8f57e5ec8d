// The monitors from EnumDisplayMonitors, and the choice of a window's monitor among them.
#include "ui/win/Monitors.h"

#include <algorithm>
#include <cstdint>

namespace ui {

namespace {

// The found parameter carries the address of the vector in Current, which outlives the calls
// because EnumDisplayMonitors makes them all before it returns.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, RECT*, LPARAM found)
{
    MONITORINFO info{};
    // GetMonitorInfoA fails unless cbSize is set first.
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info))
        reinterpret_cast<std::vector<MonitorArea>*>(found)->push_back(
            {info.rcMonitor, info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    // TRUE keeps the enumeration going, so a monitor that gives no information is left out and the
    // rest are still listed.
    return TRUE;
}

// The primary screen alone, as the system metrics give it: for a system that lists no monitor.
MonitorArea PrimaryScreen()
{
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT work = screen;
    if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) work = screen;
    return {screen, work, true};
}

// The shared area in square pixels; 0 when the rectangles only touch at an edge or either is
// empty.
int64_t Overlap(const RECT& a, const RECT& b)
{
    RECT common;
    if (!IntersectRect(&common, &a, &b)) return 0;
    return int64_t{common.right - common.left} * (common.bottom - common.top);
}

// The square of the distance between the nearest points of two rectangles.
int64_t SquaredDistance(const RECT& a, const RECT& b)
{
    // At most one difference per axis is positive, and neither is where the spans overlap: with
    // a.right 1920 and b.left 2000, dx is 80.
    const int64_t dx = std::max<int64_t>({0, int64_t{b.left} - a.right, int64_t{a.left} - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t{b.top} - a.bottom, int64_t{a.top} - b.bottom});
    return dx * dx + dy * dy;
}

}  // namespace

std::vector<MonitorArea> SystemMonitors::Current() const
{
    // An empty layout counts as none, which keeps the result from ever being empty.
    if (layout_ && !layout_->empty()) return *layout_;
    std::vector<MonitorArea> monitors;
    if (!EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors)) || monitors.empty())
        return {PrimaryScreen()};
    return monitors;
}

RECT PrimaryWorkArea(const std::vector<MonitorArea>& monitors)
{
    const auto primary = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
    if (primary != monitors.end()) return primary->work;
    return monitors.empty() ? PrimaryScreen().work : monitors.front().work;
}

RECT WorkAreaFor(const std::vector<MonitorArea>& monitors, const RECT& area)
{
    // With no monitors, max_element would return end(), which must not be dereferenced below.
    if (monitors.empty()) return PrimaryWorkArea(monitors);
    // An area from x 1800 to 2100 over monitors that meet at 1920 has 120 columns on the left one
    // and 180 on the right, so the right one wins; a tie goes to the earlier in the list.
    const auto most = std::max_element(monitors.begin(), monitors.end(), [&](const MonitorArea& a, const MonitorArea& b) {
        return Overlap(a.monitor, area) < Overlap(b.monitor, area);
    });
    // A greatest overlap of 0 means that every monitor tied, so most is merely the first and
    // distance must decide.
    if (Overlap(most->monitor, area) > 0) return most->work;
    const auto nearest = std::min_element(monitors.begin(), monitors.end(), [&](const MonitorArea& a, const MonitorArea& b) {
        return SquaredDistance(a.monitor, area) < SquaredDistance(b.monitor, area);
    });
    return nearest->work;
}

bool OnAnyMonitor(const std::vector<MonitorArea>& monitors, const RECT& area)
{
    return std::any_of(monitors.begin(), monitors.end(), [&](const MonitorArea& m) { return Overlap(m.monitor, area) > 0; });
}

}  // namespace ui
