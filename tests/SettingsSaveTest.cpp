// A settings write replaces the file in one step: the old file whole or the new one whole.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "settings/IniFiles32.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/WideText_win.h"
#endif

TEST(SettingsSave, TemporaryFileLeftByACrashIsIgnoredAndRemovedByTheNextSave)
{
    TempFolder folder;
    const std::string path = folder.File("Data.ini");
    WriteFileBytes(path, "[Software]\r\nId=old\r\n");
    WriteFileBytes(path + ".tmp", "[Software]\r\nId=torn");  // what a crash mid-save leaves
    TIniFile32 ini(path);
    EXPECT_EQ(ini.ReadString("Software", "Id", ""), "old");
    ini.WriteString("Software", "Id", "new");
    EXPECT_EQ(ReadFileBytes(path), "[Software]\r\nId=new\r\n");
    EXPECT_FALSE(PathExists(path + ".tmp"));
}

TEST(SettingsSave, AFailedSaveLeavesTheOldFile)
{
    TempFolder folder;
    const std::string path = folder.File("Data.ini");
    MakeFolder(path + ".tmp");  // the temporary file cannot be made
    WriteFileBytes(path, "[Software]\r\nId=old\r\n");
    TIniFile32 ini(path);
    EXPECT_THROW(ini.WriteString("Software", "Id", "new"), platform::FileError);
    EXPECT_EQ(ReadFileBytes(path), "[Software]\r\nId=old\r\n");
}

#ifdef _WIN32
// A copy reading the file holds it without write sharing: the save waits, then fails as an exclusive
// create of the file itself would, and the file stays as it was.
TEST(SettingsSave, FileHeldByAReaderFailsWithTheSharingViolationAndStaysWhole)
{
    TempFolder folder("\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5");
    const std::string path = folder.File("Data.ini");
    WriteFileBytes(path, "[Software]\r\nId=old\r\n");
    TIniFile32 ini(path);
    HANDLE reader = CreateFileW(platform::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    try {
        ini.WriteString("Software", "Id", "new");
        ADD_FAILURE() << "saved over a held file";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  platform::FileErrorMessage(platform::FileOperation::Create, path, ERROR_SHARING_VIOLATION));
    }
    CloseHandle(reader);
    EXPECT_EQ(ReadFileBytes(path), "[Software]\r\nId=old\r\n");
    EXPECT_FALSE(PathExists(path + ".tmp"));
    ini.WriteString("Software", "Id", "new");  // the kept change goes out with the next write
    EXPECT_EQ(ReadFileBytes(path), "[Software]\r\nId=new\r\n");
}

// Two copies saving at once: each waits for the other's temporary file, and the result is one
// writer's text whole.
TEST(SettingsSave, TemporaryFileHeldByAnotherSaverIsWaitedFor)
{
    TempFolder folder;
    const std::string path = folder.File("Data.ini");
    HANDLE other = CreateFileW(platform::Wide(path + ".tmp").c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                               CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    TIniFile32 ini(path);
    try {
        ini.WriteString("Software", "Id", "new");
        ADD_FAILURE() << "wrote into another saver's temporary file";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  platform::FileErrorMessage(platform::FileOperation::Create, path, ERROR_SHARING_VIOLATION));
    }
    CloseHandle(other);
    EXPECT_FALSE(PathExists(path));
}
#endif
