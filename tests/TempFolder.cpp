// TempFolder over std::filesystem, so the same helper serves the native and the Windows tests.
#include "TempFolder.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The u8string marks the bytes as UTF-8; a plain string would be read in the ANSI code page on
// Windows and spoil names in other scripts.
fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

fs::path PathOf(const platform::Utf8Path& path) { return PathOf(path.Utf8()); }

std::string Utf8Of(const fs::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace

TempFolder::TempFolder(const std::string& nameTail)
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (;;) {
        const fs::path candidate = fs::temp_directory_path() / PathOf("ps-test-" + std::to_string(random()) + nameTail);
        // create_directory returns false if the folder is already there, and another number is
        // tried; other errors throw, so they cannot keep the loop running.
        if (fs::create_directory(candidate)) {
            path_ = platform::Utf8Path(Utf8Of(candidate) + static_cast<char>(fs::path::preferred_separator));
            return;
        }
    }
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // A test may have taken the owner's rights away, which could block the removal. The error-code
    // overloads keep the destructor from throwing on a file system error.
    fs::permissions(PathOf(path_), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(PathOf(path_), ignored);
}

std::string ReadFileBytes(const platform::Utf8Path& path)
{
    // A file that cannot be opened reads as empty text, so PathExists is needed to tell a missing
    // file from an empty one.
    std::ifstream in(PathOf(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const platform::Utf8Path& path, const std::string& bytes)
{
    std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool PathExists(const platform::Utf8Path& path) { return fs::exists(PathOf(path)); }

void MakeFolder(const platform::Utf8Path& path) { fs::create_directories(PathOf(path)); }
