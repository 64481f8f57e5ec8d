// Digit encoding and the noise that makes every stored identifier text differ.
#include "settings/EditionIdCode.h"

#include <chrono>
#include <random>

#include "settings/IntegerText.h"

namespace settings {

// Swaps each decimal digit for the DigitTable character at that index, and decodes by finding the
// index again; a minus sign stays as it is. StoredIdText puts noise digits behind the encoded
// ones, and IdFromStoredText reads only the first kStoredIdCharacters, so noise stays out of the
// number when the encoded digits fill them.
std::string EncodeDigits(int32_t number)
{
    std::string text = std::to_string(number);
    for (char& c : text)
        if (c >= '0' && c <= '9') c = DigitTable[static_cast<size_t>(c - '0')];
    return text;
}

std::optional<int32_t> DecodeDigits(std::string_view text)
{
    std::string digits(text);
    for (char& c : digits) {
        const size_t digit = DigitTable.find(c);
        // A character outside the table is left alone, and TextToInt32 judges the result.
        if (digit != std::string_view::npos) c = static_cast<char>('0' + digit);
    }
    return TextToInt32(digits);
}

std::string StoredIdText(int32_t identifier, uint32_t noise) { return EncodeDigits(identifier) + std::to_string(noise); }

int32_t IdFromStoredText(std::string_view stored, int32_t defaultValue)
{
    const auto decoded = DecodeDigits(stored.substr(0, kStoredIdCharacters));
    return decoded && *decoded != 0 ? *decoded : defaultValue;
}

uint32_t RandomNoise()
{
    return NoiseFromSeed(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

uint32_t NoiseFromSeed(uint64_t seed)
{
    // The generator's seed is cut to 32 bits, so the upper half is folded in first.
    std::mt19937 generator(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    return std::uniform_int_distribution<uint32_t>(0, 1215752191u)(generator);
}

}  // namespace settings
