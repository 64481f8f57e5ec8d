// SetDefaultDllDirectories where the system has it; SetDllDirectoryA("") also drops the current
// folder from the search on systems without it.
#include "platform/DllSearch.h"

#include <windows.h>

namespace platform {

void RestrictDllSearchToSystemFolder()
{
    SetDllDirectoryA("");
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories) setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace platform
