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

// Only this many leading characters of a stored text are decoded, so only identifiers of exactly
// this many digits read back as they were written.
inline constexpr size_t kStoredIdCharacters = 8;

// The stored text of an identifier: its encoded digits followed by the noise digits.
std::string StoredIdText(int32_t identifier, uint32_t noise);

// The identifier a stored text gives, decoded from its first kStoredIdCharacters characters; the
// default when it does not decode or decodes to 0.
int32_t IdFromStoredText(std::string_view stored, int32_t defaultValue);

// A number from 0 up to, not including, 1215752192, from a generator seeded from the clock anew.
uint32_t RandomNoise();

// The same range from a generator with the given seed: the same seed gives the same number.
uint32_t NoiseFromSeed(uint64_t seed);

}  // namespace settings
