// The stored edition identifier: settings::DecodeDigits and settings::ReadEditionId on any stored
// text, and the EncodeDigits / DecodeDigits / WriteEditionId round trips for numbers from the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "settings/DataIni.h"
#include "settings/EditionIdCode.h"
#include "settings/IniText.h"

namespace {

// The stored text as "Data.ini" gives it back: the file's text ends at a NUL, the value's line at a
// CR or LF, and the value is trimmed of codes 0 to 32 at both ends.
std::string StoredValue(std::string_view text)
{
    text = text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.remove_suffix(1);
    return std::string(text);
}

// Letters of the digit table back to digits, then the reference conversion.
std::optional<int32_t> ReferenceDecode(std::string_view text)
{
    std::string digits(text);
    for (char& c : digits) {
        for (size_t d = 0; d < settings::DigitTable.size(); ++d)
            if (c == settings::DigitTable[d]) c = static_cast<char>('0' + d);
    }
    return fuzz::ReferenceTextToInt32(digits);
}

int32_t ReadId(const platform::Utf8Path& path)
{
    try {
        return settings::ReadEditionId(path, "Software", "Id", settings::kDefaultEditionId);
    } catch (const std::exception& error) {
        fuzz::Fail("ReadEditionId threw on a readable file", error.what());
    } catch (...) {
        fuzz::Fail("ReadEditionId threw on a readable file", "(not a std::exception)");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::Utf8Path path = fuzz::ScratchFolder::Get().File("Data.ini");

    // Decoding any text: the letters mean digits, the rest converts as a setting's integer does.
    const auto decoded = settings::DecodeDigits(text);
    const auto expectedDecoded = ReferenceDecode(text);
    FUZZ_CHECK(decoded == expectedDecoded, "DecodeDigits(" + fuzz::Shown(text) + ") gives " + fuzz::Shown(decoded) +
                                               ", expected " + fuzz::Shown(expectedDecoded));

    // The text stored as the identifier: the first eight characters of the value decide.
    fuzz::WriteFileBytes(path, "[Software]\r\nId=" + std::string(text) + "\r\n");
    const std::string stored = StoredValue(text);
    const auto storedDecoded = settings::DecodeDigits(std::string_view(stored).substr(0, 8));
    const int32_t expectedId = storedDecoded && *storedDecoded != 0 ? *storedDecoded : settings::kDefaultEditionId;
    const int32_t id = ReadId(path);
    FUZZ_CHECK(id == expectedId, "stored " + fuzz::Shown(text) + ": ReadEditionId gives " + std::to_string(id) + ", expected " +
                                     std::to_string(expectedId));

    // Numbers from the input's first four bytes: encoded they hold no digit and decode back.
    if (size >= 4) {
        int32_t number;
        std::memcpy(&number, data, sizeof number);
        const std::string encoded = settings::EncodeDigits(number);
        FUZZ_CHECK(encoded.find_first_of("0123456789") == std::string::npos, fuzz::Shown(encoded));
        FUZZ_CHECK(encoded.size() == std::to_string(number).size(), fuzz::Shown(encoded));
        const auto back = settings::DecodeDigits(encoded);
        FUZZ_CHECK(back == number, std::to_string(number) + " encodes as " + encoded + ", decodes as " + fuzz::Shown(back));

        // Written with its noise digits, an identifier whose encoded form fills the eight characters
        // read reads back as itself.
        if (encoded.size() == 8) {
            settings::WriteEditionId(path, "Software", "Id", number);
            const int32_t reread = ReadId(path);
            FUZZ_CHECK(reread == number, std::to_string(number) + " written, " + std::to_string(reread) + " read; file " +
                                             fuzz::Shown(fuzz::ReadFileBytes(path)));
        }
    }
    return 0;
}
