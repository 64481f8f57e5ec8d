// UTF-8 <-> UTF-16, with lone surrogates kept as three-byte sequences so that names round-trip.
#include "platform/TextEncoding.h"

namespace platform {

namespace {

// Converts text one code point at a time. Utf8ToUtf16 decodes each sequence with DecodeOne and
// writes it with AppendUtf16; Utf16ToUtf8 joins surrogate pairs itself and writes with AppendUtf8.
// Neither direction reports bad input to its caller: an undecodable byte becomes the replacement
// character and the conversion goes on.
constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void AppendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t code)
{
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        // U+1F600 less 0x10000 is 0xF600: its upper bits, 0x3D, give 0xD83D and its low ten,
        // 0x200, give 0xDE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    }
}

// Decodes the sequence at text[i]; returns its length, 0 when it is not a valid one.
size_t DecodeOne(std::string_view text, size_t i, char32_t& code)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = 0;
    char32_t minimum = 0;
    // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes, so none of
    // them may lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // Callers keep i below text.size(), so the subtraction cannot wrap; a sequence cut off by the
    // end is refused before any read past it.
    if (text.size() - i < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        if (!IsContinuation(byte)) return 0;
        code = (code << 6) | (byte & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 for 0, and values past Unicode's end, such as F4 90
    // 80 80 for 0x110000. Surrogates pass, as the round trip needs.
    if (code < minimum || code > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t code = 0;
        const size_t length = DecodeOne(utf8, i, code);
        if (length == 0) {
            out += kReplacement;
            // Skipping one byte only keeps a good character behind a broken lead: E2 41 gives
            // U+FFFD, then "A".
            ++i;
            continue;
        }
        AppendUtf16(out, code);  // a surrogate's own sequence gives that unit back
        i += length;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        if (high && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The pair's low half is used up here; the loop's own step passes the high one.
            ++i;
        } else {
            AppendUtf8(out, unit);  // a lone surrogate too, as its three bytes
        }
    }
    return out;
}

size_t Utf16Length(std::string_view utf8) { return Utf8ToUtf16(utf8).size(); }

}  // namespace platform
