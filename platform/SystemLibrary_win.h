// Run-time linking to the system's own DLLs: the one loader from the system folder, the one
// GetProcAddress cast, and holders for what they give (the module, the COM apartment). The program
// imports only what every start needs; what some runs need is looked up here when first asked for.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <string>

#include "platform/ScopedHandle.h"

namespace platform {

// A module that FreeLibrary releases. Released, it stays loaded until the process ends.
using ScopedModule = ScopedHandle<HMODULE, &FreeLibrary>;

// A DLL from the system folder only, never the executable's own. Windows 7 without its DLL-search
// update refuses the flag: the DLL is then loaded by its full path in the system folder.
inline ScopedModule LoadSystemLibrary(const wchar_t* name)
{
    if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return ScopedModule(module);
    if (GetLastError() != ERROR_INVALID_PARAMETER) return ScopedModule();
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return ScopedModule();
    return ScopedModule(LoadLibraryW((std::wstring(folder, length) + L"\\" + name).c_str()));
}

// The function a module exports, as its own type: null when there is no module or it lacks the name
// (a call that came with a later Windows).
template <typename Function>
Function SystemFunction(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The same from a DLL every process of the program has loaded already (kernel32, user32).
template <typename Function>
Function SystemFunction(const wchar_t* loadedDll, const char* name)
{
    return SystemFunction<Function>(GetModuleHandleW(loadedDll), name);
}

// The COM apartment of the calling thread, entered with CoInitializeEx and left with its balancing
// CoUninitialize. ole32 is loaded for it, so a run that needs no COM never loads it.
class ComApartment {
public:
    explicit ComApartment(DWORD flags) : ole32_(LoadSystemLibrary(L"ole32.dll"))
    {
        const auto coInitializeEx = SystemFunction<decltype(&CoInitializeEx)>(ole32_.Get(), "CoInitializeEx");
        entered_ = coInitializeEx && SUCCEEDED(coInitializeEx(nullptr, flags));
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment()
    {
        if (!entered_) return;
        if (const auto coUninitialize = SystemFunction<decltype(&CoUninitialize)>(ole32_.Get(), "CoUninitialize"))
            coUninitialize();
    }

    // False when COM could not be initialised on this thread (or in this mode).
    bool Entered() const { return entered_; }

private:
    ScopedModule ole32_;
    bool entered_ = false;
};

}  // namespace platform
