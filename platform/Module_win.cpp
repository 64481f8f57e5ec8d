// GetModuleFileNameW, grown until the path fits.
#include "platform/Module.h"

#include <windows.h>

#include "platform/WideText_win.h"

namespace platform {

namespace {

// Asks Windows for the executable's path in UTF-16, then hands it out as UTF-8 or in the ANSI code
// page.
std::wstring RunningModulePathWide()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // A path that does not fit returns the buffer's full size, so only a smaller length is
        // complete; failure returns 0, hence an empty path.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

Utf8Path RunningModulePath() { return Utf8Path(Narrow(RunningModulePathWide())); }

AnsiText RunningModulePathInAnsiCodePage() { return AnsiFromWide(RunningModulePathWide()); }

}  // namespace platform
