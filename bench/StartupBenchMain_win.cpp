// The entry of PrivacySwitchBench: the program's own entry, app/WinMain_win.cpp, built for this
// executable under the name PrivacySwitchWinMain, run after the hook that closes the main window
// once it is shown. Everything else is the program as users get it.
#include <windows.h>

#include "bench/FirstPaintClose_win.h"

// Declared by <windows.h> as WinMain is, with C linkage.
extern "C" int WINAPI PrivacySwitchWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    bench::CloseWindowAfterFirstPaint();
    return PrivacySwitchWinMain(instance, previous, commandLine, show);
}
