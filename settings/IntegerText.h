// Text to signed 32-bit integer, by the rules every setting is read with.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace settings {

// One optional sign, then decimal digits within the 32-bit range, or a hexadecimal prefix ("$", "x",
// "X", "0x", "0X") and at least one hexadecimal digit fitting 32 bits (above 7FFFFFFF wraps to
// negative). Nothing may follow the digits; no blanks are skipped.
std::optional<int32_t> TextToInt32(std::string_view text);

}  // namespace settings
