// The INI dialect: reads, writes and the exact bytes a write leaves on disk.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "base/Lines.h"
#include "platform/FileError.h"
#include "settings/IniFiles32.h"
#include "settings/IniText.h"

#include <random>

#ifdef _WIN32
#include <windows.h>

#include "platform/WideText_win.h"
#endif

using namespace std::string_view_literals;

namespace {

constexpr std::nullopt_t kMissing = std::nullopt;  // no file on disk

// One read from a file with the given content. An empty optional means that no file is written,
// which is a different case from a file of zero bytes.
struct ReadCase {
    const char* name;
    std::optional<std::string_view> file;
    const char* section;
    const char* key;
    const char* expected;  // with the default "DEF"
};

// Finding a section and ending one follow different rules. A header is found if the line is
// exactly the bracketed name, letter case aside; blanks around it or inside the brackets hide it.
// A body ends at any bracketed line, even one led by blanks: " [Other]" cannot be found but still
// ends [Software]. Key names, in contrast, must match in case, and the first line with the key
// decides, even if its value is empty. The NUL row needs its sv suffix, as a plain literal would
// be cut at the NUL and lose the lines behind it.
const ReadCase kReadCases[] = {
    {"missing file", kMissing, "Software", "Id", "DEF"},
    {"empty file", "", "Software", "Id", "DEF"},
    {"plain", "[Software]\r\nId=abc\r\n", "Software", "Id", "abc"},
    {"section case ignored", "[software]\r\nId=abc\r\n", "Software", "Id", "abc"},
    {"key case kept", "[Software]\r\nid=abc\r\n", "Software", "Id", "DEF"},
    {"blanks trimmed", "[Software]\r\n  Id \t=  abc  \r\n", "Software", "Id", "abc"},
    {"empty value", "[Software]\r\nId=\r\n", "Software", "Id", "DEF"},
    {"blank value", "[Software]\r\nId=   \r\n", "Software", "Id", "DEF"},
    {"value with =", "[Software]\r\nId=a=b=c\r\n", "Software", "Id", "a=b=c"},
    {"first duplicate key", "[Software]\r\nId=first\r\nId=second\r\n", "Software", "Id", "first"},
    {"empty first duplicate", "[Software]\r\nId=\r\nId=second\r\n", "Software", "Id", "DEF"},
    {"only first section", "[Software]\r\nA=1\r\n[Software]\r\nId=x\r\n", "Software", "Id", "DEF"},
    {"blank before header", " [Software]\r\nId=x\r\n", "Software", "Id", "DEF"},
    {"blank after header", "[Software] \r\nId=x\r\n", "Software", "Id", "DEF"},
    {"blanks inside brackets", "[ Software ]\r\nId=x\r\n", "Software", "Id", "DEF"},
    {"unfound header ends section", "[Software]\r\n [Other]\r\nId=x\r\n", "Software", "Id", "DEF"},
    {"blank line keeps section", "[Software]\r\n   \r\n\r\nId=x\r\n", "Software", "Id", "x"},
    {"next section ends body", "[Software]\r\n[Other]\r\nId=x\r\n", "Software", "Id", "DEF"},
    {"empty brackets are a header", "[Software]\r\n[]\r\nId=x\r\n", "Software", "Id", "DEF"},
    {"single bracket is no header", "[Software]\r\n[\r\nId=x\r\n", "Software", "Id", "x"},
    {"text after ] is no header", "[Software]\r\n[Other] x\r\nId=x\r\n", "Software", "Id", "x"},
    {"no comment syntax", "[Software]\r\n;Id=x\r\n#Id=y\r\nId=z\r\n", "Software", "Id", "z"},
    {"comment-like key", "[Software]\r\n;Id=x\r\n", "Software", ";Id", "x"},
    {"line without =", "[Software]\r\nId\r\n", "Software", "Id", "DEF"},
    {"bare key word passed over", "[Software]\r\nId\r\nId=xaqq1\r\n", "Software", "Id", "xaqq1"},
    {"empty key reads default", "[Software]\r\n=x\r\n", "Software", "", "DEF"},
    {"lines before first header", "Id=x\r\n[Software]\r\n", "Software", "Id", "DEF"},
    {"LF only", "[Software]\nA=1\nId=lf\n", "Software", "Id", "lf"},
    {"lone CR", "[Software]\rId=cr", "Software", "Id", "cr"},
    {"NUL ends the text", "[Software]\r\nA=1\0\r\nId=x\r\n"sv, "Software", "Id", "DEF"},
    {"BOM hides first header", "\xEF\xBB\xBF[Software]\r\nId=x\r\n", "Software", "Id", "DEF"},
};

// One write, with the bytes of the whole file expected afterwards, so that changes to untouched
// lines show up too.
struct WriteCase {
    const char* name;
    std::optional<std::string_view> file;
    const char* section;
    const char* key;
    const char* value;
    const char* expected;
};

// Every save ends each line in CR LF, the last one included, whatever the file used before. A new
// section is put at the end behind an empty line, even in a new file, hence the leading "\r\n". A
// new key goes at the end of the first matching section, after any empty lines there. An empty key
// adds no key line, but a missing section is still created.
const WriteCase kWriteCases[] = {
    {"new file", kMissing, "Software", "Id", "q", "\r\n[Software]\r\nId=q\r\n"},
    {"empty file", "", "Software", "Id", "q", "\r\n[Software]\r\nId=q\r\n"},
    {"replace spaced line", "[Software]\r\n  Id = 1  \r\n", "Software", "Id", "7", "[Software]\r\nId=7\r\n"},
    {"first duplicate replaced", "[S]\r\nId=1\r\nId=2\r\n", "S", "Id", "9", "[S]\r\nId=9\r\nId=2\r\n"},
    {"insert before next header, after empty line", "[A]\r\nX=1\r\n\r\n[B]\r\n", "A", "Id", "v",
     "[A]\r\nX=1\r\n\r\nId=v\r\n[B]\r\n"},
    {"insert at end of file", "[A]\r\nX=1", "A", "Id", "v", "[A]\r\nX=1\r\nId=v\r\n"},
    {"key in second duplicate section goes to first", "[S]\r\nA=1\r\n[S]\r\nId=2\r\n", "S", "Id", "3",
     "[S]\r\nA=1\r\nId=3\r\n[S]\r\nId=2\r\n"},
    {"blank-led header: section appended", " [Software]\r\nId=1\r\n", "Software", "Id", "2",
     " [Software]\r\nId=1\r\n\r\n[Software]\r\nId=2\r\n"},
    {"section name kept as passed", "[a]\r\n", "Software", "Id", "1", "[a]\r\n\r\n[Software]\r\nId=1\r\n"},
    {"existing section name case kept", "[SOFTWARE]\r\n", "Software", "Id", "1", "[SOFTWARE]\r\nId=1\r\n"},
    {"LF file saved with CR LF", "[S]\nA=1\n", "S", "A", "2", "[S]\r\nA=2\r\n"},
    {"empty key, missing section", "X=1\r\n", "S", "", "v", "X=1\r\n\r\n[S]\r\n"},
    {"empty key, existing section: rewritten unchanged", "[S]\nA=1", "S", "", "v", "[S]\r\nA=1\r\n"},
    {"bare key word kept, key line replaced", "[Software]\r\nId\r\nId=xaqq1\r\n", "Software", "Id", "w",
     "[Software]\r\nId\r\nId=w\r\n"},
    {"bare key word kept, key line added", "[Software]\r\nId\r\n", "Software", "Id", "w", "[Software]\r\nId\r\nId=w\r\n"},
    {"value unchanged, no quoting", "", "S", "K", " a=\"b\" ", "\r\n[S]\r\nK= a=\"b\" \r\n"},
};

// What a read gives back for a written value: the file keeps the blanks, but reading trims them,
// and a value with nothing left counts as absent. For example, " a=\"b\" " reads back without its
// outer blanks.
std::string TrimmedOrDefault(const char* value)
{
    const std::string_view trimmed = settings::TrimText(value);
    return trimmed.empty() ? "DEF" : std::string(trimmed);
}

}  // namespace

