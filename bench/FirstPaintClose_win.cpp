// The hooks behind CloseWindowAfterFirstPaint. A paint arrives in one of two ways: sent straight to
// the window procedure by UpdateWindow (seen by WH_CALLWNDPROCRET once handled), or taken from the
// queue by the message loop (seen by WH_GETMESSAGE before it is dispatched; the WM_CLOSE posted then
// is taken only after the dispatch).
#include "bench/FirstPaintClose_win.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

HHOOK sentHook = nullptr;
HHOOK queuedHook = nullptr;
bool closePosted = false;

void OnPaint(HWND window)
{
    if (closePosted || !window || GetParent(window) || !IsWindowVisible(window)) return;
    closePosted = true;
    PostMessageA(window, WM_CLOSE, 0, 0);
}

LRESULT CALLBACK OnSentMessageHandled(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT& handled = *reinterpret_cast<const CWPRETSTRUCT*>(lParam);
    if (code == HC_ACTION && handled.message == WM_PAINT) OnPaint(handled.hwnd);
    return CallNextHookEx(sentHook, code, wParam, lParam);
}

LRESULT CALLBACK OnMessageTaken(int code, WPARAM removal, LPARAM lParam)
{
    const MSG& taken = *reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && taken.message == WM_PAINT) OnPaint(taken.hwnd);
    return CallNextHookEx(queuedHook, code, removal, lParam);
}

void ReportPeakWorkingSet()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return;
    char line[64];
    const int length =
        std::snprintf(line, sizeof line, "PEAK\t%llu\r\n", static_cast<unsigned long long>(counters.PeakWorkingSetSize));
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line, static_cast<DWORD>(length), &written, nullptr);
}

}  // namespace

void CloseWindowAfterFirstPaint()
{
    std::atexit(ReportPeakWorkingSet);
    sentHook = SetWindowsHookExA(WH_CALLWNDPROCRET, OnSentMessageHandled, nullptr, GetCurrentThreadId());
    queuedHook = SetWindowsHookExA(WH_GETMESSAGE, OnMessageTaken, nullptr, GetCurrentThreadId());
}

}  // namespace bench
