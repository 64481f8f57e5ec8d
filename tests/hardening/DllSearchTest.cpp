// A DLL planted beside the executable is loaded by name until the search is restricted to the
// system folder, and never after.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/AppFolder.h"
#include "platform/DllSearch.h"

namespace {

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

TEST(DllSearch, PlantedDllBesideTheExecutableIsNeverLoadedOnceRestricted)
{
    const std::string planted = GetAppFolder() + "planted_trace.dll";
    const std::string trace = planted + ".loaded";
    ASSERT_TRUE(Exists(planted)) << "the build places planted_trace.dll beside this test";
    DeleteFileA(trace.c_str());

    // Without the restriction the executable's folder is searched: the plant would work.
    HMODULE loaded = LoadLibraryA("planted_trace.dll");
    ASSERT_NE(loaded, nullptr);
    FreeLibrary(loaded);
    ASSERT_TRUE(Exists(trace));
    DeleteFileA(trace.c_str());

    platform::RestrictDllSearchToSystemFolder();
    EXPECT_EQ(LoadLibraryA("planted_trace.dll"), nullptr);
    EXPECT_FALSE(Exists(trace));
    // System DLLs still load by name.
    EXPECT_NE(LoadLibraryA("version.dll"), nullptr);
}