TEST(TIniFile32, ReadStringFollowsTheDialect)
{
    for (const ReadCase& c : kReadCases) {
        // A fresh folder for each case, or the "missing file" kind of row could find the file of
        // an earlier one.
        TempFolder folder;
        const platform::Utf8Path path = folder.File("test.ini");
        // Built from the view with its length, so a NUL inside the content reaches the disk.
        if (c.file) WriteFileBytes(path, std::string(*c.file));
        EXPECT_EQ(TIniFile32(path).ReadString(c.section, c.key, "DEF"), c.expected) << c.name;
    }
}

TEST(TIniFile32, WriteStringLeavesExactBytes)
{
    for (const WriteCase& c : kWriteCases) {
        TempFolder folder;
        const platform::Utf8Path path = folder.File("test.ini");
        if (c.file) WriteFileBytes(path, std::string(*c.file));
        TIniFile32 ini(path);
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadFileBytes(path), c.expected) << c.name;
        // A read with an empty key gives the default whatever was written, so reading back would
        // prove nothing for those rows.
        if (*c.key) {
            // A second object loads the file anew, so this checks what is on disk and not the
            // lines the writer holds in memory.
            EXPECT_EQ(TIniFile32(path).ReadString(c.section, c.key, "DEF"), std::string(TrimmedOrDefault(c.value))) << c.name;
        }
    }
}

