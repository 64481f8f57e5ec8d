// The text-to-integer conversion that every numeric setting and the edition identifier go through.
#include <gtest/gtest.h>

#include "settings/IntegerText.h"

using settings::TextToInt32;

namespace {

struct IntegerTextCase {
    const char* text;
    std::optional<int32_t> expected;
};

// Decimal text is checked against the int32_t range, while hexadecimal digits are taken as 32
// bits: $80000000 is INT32_MIN, and negating it gives INT32_MIN again. Leading zeros do not count
// towards the size, so $000000000FF is 255, but $100000000 needs 33 bits and fails. Blanks are not
// trimmed here.
const IntegerTextCase kCases[] = {
    {"0", 0},
    {"42", 42},
    {"+42", 42},
    {"-12", -12},
    {"-0", 0},
    {"007", 7},
    {"00000000000000000012", 12},
    {"2147483647", 2147483647},
    {"-2147483648", INT32_MIN},
    {"2147483648", std::nullopt},
    {"-2147483649", std::nullopt},
    {"99999999999999999999", std::nullopt},
    {"$1F", 31},
    {"$1f", 31},
    {"x1F", 31},
    {"X1F", 31},
    {"0x1F", 31},
    {"0X1f", 31},
    {"-$10", -16},
    {"+0x10", 16},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", INT32_MIN},
    {"$FFFFFFFF", -1},
    {"-$80000000", INT32_MIN},
    {"$000000000FF", 255},
    {"$100000000", std::nullopt},
    {"$", std::nullopt},
    {"0x", std::nullopt},
    {"x", std::nullopt},
    {"$G", std::nullopt},
    {"", std::nullopt},
    {"+", std::nullopt},
    {"-", std::nullopt},
    {"--1", std::nullopt},
    {"12abc", std::nullopt},
    {" 12", std::nullopt},
    {"12 ", std::nullopt},
    {"1.5", std::nullopt},
    {"1e3", std::nullopt},
    {"true", std::nullopt},
};

}  // namespace

TEST(TextToInt32, ConvertsByTheSettingsRules)
{
    // Comparing optionals keeps a failed conversion apart from a valid 0.
    for (const IntegerTextCase& c : kCases) EXPECT_EQ(TextToInt32(c.text), c.expected) << "text: \"" << c.text << "\"";
}
