// Each DLL is loaded by its full path in the system folder.
#include "ui/win/Oleacc.h"

#include <string>

namespace ui {

namespace {

HMODULE LoadSystemLibrary(const char* name)
{
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    return LoadLibraryA((std::string(folder, length) + "\\" + name).c_str());
}

template <typename Function>
Function Lookup(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

Oleacc::Oleacc()
    : ole32_(LoadSystemLibrary("ole32.dll")),
      oleaut32_(LoadSystemLibrary("oleaut32.dll")),
      oleacc_(LoadSystemLibrary("oleacc.dll"))
{
    using CoInitializeExFunction = HRESULT(WINAPI*)(void*, DWORD);
    const auto coInitializeEx = Lookup<CoInitializeExFunction>(ole32_, "CoInitializeEx");
    comInitialised_ = coInitializeEx && SUCCEEDED(coInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    if (!comInitialised_) return;
    lresultFromObject = Lookup<LresultFromObjectFunction>(oleacc_, "LresultFromObject");
    createStdAccessibleObject = Lookup<CreateStdAccessibleObjectFunction>(oleacc_, "CreateStdAccessibleObject");
    sysAllocStringLen = Lookup<SysAllocStringLenFunction>(oleaut32_, "SysAllocStringLen");
}

Oleacc::~Oleacc()
{
    using CoUninitializeFunction = void(WINAPI*)();
    if (comInitialised_) {
        if (const auto coUninitialize = Lookup<CoUninitializeFunction>(ole32_, "CoUninitialize")) coUninitialize();
    }
    for (HMODULE module : {oleacc_, oleaut32_, ole32_})
        if (module) FreeLibrary(module);
}

}  // namespace ui
