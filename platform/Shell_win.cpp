// One ShellExecuteW call with the default verb. SHELL32 is loaded at the first call rather than at
// start-up: loading it and the DLLs it pulls in is a large part of a start's cost, and most runs
// never open an address. The COM apartment that the shell asks of its caller is made at the same
// moment, for the same reason.
#include "platform/Shell.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/SystemLibrary_win.h"
#include "platform/WideText_win.h"

namespace platform {

void ShellOpen(const std::string& address)
{
    // Some associations run through COM, so the shell wants an apartment-threaded one on the calling
    // thread, entered once and kept until the process ends. A failure is no error of ours:
    // ShellExecute goes on without it.
    static const ComApartment apartment(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // Never freed: the shell may still be at work on the address after the call returns. Later
    // calls find the module loaded and only count one more reference.
    const HMODULE shell = LoadSystemLibrary(L"shell32.dll").Release();
    const auto shellExecute = SystemFunction<decltype(&ShellExecuteW)>(shell, "ShellExecuteW");
    if (shellExecute) shellExecute(nullptr, nullptr, Wide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace platform
