// The monitors a form is placed on: their rectangles on the virtual screen, where a monitor may lie
// left of or above the primary one (at negative coordinates), and their work areas, the monitor
// less the task bar and other bars docked on it.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace ui {

struct MonitorArea {
    RECT monitor{};  // in virtual-screen coordinates
    RECT work{};     // the part of it a window may cover
    bool primary = false;
};

// The source of the monitors; the application holds one for all its forms.
class SystemMonitors {
public:
    // The monitors as they are now, the primary one among them; never empty.
    std::vector<MonitorArea> Current() const;

    // Wine shows one monitor at 0,0 unless its X server has several screens: tests set a layout
    // here; nullopt asks the system again.
    void OverrideLayout(std::optional<std::vector<MonitorArea>> layout) { layout_ = std::move(layout); }

private:
    std::optional<std::vector<MonitorArea>> layout_;
};

// The primary monitor's work area (the first monitor's when none is marked primary).
RECT PrimaryWorkArea(const std::vector<MonitorArea>& monitors);

// The work area of the monitor that holds the greatest part of area, or of the nearest monitor
// when area lies on none, as the system chooses a window's monitor.
RECT WorkAreaFor(const std::vector<MonitorArea>& monitors, const RECT& area);

// True when some part of area lies on a monitor.
bool OnAnyMonitor(const std::vector<MonitorArea>& monitors, const RECT& area);

}  // namespace ui
