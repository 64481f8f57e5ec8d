// One ShellExecuteA call with the default verb. SHELL32 is loaded at the first call rather than at
// start-up: loading it and the DLLs it pulls in is a large part of a start's cost, and most runs
// never open an address.
#include "platform/Shell.h"

#include <windows.h>
#include <shellapi.h>

namespace platform {

namespace {

using ShellExecuteFunction = decltype(&ShellExecuteA);

// From the system folder only. Windows 7 without its DLL-search update refuses the flag; SHELL32
// is a known DLL there, which the system loads from its own folder in any case.
HMODULE LoadShell32()
{
    HMODULE shell = LoadLibraryExA("shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shell && GetLastError() == ERROR_INVALID_PARAMETER) shell = LoadLibraryA("shell32.dll");
    return shell;
}

}  // namespace

void ShellOpen(const std::string& address)
{
    // Never freed: the shell may still be at work on the address after the call returns. Later
    // calls find the module loaded and only count one more reference.
    HMODULE shell = LoadShell32();
    if (!shell) return;
    const auto shellExecute =
        reinterpret_cast<ShellExecuteFunction>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteA")));
    if (shellExecute) shellExecute(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform
