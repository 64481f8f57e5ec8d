// The system's wide strings for the Win32 W calls; the core's UTF-8 on either side of them.
#pragma once

#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace platform {

inline std::wstring Wide(std::string_view utf8)
{
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

inline std::string Narrow(std::wstring_view wide)
{
    return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace platform
