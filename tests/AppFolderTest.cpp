// The application folder: the executable's folder, always ending in a separator.
#include <gtest/gtest.h>

#include "platform/AppFolder.h"
#include "platform/Module.h"

// Checks the folder cut on fixed path texts, then on the running process, whose folder must be the
// start of its module path with no separator left after it.
TEST(AppFolder, CutsAfterTheLastSeparator)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // A colon also ends the folder part, but the result must still end in a backslash, which is
    // added only where missing.
    const Case cases[] = {
        {"C:\\Program Files\\Vendor\\PrivacySwitch.exe", "C:\\Program Files\\Vendor\\"},
        {"C:\\PrivacySwitch.exe", "C:\\"},
        {"\\\\server\\share\\PrivacySwitch.exe", "\\\\server\\share\\"},
        {"C:PrivacySwitch.exe", "C:\\"},
        {"PrivacySwitch.exe", "\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::FolderOfPath(c.path, "\\:", '\\'), c.expected) << c.path;
}

TEST(AppFolder, IsTheRunningExecutablesFolder)
{
    const std::string folder = GetAppFolder().Utf8();
    const std::string module = platform::RunningModulePath().Utf8();
    // Stops the test here, since back() needs a non-empty string.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), platform::kPathSeparator);
    EXPECT_EQ(module.rfind(folder, 0), 0u);
    EXPECT_EQ(module.substr(folder.size()).find_first_of(platform::kPathSeparators), std::string::npos);
}
