// The system's wide strings for the Win32 W calls; the core's UTF-8 on either side of them, and the
// one conversion each way between the ANSI code page's texts and UTF-16.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace platform {

inline std::wstring Wide(std::string_view utf8)
{
    const std::u16string utf16 = Utf8ToUtf16(utf8);
    return std::wstring(utf16.begin(), utf16.end());
}

// A path's UTF-16, for the W calls.
inline std::wstring Wide(const Utf8Path& path) { return Wide(path.Utf8()); }

inline std::string Narrow(std::wstring_view wide) { return Utf16ToUtf8(std::u16string(wide.begin(), wide.end())); }

inline std::wstring WideFromAnsi(const AnsiText& text)
{
    const std::string_view ansi = text.Bytes();
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
    return wide;
}

// Best fit, "?" where the code page has no letter.
inline AnsiText AnsiFromWide(std::wstring_view wide)
{
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), size, nullptr, nullptr);
    return AnsiText(std::move(ansi));
}

}  // namespace platform
