// Prints the texts of a top-level window's visible controls, one per line in UTF-8, so that a
// script can tell which page a wizard shows or what a message box asks: a window's child controls
// are no windows of the X display that the scripts' tools see.
//
// Usage: WindowTexts CAPTION    exit code 1 when no visible top-level window has that caption
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

struct Search {
    const wchar_t* caption;
    HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM parameter)
{
    auto& search = *reinterpret_cast<Search*>(parameter);
    wchar_t text[512];
    if (IsWindowVisible(window) && GetWindowTextW(window, text, 512) > 0 && std::wcscmp(text, search.caption) == 0) {
        search.found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK PrintText(HWND control, LPARAM)
{
    wchar_t text[2048];
    if (!IsWindowVisible(control) || GetWindowTextW(control, text, 2048) <= 0) return TRUE;
    char utf8[8192];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), nullptr, nullptr);
    if (bytes > 0) std::printf("%s\n", utf8);
    return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: WindowTexts CAPTION\n");
        return 2;
    }
    Search search{argv[1], nullptr};
    EnumWindows(FindVisible, reinterpret_cast<LPARAM>(&search));
    if (!search.found) return 1;
    EnumChildWindows(search.found, PrintText, 0);
    return 0;
}
