// settings::TextToInt32 on any text, against the conversion written out in FuzzSupport.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "settings/IntegerText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<int32_t> got = settings::TextToInt32(text);
    const std::optional<int32_t> expected = fuzz::ReferenceTextToInt32(text);
    FUZZ_CHECK(got == expected,
               "text " + fuzz::Shown(text) + ": TextToInt32 gives " + fuzz::Shown(got) + ", expected " + fuzz::Shown(expected));

    // Whatever converts, its decimal text converts back to the same number.
    if (got) {
        const std::string decimal = std::to_string(*got);
        const auto again = settings::TextToInt32(decimal);
        FUZZ_CHECK(again == got, "decimal " + decimal + " converts to " + fuzz::Shown(again));
    }
    return 0;
}
