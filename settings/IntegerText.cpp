// The integer conversion shared by the INI reads and the edition identifier's decoding.
#include "settings/IntegerText.h"

namespace settings {

namespace {

// TextToInt32 strips one sign, lets HexPrefixLength choose the base, and has HexMagnitude or
// DecimalMagnitude convert all that is left before the sign is applied. Both give nothing for
// empty text or a foreign character, so a lone "-" or "$" fails.
int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<uint32_t> HexMagnitude(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(digit);
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is;
        // leading zeros do no harm.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

// Decimal magnitude up to 2147483648, the largest a negative number may have.
std::optional<uint64_t> DecimalMagnitude(std::string_view digits)
{
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > 2147483648ull) return std::nullopt;
    }
    return value;
}

size_t HexPrefixLength(std::string_view text)
{
    // A leading 0 alone is no prefix: "010" is decimal 10.
    if (text.substr(0, 2) == "0x" || text.substr(0, 2) == "0X") return 2;
    if (!text.empty() && (text[0] == '$' || text[0] == 'x' || text[0] == 'X')) return 1;
    return 0;
}

}  // namespace

std::optional<int32_t> TextToInt32(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (const size_t prefix = HexPrefixLength(text)) {
        const auto bits = HexMagnitude(text.substr(prefix));
        if (!bits) return std::nullopt;
        // Two's complement arithmetic on the 32 bits: "-$80000000" stays -2147483648.
        const uint32_t value = negative ? 0u - *bits : *bits;
        // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
        return static_cast<int32_t>(value);
    }
    const auto magnitude = DecimalMagnitude(text);
    if (!magnitude) return std::nullopt;
    // Negated in 64 bits because 2147483648 itself does not fit an int32_t.
    if (negative) return static_cast<int32_t>(-static_cast<int64_t>(*magnitude));
    // DecimalMagnitude lets 2147483648 through for the negative case; without a minus sign it is
    // out of range.
    if (*magnitude > 2147483647ull) return std::nullopt;
    return static_cast<int32_t>(*magnitude);
}

}  // namespace settings
