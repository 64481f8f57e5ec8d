// One ShellExecuteW call with the default verb. SHELL32 is loaded at the first call rather than at
// start-up: loading it and the DLLs it pulls in is a large part of a start's cost, and most runs
// never open an address. The COM apartment that the shell asks of its caller is made at the same
// moment, for the same reason.
#include "platform/Shell.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/WideText_win.h"

namespace platform {

namespace {

using ShellExecuteFunction = decltype(&ShellExecuteW);
using CoInitializeExFunction = decltype(&CoInitializeEx);

// From the system folder only. Windows 7 without its DLL-search update refuses the flag; both are
// known DLLs there, which the system loads from its own folder in any case.
HMODULE LoadSystemLibrary(const wchar_t* name)
{
    HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) module = LoadLibraryW(name);
    return module;
}

// Some associations run through COM, so the shell wants an apartment-threaded one on the calling
// thread, once. A failure is no error of ours: ShellExecute goes on without it.
void EnterComApartmentOnce()
{
    static bool entered = false;
    if (entered) return;
    entered = true;
    HMODULE ole = LoadSystemLibrary(L"ole32.dll");
    const auto coInitializeEx =
        ole ? reinterpret_cast<CoInitializeExFunction>(reinterpret_cast<void*>(GetProcAddress(ole, "CoInitializeEx"))) : nullptr;
    if (coInitializeEx) coInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

}  // namespace

void ShellOpen(const std::string& address)
{
    EnterComApartmentOnce();
    // Never freed: the shell may still be at work on the address after the call returns. Later
    // calls find the module loaded and only count one more reference.
    HMODULE shell = LoadSystemLibrary(L"shell32.dll");
    if (!shell) return;
    const auto shellExecute =
        reinterpret_cast<ShellExecuteFunction>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")));
    if (shellExecute) shellExecute(nullptr, nullptr, Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform
