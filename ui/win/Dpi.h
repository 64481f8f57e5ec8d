// The dpi of a window and its frame at a dpi, on every Windows the program runs on: the per-monitor
// calls of Windows 10 where they exist, the system dpi before.
#pragma once

#include <windows.h>

namespace ui {

int WindowDpi(HWND window);

// True for a dpi a screen can have: a quarter of 96 up to 500 % scaling. Other values come from no
// system and are not laid out for.
bool IsScreenDpi(int dpi);

// True while the window's own dpi is per monitor: only then does it scale itself for WM_DPICHANGED.
// A system-aware window (the manifest's "System" before Windows 10 1703) is scaled by Windows.
bool IsPerMonitorAware(HWND window);

// A system metric (SM_CXICON, say) at dpi: GetSystemMetricsForDpi where Windows 10 (1607) has it,
// the system dpi's before, when every window has the system dpi.
int SystemMetricAt(int index, int dpi);

// The outer size of a window with this client size, style and extended style at dpi.
SIZE OuterSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi);

}  // namespace ui
