// Each DLL is loaded from the system folder; the functions are looked up only once COM is entered.
#include "ui/win/Oleacc.h"

namespace ui {

Oleacc::Oleacc()
    : oleaut32_(platform::LoadSystemLibrary(L"oleaut32.dll")),
      oleacc_(platform::LoadSystemLibrary(L"oleacc.dll")),
      apartment_(COINIT_APARTMENTTHREADED)
{
    if (!apartment_.Entered()) return;
    lresultFromObject = platform::SystemFunction<LresultFromObjectFunction>(oleacc_.Get(), "LresultFromObject");
    createStdAccessibleObject =
        platform::SystemFunction<CreateStdAccessibleObjectFunction>(oleacc_.Get(), "CreateStdAccessibleObject");
    sysAllocStringLen = platform::SystemFunction<SysAllocStringLenFunction>(oleaut32_.Get(), "SysAllocStringLen");
}

}  // namespace ui
