// The stored form of the edition identifier, and the reads and writes of "Data.ini" and "Version.ini".
#include <gtest/gtest.h>

#include <set>

#include "TempFolder.h"
#include "identity/EditionTable.h"
#include "settings/DataIni.h"
#include "settings/EditionIdCode.h"
#include "settings/IniFiles32.h"
#include "settings/VersionIni.h"

using namespace settings;

namespace {

// [Software] Id of a Data.ini, as the start and the cycle read and write it.
int32_t ReadDataIni(const platform::Utf8Path& path) { return ReadEditionId(path, "Software", "Id", 0); }
void WriteDataIni(const platform::Utf8Path& path, int32_t identifier, uint32_t noise)
{
    WriteEditionId(path, "Software", "Id", identifier, noise);
}

}  // namespace

TEST(EditionIdCode, DigitTableIsTheStoredOne)
{
    EXPECT_EQ(EncodeDigits(51001000), "xaqqaqqq");
    EXPECT_EQ(EncodeDigits(1234567890), "azwsxedcrq");
    EXPECT_EQ(EncodeDigits(-42), "-sz");
    EXPECT_EQ(EncodeDigits(0), "q");
}

TEST(EditionIdCode, DecodesLettersThenConverts)
{
    struct Case {
        const char* text;
        std::optional<int32_t> expected;
    };
    const Case cases[] = {
        {"xaqqaqqq", 51001000},
        {"-sz", -42},
        {"xaq", 510},
        {"xa12", 5112},              // plain digits stay
        {"XAQQAQQQ", std::nullopt},  // upper case is not decoded
        {"xaqqaqqZ", std::nullopt},
        {"", std::nullopt},
        {"$ff", 0xff},  // no table letters: read as hexadecimal
        {"$cc", 0x88},  // c stands for 8
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeDigits(c.text), c.expected) << c.text;
}

TEST(EditionIdCode, RandomNoiseStaysInRange)
{
    std::set<uint32_t> seen;
    for (int i = 0; i < 200; ++i) {
        const uint32_t noise = RandomNoise();
        EXPECT_LT(noise, 1215752192u);
        seen.insert(noise);
    }
    EXPECT_GT(seen.size(), 100u);
}

TEST(EditionIdFile, EightDigitIdentifiersRoundTripWithFreshNoise)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("Data.ini");
    for (const identity::EditionRow& row : EditionTable()) {
        if (row.editionId == 0) continue;
        std::set<std::string> storedTexts;
        for (int write = 0; write < 4; ++write) {
            WriteDataIni(path, row.editionId, RandomNoise());
            EXPECT_EQ(ReadDataIni(path), row.editionId);
            const std::string stored = TIniFile32(path).ReadString("Software", "Id", "");
            ASSERT_GE(stored.size(), 9u);
            ASSERT_LE(stored.size(), 18u);
            EXPECT_EQ(stored.substr(0, 8), EncodeDigits(row.editionId));
            EXPECT_EQ(stored.substr(8).find_first_not_of("0123456789"), std::string::npos) << stored;
            storedTexts.insert(stored);
        }
        EXPECT_GT(storedTexts.size(), 1u) << "the noise never changed";
    }
}

TEST(EditionIdFile, ReadsOnlyTheFirstEightCharacters)
{
    struct Case {
        const char* file;  // nullptr: no file
        int32_t expected;
    };
    const Case cases[] = {
        {nullptr, kDefaultEditionId},
        {"[Other]\r\nId=xaqqaqqq1\r\n", kDefaultEditionId},
        {"[Software]\r\n", kDefaultEditionId},
        {"[Software]\r\nId=\r\n", kDefaultEditionId},
        {"[software]\r\nid=xaqqaqqq1\r\n", kDefaultEditionId},  // the key's letter case counts
        {"[Software]\r\nId=xaqqaqqq999\r\n", 51001000},
        {"[Software]\r\nId=xaqqaqqqZZZZ\r\n", 51001000},          // past the eighth character is never looked at
        {"[Software]\r\nId=qqqqqqqq123\r\n", kDefaultEditionId},  // decodes to 0
        {"[Software]\r\nId=xaq\r\n", 510},                        // shorter text decoded whole
        {"[Software]\r\nId=XAQQAQQQ12\r\n", kDefaultEditionId},   // upper case does not convert
        {"[Software]\r\nId=hello\r\n", kDefaultEditionId},
        {"[SOFTWARE]\r\n  Id = xaqqaqqz5 \r\n", 51001002},  // the section's letter case does not
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const platform::Utf8Path path = folder.File("Data.ini");
        if (c.file) WriteFileBytes(path, c.file);
        EXPECT_EQ(ReadDataIni(path), c.expected) << (c.file ? c.file : "(no file)");
    }
}

