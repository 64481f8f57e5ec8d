// AppFolder and GetAppFolder.
#include "platform/AppFolder.h"

#include "platform/Module.h"

// Holds the program's folder and derives it by cutting the running module's path after its last
// separator; AppFile only reads AppFolder, so that must be set first.
platform::Utf8Path AppFolder;

std::string platform::FolderOfPath(std::string_view path, std::string_view separators, char appendedSeparator)
{
    const size_t last = path.find_last_of(separators);
    // The separator stays in the cut: "/a/b" gives "/a/", and a bare "b" gives just the appended
    // separator.
    std::string folder(last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1));
    if (folder.empty() || folder.back() != appendedSeparator) folder += appendedSeparator;
    return folder;
}

platform::Utf8Path GetAppFolder()
{
    return platform::Utf8Path(
        platform::FolderOfPath(platform::RunningModulePath().Utf8(), platform::kPathSeparators, platform::kPathSeparator));
}

platform::Utf8Path platform::AppFile(std::string_view fileName) { return AppFolder.Plus(fileName); }
