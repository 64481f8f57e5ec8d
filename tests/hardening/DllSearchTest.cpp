// A DLL planted beside the executable is loaded by name until the search is restricted to the
// system folder, and never after.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/AppFolder.h"
#include "platform/DllSearch.h"
#include "platform/WideText_win.h"

namespace {

bool Exists(const platform::Utf8Path& path)
{
    return GetFileAttributesW(platform::Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

TEST(DllSearch, PlantedDllBesideTheExecutableIsNeverLoadedOnceRestricted)
{
    const platform::Utf8Path planted = GetAppFolder().Plus("planted_trace.dll");
    const platform::Utf8Path trace = planted.Plus(".loaded");
    ASSERT_TRUE(Exists(planted)) << "the build places planted_trace.dll beside this test";
    DeleteFileW(platform::Wide(trace).c_str());

    // Without the restriction the executable's folder is searched: the plant would work.
    HMODULE loaded = LoadLibraryA("planted_trace.dll");
    ASSERT_NE(loaded, nullptr);
    FreeLibrary(loaded);
    ASSERT_TRUE(Exists(trace));
    DeleteFileW(platform::Wide(trace).c_str());

    platform::RestrictDllSearchToSystemFolder();
    EXPECT_EQ(LoadLibraryA("planted_trace.dll"), nullptr);
    EXPECT_FALSE(Exists(trace));
    // System DLLs still load by name.
    EXPECT_NE(LoadLibraryA("version.dll"), nullptr);
}
