// A settings write replaces the file in one step: the old file whole or the new one whole.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "identity/EditionCycle.h"
#include "platform/File.h"
#include "platform/FileError.h"
#include "platform/Module.h"
#include "settings/DataIni.h"
#include "settings/IniFiles32.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/WideText_win.h"
#endif

// The temporary file of a save is never longer than the file, and never one of the program's files.
TEST(SettingsSave, TemporaryFileNames)
{
    const char* const programFiles[] = {"Data.ini", "Debug.ini", "Version.ini", "record.log", "log.log", "PrivacySwitch.exe"};
    const platform::Utf8Path folder("C:\\Apps\\");
    for (const char* name : programFiles) {
        const std::string temporary = platform::TemporaryPathFor(folder.Plus(name)).Utf8();
        EXPECT_EQ(temporary.size(), folder.Plus(name).Utf8().size()) << name;
        for (const char* other : programFiles) EXPECT_NE(temporary, folder.Plus(other).Utf8()) << name;
    }
    struct Case {
        const char* name;
        const char* temporary;
    };
    const Case cases[] = {
        {"Data.ini", "Data.in~"},
        {"Data.in~", "Data.in#"},
        // A last character of several UTF-8 bytes, or of two UTF-16 units, is replaced whole.
        {"Data\xD0\x99", "Data~"},
        {"a\xF0\x9F\x98\x80", "a~"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::TemporaryPathFor(folder.Plus(c.name)), folder.Plus(c.temporary)) << c.name;
}

TEST(SettingsSave, TemporaryFileLeftByACrashIsIgnoredAndRemovedByTheNextSave)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("Data.ini");
    WriteFileBytes(path, "[Software]\r\nId=old\r\n");
    WriteFileBytes(platform::TemporaryPathFor(path), "[Software]\r\nId=torn");  // what a crash mid-save leaves
    TIniFile32 ini(path);
    EXPECT_EQ(ini.ReadString("Software", "Id", ""), "old");
    ini.WriteString("Software", "Id", "new");
    EXPECT_EQ(ReadFileBytes(path), "[Software]\r\nId=new\r\n");
    EXPECT_FALSE(PathExists(platform::TemporaryPathFor(path)));
}

TEST(SettingsSave, AFailedSaveLeavesTheOldFile)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("Data.ini");
    MakeFolder(platform::TemporaryPathFor(path));  // the temporary file cannot be made
    WriteFileBytes(path, "[Software]\r\nId=old\r\n");
    TIniFile32 ini(path);
    EXPECT_THROW(ini.WriteString("Software", "Id", "new"), platform::FileError);
    EXPECT_EQ(ReadFileBytes(path), "[Software]\r\nId=old\r\n");
}

namespace {

// Folders inside base, of at most 100 characters each, such that the result followed by name is
// length characters long (all ASCII, so as many UTF-16 units).
platform::Utf8Path FolderForPathLength(const platform::Utf8Path& base, const std::string& name, size_t length)
{
    platform::Utf8Path folder = base;
    size_t remaining = length - base.Utf8().size() - name.size() - 1;
    for (; remaining > 101; remaining -= 101) {
        folder = folder.Plus(std::string(100, 'f') + platform::kPathSeparator);
        MakeFolder(folder);
    }
    folder = folder.Plus(std::string(remaining, 'f'));
    MakeFolder(folder);
    return folder.Plus(std::string(1, platform::kPathSeparator));
}

}  // namespace

// A settings file can be saved wherever it can be read: the system's path limit of 259 characters
// holds for the file, and the save's temporary file is no longer than it.
TEST(SettingsSave, PathsOfTheFullLengthSaveAndCycle)
{
    TempFolder root;
    const platform::Utf8Path cycleFolder = FolderForPathLength(root.Path(), "Debug.ini", platform::kMaxPathLength);
    const platform::Utf8Path debugIni = cycleFolder.Plus("Debug.ini"), dataIni = cycleFolder.Plus("Data.ini");
    ASSERT_EQ(debugIni.Utf8().size(), 259u);
    WriteFileBytes(debugIni, "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001001\r\nSoftIdTo=51001004\r\n");
    EXPECT_NO_THROW(RunEditionCycle(debugIni, dataIni));
    EXPECT_EQ(ReadFileBytes(debugIni), "[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001002\r\nSoftIdTo=51001004\r\n");
    EXPECT_EQ(settings::ReadEditionId(dataIni, "Software", "Id", 0), 51001001);

    const platform::Utf8Path dataFolder = FolderForPathLength(root.Path(), "Data.ini", platform::kMaxPathLength);
    const platform::Utf8Path fullLengthDataIni = dataFolder.Plus("Data.ini");
    ASSERT_EQ(fullLengthDataIni.Utf8().size(), 259u);
    WriteFileBytes(fullLengthDataIni, "[Software]\r\nId=old\r\n");
    EXPECT_NO_THROW(settings::WriteEditionId(fullLengthDataIni, "Software", "Id", 51001003, 0));
    EXPECT_EQ(settings::ReadEditionId(fullLengthDataIni, "Software", "Id", 0), 51001003);
    EXPECT_FALSE(PathExists(platform::TemporaryPathFor(fullLengthDataIni)));
}

#ifdef _WIN32
// A copy reading the file holds it without write sharing: the save waits, then fails as an exclusive
// create of the file itself would, and the file stays as it was.
TEST(SettingsSave, FileHeldByAReaderFailsWithTheSharingViolationAndStaysWhole)
{
    TempFolder folder("\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5");
    const platform::Utf8Path path = folder.File("Data.ini");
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
    EXPECT_FALSE(PathExists(platform::TemporaryPathFor(path)));
    ini.WriteString("Software", "Id", "new");  // the kept change goes out with the next write
    EXPECT_EQ(ReadFileBytes(path), "[Software]\r\nId=new\r\n");
}

// Two copies saving at once: each waits for the other's temporary file, and the result is one
// writer's text whole.
TEST(SettingsSave, TemporaryFileHeldByAnotherSaverIsWaitedFor)
{
    TempFolder folder;
    const platform::Utf8Path path = folder.File("Data.ini");
    HANDLE other = CreateFileW(platform::Wide(platform::TemporaryPathFor(path)).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                               nullptr, CREATE_ALWAYS, 0, nullptr);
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
