// The stored form of the edition identifier: its digits as letters, then random plain digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// Digit d is stored as the letter at position d. Every stored "Data.ini" relies on this table.
inline constexpr std::string_view DigitTable = "qazwsxedcr";

// The decimal text of the number with every digit replaced by its letter; a "-" stays.
std::string EncodeDigits(int32_t number);

// Every letter of the table replaced by its digit, then converted as a setting's integer is;
// nothing when the result does not convert.
std::optional<int32_t> DecodeDigits(std::string_view text);

// A number from 0 up to, not including, 1215752192, from a generator seeded from the clock anew.
uint32_t RandomNoise();

// The same range from a generator with the given seed: the same seed gives the same number.
uint32_t NoiseFromSeed(uint64_t seed);

}  // namespace settings
