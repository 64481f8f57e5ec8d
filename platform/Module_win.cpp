// GetModuleFileNameW, grown until the path fits.
#include "platform/Module.h"

#include <windows.h>

#include "platform/WideText_win.h"

namespace platform {

namespace {

std::wstring RunningModulePathWide()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::string RunningModulePath() { return Narrow(RunningModulePathWide()); }

std::string RunningModulePathInAnsiCodePage()
{
    const std::wstring path = RunningModulePathWide();
    if (path.empty()) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, path.data(), static_cast<int>(path.size()), &ansi[0], size, nullptr, nullptr);
    return ansi;
}

}  // namespace platform
