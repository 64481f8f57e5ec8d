// GetDpiForWindow, GetSystemMetricsForDpi and AdjustWindowRectExForDpi came with Windows 10 (1607): looked up in user32,
// which every window program has loaded, with the system-wide dpi as the answer before them.
#include "ui/win/Dpi.h"

#include "ui/win/ScopedWin.h"

namespace ui {

namespace {

// Four of the functions here look a newer user32 call up by name at their first use and keep the
// pointer in a function-local static, so later calls cost no lookup. A null pointer means that
// this Windows lacks the call. The answer then comes from the older system-wide call, as it does
// when the newer one reports failure, except that IsPerMonitorAware answers false. Callers
// therefore get a usable number without testing the Windows version.
template <typename Function>
Function User32Function(const char* name)
{
    return platform::SystemFunction<Function>(L"user32.dll", name);
}

int SystemDpi()
{
    const ScopedWindowDc screen(nullptr);
    const int dpi = GetDeviceCaps(screen.Get(), LOGPIXELSY);
    return dpi > 0 ? dpi : 96;
}

}  // namespace

int WindowDpi(HWND window)
{
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    // A null window skips the call and gets the system dpi; Form's constructor asks this way for a
    // form without an owner, before any window exists.
    const UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi ? static_cast<int>(dpi) : SystemDpi();
}

bool IsScreenDpi(int dpi) { return dpi >= 24 && dpi <= 480; }

bool IsPerMonitorAware(HWND window)
{
    using GetWindowContextFunction = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
    using GetAwarenessFunction = DPI_AWARENESS(WINAPI*)(DPI_AWARENESS_CONTEXT);
    static const auto getWindowContext = User32Function<GetWindowContextFunction>("GetWindowDpiAwarenessContext");
    static const auto getAwareness = User32Function<GetAwarenessFunction>("GetAwarenessFromDpiAwarenessContext");
    if (!getWindowContext || !getAwareness) return false;  // before Windows 10 1607 the manifest makes the program system aware
    const DPI_AWARENESS_CONTEXT context = getWindowContext(window);
    // The awareness value is the same for per-monitor v1 and v2 contexts, so both count.
    return context && getAwareness(context) == DPI_AWARENESS_PER_MONITOR_AWARE;
}

int SystemMetricAt(int index, int dpi)
{
    using GetMetricForDpiFunction = int(WINAPI*)(int, UINT);
    static const auto getMetricForDpi = User32Function<GetMetricForDpiFunction>("GetSystemMetricsForDpi");
    const int metric = getMetricForDpi ? getMetricForDpi(index, static_cast<UINT>(dpi)) : 0;
    return metric > 0 ? metric : GetSystemMetrics(index);
}

SIZE OuterSizeFor(SIZE client, DWORD style, DWORD exStyle, int dpi)
{
    using AdjustForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = User32Function<AdjustForDpiFunction>("AdjustWindowRectExForDpi");
    RECT outer{0, 0, client.cx, client.cy};
    if (!adjustForDpi || !adjustForDpi(&outer, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    // The adjusted corner lies up and left of zero, so the size is a difference: a frame giving
    // {-3, -25, 303, 203} around a 300 x 200 client is 306 x 228.
    return {outer.right - outer.left, outer.bottom - outer.top};
}

}  // namespace ui
