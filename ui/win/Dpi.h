// The dpi of a window and its frame at a dpi, on every Windows the program runs on: the per-monitor
// calls of Windows 10 where they exist, the system dpi before.
#pragma once

#include <windows.h>

namespace ui {

int WindowDpi(HWND window);

// The outer size of a window with this client size, style and extended style at dpi.
SIZE OuterSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi);

}  // namespace ui
