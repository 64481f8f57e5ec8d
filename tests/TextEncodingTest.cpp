// UTF-8 <-> UTF-16 at the system's edge: true names in any script, and names that are not valid UTF-16.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "platform/TextEncoding.h"

using platform::Utf16ToUtf8;
using platform::Utf8ToUtf16;

TEST(TextEncoding, NamesInAnyScriptRoundTrip)
{
    struct Case {
        const char* name;
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {"ASCII", u"C:\\Tools\\record.log", "C:\\Tools\\record.log"},
        {"Latin outside 1252", u"\u0141ukasz Dvo\u0159\u00e1k", "\xC5\x81ukasz Dvo\xC5\x99\xC3\xA1k"},
        {"Cyrillic and CJK", u"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u043c\u044b \u5de5\u5177",
         "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD1\x8B \xE5\xB7\xA5\xE5\x85\xB7"},
        {"surrogate pair (U+1F600)", u"a\U0001F600b",
         "a\xF0\x9F\x98\x80"
         "b"},
        {"last plane", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        // Windows lets a file name hold unpaired surrogates; they must come back as they were.
        {"lone high surrogate", std::u16string(u"x") + char16_t(0xD83D) + u"y", "x\xED\xA0\xBDy"},
        {"lone low surrogate", std::u16string(1, char16_t(0xDE00)), "\xED\xB8\x80"},
        {"high surrogate at the end", std::u16string(u"ab") + char16_t(0xD800), "ab\xED\xA0\x80"},
        {"pair in the wrong order", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xED\xB0\x80\xED\xA0\x80"},
        {"empty", u"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
        EXPECT_EQ(platform::Utf16Length(c.utf8), c.utf16.size()) << c.name;
    }
}

TEST(TextEncoding, InvalidUtf8BecomesReplacementCharacters)
{
    struct Case {
        const char* name;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"stray continuation byte", "a\x80z", u"a\uFFFDz"},
        {"cut short at the end", "a\xE5\xB7", u"a\uFFFD\uFFFD"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead byte before ASCII",
         "\xE5"
         "a",
         u"\uFFFDa"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

// A path and a text meet only by name: neither becomes the other, nor a window's ANSI text, by
// itself. A conversion added for convenience would let a UTF-8 path reach an A call unseen.
TEST(TextEncoding, PathsAndTextsConvertOnlyByName)
{
    using platform::AnsiText;
    using platform::Utf8Path;
    static_assert(!std::is_convertible_v<std::string, Utf8Path>);
    static_assert(!std::is_convertible_v<const char*, Utf8Path>);
    static_assert(!std::is_convertible_v<Utf8Path, std::string>);
    static_assert(!std::is_convertible_v<Utf8Path, std::string_view>);
    static_assert(!std::is_constructible_v<AnsiText, Utf8Path>);
    static_assert(!std::is_constructible_v<Utf8Path, AnsiText>);

    const Utf8Path folder(std::string("C:\\\xD0\x94\xD0\xB0\\"));
    EXPECT_EQ(folder.Plus("Data.ini").Utf8(), "C:\\\xD0\x94\xD0\xB0\\Data.ini");
    EXPECT_EQ(folder.Utf8(), "C:\\\xD0\x94\xD0\xB0\\") << "Plus leaves the folder as it was";
}
