// The system-information block from given version and memory records, and from the running system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "log/RunLog.h"
#include "log/SystemInfo.h"
#include "platform/Module.h"

using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

platform::VersionRecord Version(uint32_t platformId, uint32_t major, uint32_t minor, uint32_t build = 0, const char* sp = "")
{
    // The record's own order has platformId fourth, while the parameters put it first to read like
    // the tables below.
    return {major, minor, build, platformId, sp};
}

}  // namespace

TEST(SystemInfo, OsNameTable)
{
    struct Case {
        uint32_t platformId, major, minor;
        const char* expected;
    };
    // The platform is looked at first: 0 gives one name whatever the version, 1 has names only
    // under major 4, and 2 covers the NT line. Under 2, majors 0, 3 and 4 share one name, minors 2
    // and 3 of major 6 fall back to the name of 6.0, and majors 7 and 10 give the unknown text.
    // Platforms outside 0 to 2 give an empty name.
    const Case cases[] = {
        {0, 0, 0, "unknown win32s"},
        {0, 5, 1, "unknown win32s"},
        {1, 4, 10, "WINDOWS 98"},
        {1, 4, 90, "WINDOWS ME"},
        {1, 4, 0, "unknown WINDOWS98"},
        {1, 5, 10, ""},
        {2, 3, 51, "WINDOWS NT"},
        {2, 4, 0, "WINDOWS NT"},
        {2, 0, 7, "WINDOWS NT"},
        {2, 5, 0, "WINDOWS 2000"},
        {2, 5, 1, "WINDOWS XP"},
        {2, 5, 2, "WINDOWS 2003"},
        {2, 5, 3, "unknown WINDOWS NT"},
        {2, 6, 0, "VISTA"},
        {2, 6, 1, "WINDOWS 7"},
        {2, 6, 2, "VISTA"},
        {2, 6, 3, "VISTA"},
        {2, 10, 0, "unknown WINDOWS NT"},
        {2, 7, 0, "unknown WINDOWS NT"},
        {3, 10, 0, ""},
        {0xFFFFFFFF, 6, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(runlog::OsNameFor(Version(c.platformId, c.major, c.minor)), c.expected)
            << c.platformId << " " << c.major << "." << c.minor;
}

TEST(SystemInfo, BlockMessagesInOrder)
{
    // 4294967295 is the highest 32-bit unsigned value and would print as -1 if a signed 32-bit
    // type slipped in.
    const runlog::SystemInfoInput input{.version = Version(2, 5, 1, 2600, "Service Pack 3"),
                                        .memory = {4294967295u, 123456789u},
                                        .displayName = "Quenlar Pro",
                                        .editionKind = "Normal",
                                        .versionText = "2.5",
                                        .websiteUrl = "https://www.example.com/",
                                        .executablePath = "C:\\Apps\\PrivacySwitch.exe"};
    // The OS line joins major, minor, build and platform with dots, so the closing 2 is the
    // platform, not part of the build.
    EXPECT_THAT(runlog::SystemInfoMessages(input),
                ElementsAre("--------", "OS Version: WINDOWS XP 5.1.2600.2 [Service Pack 3]", "Total Physical Memory: 4294967295",
                            "Average Physical Memory: 123456789", "", "Software Name: Quenlar Pro", "Version: 2.5 [Normal]",
                            "Website: https://www.example.com/", "Software Path: C:\\Apps\\PrivacySwitch.exe", "--------"));
}

TEST(SystemInfo, VersionLineEdgeCases)
{
    struct Case {
        platform::VersionRecord version;
        const char* expected;
    };
    // The build is printed whole and unsigned: 0xF0004A65 appears as 4026550885, not cut to its
    // low word, 19045.
    const Case cases[] = {
        {Version(0, 0, 0), "OS Version: unknown win32s 0.0.0.0 []"},  // a failed query
        {Version(1, 5, 0, 7), "OS Version:  5.0.7.1 []"},             // empty name: two blanks
        {Version(2, 10, 0, 0xF0004A65u), "OS Version: unknown WINDOWS NT 10.0.4026550885.2 []"},
        {Version(2, 6, 1, 7601, "Service Pack 1"), "OS Version: WINDOWS 7 6.1.7601.2 [Service Pack 1]"},
    };
    for (const Case& c : cases) {
        // Index 1 is the OS line, after the dashes; the fields not given keep their defaults, as
        // only the version matters here.
        EXPECT_EQ(runlog::SystemInfoMessages({.version = c.version})[1], c.expected);
    }
}

using LogSystemInfoTest = ProgramFixture;

// Under Windows this reads the real version and memory of the running system.
TEST_F(LogSystemInfoTest, WritesTheBlockFromTheRunningSystem)
{
    OpenLog("record.log");
    LogSystemInfo("", "Normal", "0.1", "https://www.example.com/");
    const std::vector<std::string> messages = LogMessages();
    ASSERT_EQ(messages.size(), 10u);
    EXPECT_EQ(messages[0], "--------");
#ifdef _WIN32
    EXPECT_THAT(messages[1], FullyMatches("OS Version: [A-Za-z0-9 ]* [0-9]+\\.[0-9]+\\.[0-9]+\\.2 \\[.*\\]"));
    // A failed query would give 0.0.0, which the number pattern above would accept.
    EXPECT_THAT(messages[1], ::testing::Not(::testing::HasSubstr(" 0.0.0.")));
#endif
    EXPECT_THAT(messages[2], FullyMatches("Total Physical Memory: [1-9][0-9]*"));
    // This figure may be 0, unlike the total, whose pattern requires a first digit from 1 to 9.
    EXPECT_THAT(messages[3], FullyMatches("Average Physical Memory: [0-9]+"));
    EXPECT_EQ(messages[4], "");
    EXPECT_EQ(messages[5], "Software Name: ");
    EXPECT_EQ(messages[6], "Version: 0.1 [Normal]");
    // The log line carries the path's ANSI code page bytes, so the expected text comes from the
    // same conversion, not from UTF-8.
    EXPECT_EQ(messages[8], "Software Path: " + platform::RunningModulePathInAnsiCodePage().Bytes());
    EXPECT_EQ(messages[9], "--------");
}
