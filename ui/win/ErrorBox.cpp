// The error box, in UTF-16 so that a path in any script shows as its true name.
#include "ui/win/ErrorBox.h"

#include "platform/WideText_win.h"

namespace ui {

void ShowErrorBox(HWND owner, const std::string& text)
{
    // A box's own message loop ends at a pending quit request and closes unseen: a failure reported
    // after the run was asked to end (the unlisted edition) would never be read. Take the request
    // out for the box and queue it again afterwards.
    MSG quit;
    const bool quitPending = PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    MessageBoxW(owner, platform::Wide(text).c_str(), L"Error", MB_OK | MB_ICONERROR | (owner ? 0 : MB_TASKMODAL));
    if (quitPending) PostQuitMessage(static_cast<int>(quit.wParam));
}

}  // namespace ui