TEST(TIniFile32, ReadIntegerAndReadBoolConvertTheValue)
{
    struct Case {
        const char* value;
        int32_t integer;  // default -99
        bool boolean;     // default true
    };
    // Text that does not convert as a whole gives the default, -99 or true. Hexadecimal digits
    // fill the 32 bits directly, so $FFFFFFFF is -1, while decimal 2147483648 is out of range.
    // ReadBool goes by the number: 0 is false and other numbers are true. The words "true" and
    // "false" are no numbers, so both give the default.
    const Case cases[] = {
        {"0x1F", 31, true},      {"$1F", 31, true},   {"-12", -12, true},        {"-2147483648", INT32_MIN, true},
        {"$FFFFFFFF", -1, true}, {"12ab", -99, true}, {"2147483648", -99, true}, {"0x", -99, true},
        {"1", 1, true},          {"2", 2, true},      {"0", 0, false},           {"true", -99, true},
        {"false", -99, true},
    };
    TempFolder folder;
    const platform::Utf8Path path = folder.File("n.ini");
    for (const Case& c : cases) {
        WriteFileBytes(path, std::string("[N]\r\nK=") + c.value + "\r\n");
        const TIniFile32 ini(path);
        EXPECT_EQ(ini.ReadInteger("N", "K", -99), c.integer) << c.value;
        EXPECT_EQ(ini.ReadBool("N", "K", true), c.boolean) << c.value;
        // With true as the default, the row "true" could not show whether the word is understood.
        // With false as the default it must read false; for the other rows this line always holds.
        EXPECT_FALSE(ini.ReadBool("N", "K", false) && std::string(c.value) == "true") << c.value;
    }
    TIniFile32 ini(path);
    ini.WriteInteger("N", "K", -5);
    EXPECT_EQ(ReadFileBytes(path), "[N]\r\nK=-5\r\n");
}

TEST(TIniFile32, ReadsSeeOwnWritesButNotLaterChangesByOthers)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("s.ini");
    // Both objects must exist before the first write, as each loads the file when it is
    // constructed. Here both start from a missing file and hold no lines.
    TIniFile32 first(path);
    TIniFile32 second(path);
    first.WriteString("S", "A", "1");
    EXPECT_EQ(first.ReadString("S", "A", ""), "1");
    EXPECT_EQ(second.ReadString("S", "A", "none"), "none");
    second.WriteString("S", "B", "2");  // replaces the file with its own lines
    // The A=1 written through the first object is gone: the second one never loaded it and saved
    // just its own lines.
    EXPECT_EQ(ReadFileBytes(path), "\r\n[S]\r\nB=2\r\n");
}

TEST(TIniFile32, FailedWriteRaisesCreateErrorAndKeepsTheChange)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("blocked.ini");
    MakeFolder(path);  // a folder where the file should be: never loaded, never replaced
    TIniFile32 ini(path);
    EXPECT_EQ(ini.ReadString("S", "A", "def"), "def");
    try {
        ini.WriteString("S", "A", "1");
        FAIL() << "write into a folder succeeded";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.Operation(), platform::FileOperation::Create);
        // Searching backwards from position 0 can match at the very start alone, so this tests for
        // a prefix. The check after it demands some further text, the system's reason.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + path.Utf8() + "\". ", 0), 0u) << error.what();
        EXPECT_GT(std::string(error.what()).size(), ("Cannot create file \"" + path.Utf8() + "\". ").size());
    }
    // The new value is set in memory before the save is tried, so it stays readable although
    // nothing reached the disk.
    EXPECT_EQ(ini.ReadString("S", "A", "def"), "1");
}

#ifdef _WIN32
TEST(TIniFile32, FileHeldForWritingByAnotherProgramFailsToOpen)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("held.ini");
    WriteFileBytes(path, "[S]\r\nA=1\r\n");
    // A share mode of 0 keeps every other open out while this handle lives. Constructing the
    // object must then raise an error and not treat the file as missing, which would read as
    // defaults.
    HANDLE held = CreateFileW(platform::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    try {
        TIniFile32 ini(path);
        ADD_FAILURE() << "opened a file held exclusively";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.Operation(), platform::FileOperation::Open);
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"" + path.Utf8() + "\". ", 0), 0u) << error.what();
    }
    // Until this handle is closed Windows refuses to delete the file, since it was opened without
    // sharing.
    CloseHandle(held);
}
#endif

TEST(IniLineSplitter, PiecesSplitLikeTheWholeText)
{
    std::mt19937 random(42);
    // CR and LF appear twice to make breaks, and pairs of them, frequent. The NUL has to stay
    // last: the index is taken modulo 7 in most rounds, which leaves it out, and modulo 8 in every
    // fifth.
    const char alphabet[] = {'a', 'b', '\r', '\n', '\r', '\n', ' ', '\0'};
    for (int round = 0; round < 2000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % (round % 5 == 0 ? 8 : 7)];  // a NUL in some rounds
        settings::IniLineSplitter splitter;
        for (size_t at = 0; at < text.size();) {
            // Pieces of one to five characters let a CR LF pair fall across two feeds, where it
            // must still count as one break. The last piece may ask for more than is left; substr
            // shortens it.
            const size_t piece = 1 + random() % 5;
            splitter.Feed(std::string_view(text).substr(at, piece));
            at += piece;
        }
        // Text from the first NUL on must not yield lines. Without a NUL, find gives npos and
        // substr takes the whole text.
        ASSERT_EQ(splitter.Finish(), base::SplitLines(text.substr(0, text.find('\0')))) << "round " << round;
    }
}
