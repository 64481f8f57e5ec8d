// SetDefaultDllDirectories where the system has it; SetDllDirectoryW(L"") also drops the current
// folder from the search on systems without it.
#include "platform/DllSearch.h"

#include <windows.h>

namespace platform {

void RestrictDllSearchToSystemFolder()
{
    SetDllDirectoryW(L"");
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
    if (setDefaultDllDirectories) setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace platform
