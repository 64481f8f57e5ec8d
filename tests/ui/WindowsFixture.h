// A fixture with the program's two real forms, created as the entry creates them, in a fresh
// application folder; and the mouse messages a user's clicks make.
#pragma once

#include <windows.h>

#include <functional>
#include <ostream>
#include <vector>

#include "../ProgramFixture.h"
#include "ui/UnitAbout.h"
#include "ui/UnitMain.h"
#include "ui/win/Application.h"

namespace platform {
// Failed expectations on a window's texts show the text.
inline void PrintTo(const AnsiText& text, std::ostream* out) { *out << '"' << text.Bytes() << '"'; }
}  // namespace platform

// A window's client size, and its rectangle on the screen.
inline SIZE ClientSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

inline RECT WindowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

class WindowsFixture : public ProgramFixture {
public:
    // The pixels of area, top row first, as the window paints itself for WM_PRINTCLIENT.
    static std::vector<COLORREF> PrintedPixels(HWND window, const RECT& area);

protected:
    WindowsFixture();
    ~WindowsFixture() override;

    // Press and release of the left button at client coordinates; the release may lie elsewhere.
    static void Click(HWND window, int x, int y);
    static void PressAndRelease(HWND window, POINT press, POINT release);
    static void DoubleClick(HWND window, int x, int y);
    static void RightClick(HWND window, int x, int y);

    // A key pressed and released while the window has the keyboard focus; flags of the press:
    // kRepeat marks it as a key held down. Shift+Tab holds Shift in the thread's key state.
    static constexpr LPARAM kRepeat = LPARAM(1) << 30;
    static void Key(HWND window, WPARAM key, LPARAM pressFlags = 0);
    static void ShiftTab(HWND window);

    // Runs `inside` once the message loop of a modal dialog runs, by a thread timer.
    static void WhileModal(std::function<void()> inside);

    HWND MainWindow() { return formMain->Form().Handle(); }
    HWND AboutWindow() { return formAbout->Form().Handle(); }
    const std::string& Status() { return formMain->lblIp().Text().Bytes(); }
    // The name of the control that has the focus in form; "" for none.
    static std::string Focused(const ui::Form& form);

    ui::Application application{GetModuleHandleA(nullptr)};
    std::unique_ptr<TFormMain> formMain;
    std::unique_ptr<TFormAbout> formAbout;
};
