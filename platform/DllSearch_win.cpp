// SetDefaultDllDirectories where the system has it; SetDllDirectoryW(L"") also drops the current
// folder from the search on systems without it.
#include "platform/DllSearch.h"

#include <windows.h>

#include "platform/SystemLibrary_win.h"

namespace platform {

void RestrictDllSearchToSystemFolder()
{
    SetDllDirectoryW(L"");
    const auto setDefaultDllDirectories = SystemFunction<BOOL(WINAPI*)(DWORD)>(L"kernel32.dll", "SetDefaultDllDirectories");
    if (setDefaultDllDirectories) setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace platform
