// The screen-reader calls of oleacc.dll (and the BSTRs of oleaut32.dll), loaded from the system
// folder when a screen reader first asks for a window's object: a run that no screen reader reads
// never loads them, and the program imports neither.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include "platform/SystemLibrary_win.h"

namespace ui {

// IID_IAccessible, defined here: the one of a static mingw link resolves to an import of oleacc.
inline constexpr IID kIidAccessible = {0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

using SysAllocStringLenFunction = decltype(&SysAllocStringLen);

class Oleacc {
public:
    using LresultFromObjectFunction = decltype(&LresultFromObject);
    using CreateStdAccessibleObjectFunction = decltype(&CreateStdAccessibleObject);

    // Enters a COM apartment on this (the GUI) thread, which marshalling the objects needs.
    Oleacc();
    Oleacc(const Oleacc&) = delete;
    Oleacc& operator=(const Oleacc&) = delete;
    ~Oleacc() = default;

    bool Loaded() const { return lresultFromObject && createStdAccessibleObject && sysAllocStringLen; }

    LresultFromObjectFunction lresultFromObject = nullptr;
    CreateStdAccessibleObjectFunction createStdAccessibleObject = nullptr;
    SysAllocStringLenFunction sysAllocStringLen = nullptr;

private:
    // Declared in this order so that the apartment is left before the libraries go.
    platform::ScopedModule oleaut32_;
    platform::ScopedModule oleacc_;
    platform::ComApartment apartment_;
};

}  // namespace ui