TEST(EditionIdFile, OtherLengthsAreStoredButReadBackAsAnotherNumber)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("Data.ini");
    WriteDataIni(path, 123456789, RandomNoise());  // nine digits: cut to eight
    EXPECT_EQ(ReadDataIni(path), 12345678);
    EXPECT_FALSE(StoresFaithfully(123456789));
    WriteFileBytes(path, "keep=me\r\n[Software]\r\nOther=1\r\n");
    WriteDataIni(path, 51001002, 7);
    EXPECT_EQ(ReadFileBytes(path), "keep=me\r\n[Software]\r\nOther=1\r\nId=xaqqaqqz7\r\n");
}

// The whole stored text for a given noise, and what it reads back as: the default edition too is
// stored in eight letters, so that the noise never becomes part of its number.
TEST(EditionIdFile, StoredTextReadsBackAsTheIdentifierWritten)
{
    struct Case {
        int32_t identifier;
        uint32_t noise;
        const char* stored;
    };
    const Case cases[] = {
        {51001000, 5, "xaqqaqqq5"},
        {kDefaultEditionId, 1234567, "qqqqqqqq1234567"},
        {-1234567, 89, "-azwsxed89"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const platform::Utf8Path path = folder.File("Data.ini");
        WriteDataIni(path, c.identifier, c.noise);
        EXPECT_EQ(ReadFileBytes(path), std::string("\r\n[Software]\r\nId=") + c.stored + "\r\n");
        EXPECT_EQ(ReadDataIni(path), c.identifier) << c.stored;
        EXPECT_TRUE(StoresFaithfully(c.identifier)) << c.identifier;
    }
}

// The one-shot operations read and write the section and key they are given, answer with the
// caller's default, and read the file afresh on every call.
TEST(SettingsFiles, OneShotOperationsTakeTheirSectionKeyAndDefault)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("Vendor.ini");
    const std::string file = "[Software]\r\nId=xaqqaqqq1\r\nVersion= 2.5 \r\n[Vendor]\r\nCode=xaqqaqqs2\r\nZero=qqqqqqqq3\r\n";
    WriteFileBytes(path, file);
    struct IdCase {
        const char* section;
        const char* key;
        int32_t defaultValue;
        int32_t expected;
    };
    const IdCase idCases[] = {
        {"Software", "Id", 0, 51001000},
        {"Vendor", "Code", 0, 51001004},
        {"Vendor", "Id", 51001003, 51001003},    // no such key: the caller's default
        {"Vendor", "Zero", 51001002, 51001002},  // decodes to 0: the caller's default
    };
    for (const IdCase& c : idCases)
        EXPECT_EQ(ReadEditionId(path, c.section, c.key, c.defaultValue), c.expected) << c.section << " " << c.key;
    struct TextCase {
        const char* section;
        const char* key;
        const char* defaultValue;
        const char* expected;
    };
    const TextCase textCases[] = {
        {"Software", "Version", "0.1", "2.5"},
        {"Vendor", "Version", "0.1", "0.1"},
        {"Vendor", "Code", "", "xaqqaqqs2"},
        {"Other", "Code", "none", "none"},
    };
    for (const TextCase& c : textCases)
        EXPECT_EQ(ReadIniString(path, c.section, c.key, c.defaultValue), c.expected) << c.section << " " << c.key;

    WriteEditionId(path, "Vendor", "Code", 51001001);
    EXPECT_EQ(ReadEditionId(path, "Vendor", "Code", 0), 51001001);
    EXPECT_EQ(ReadEditionId(path, "Software", "Id", 0), 51001000) << "another key was changed";
    const std::string stored = ReadIniString(path, "Vendor", "Code", "");
    EXPECT_EQ(stored.substr(0, 8), "xaqqaqqa");
    EXPECT_EQ(stored.substr(8).find_first_not_of("0123456789"), std::string::npos) << stored;
    WriteFileBytes(path, "[Vendor]\r\nCode=xaqqaqqw\r\n");  // changed behind the operations' back
    EXPECT_EQ(ReadEditionId(path, "Vendor", "Code", 0), 51001003);
    EXPECT_EQ(ReadIniString(path, "Software", "Version", "0.1"), "0.1");
}

TEST(VersionIni, GivesTrimmedValueOrDefault)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("Version.ini");
    EXPECT_EQ(ReadIniString(path, "Software", "Version", "0.1"), "0.1");
    EXPECT_FALSE(PathExists(path)) << "a read creates no file";
    WriteFileBytes(path, "[Software]\r\nVersion=\r\n");
    EXPECT_EQ(ReadIniString(path, "Software", "Version", "0.1"), "0.1");
    WriteFileBytes(path, "[Software]\r\nVersion  =  2.5  \r\n");
    EXPECT_EQ(ReadIniString(path, "Software", "Version", "0.1"), "2.5");
}
