// The program's text is UTF-8; the system's is UTF-16. Both directions keep every name the system
// can hold: a lone surrogate in a UTF-16 name (legal in a Windows file name) is carried through
// UTF-8 as its own three-byte sequence and comes back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

std::string Utf16ToUtf8(std::u16string_view utf16);

// How many UTF-16 units the system counts in a path: its length against MAX_PATH.
size_t Utf16Length(std::string_view utf8);

}  // namespace platform
