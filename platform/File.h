// An open file: the one handle type the settings and the run log read and write through.
//
// Sharing follows the program's rules: a file opened with OpenShared lets other programs read it but
// not write it, a file made by CreateExclusive lets nobody in until it is closed. An open that meets
// a sharing violation (another copy of the program is writing) is retried for up to a second before
// it raises, unless the caller asks to fail at once. Every failure raises platform::FileError.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

namespace platform {

enum class FileAccess { Read, ReadWrite };
enum class SharingWait { UpToASecond, None };

void ReplaceFileContents(const Utf8Path& path, std::string_view bytes);

class File {
public:
    // Opens an existing file; a missing file is an error.
    static File OpenShared(const Utf8Path& path, FileAccess access, SharingWait wait = SharingWait::UpToASecond);
    // Creates the file, or empties it when it exists.
    static File CreateExclusive(const Utf8Path& path);

    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    uint64_t Size() const;
    // Reads up to count bytes from offset; fewer only at the end of the file.
    std::string ReadAt(uint64_t offset, size_t count) const;
    void WriteAt(uint64_t offset, std::string_view bytes);
    void Truncate(uint64_t size);

    const Utf8Path& Path() const { return path_; }

private:
    friend void ReplaceFileContents(const Utf8Path& path, std::string_view bytes);
    File(Utf8Path path, intptr_t handle) : path_(std::move(path)), handle_(handle) {}

    Utf8Path path_;
    intptr_t handle_;  // HANDLE on Windows, file descriptor elsewhere; -1 when moved from
};

// Puts bytes in the file's place in one step, so that a crash, power cut or full disk leaves either
// the old file untouched or the new one whole: the bytes go to a temporary file beside it (named by
// TemporaryPathFor), are flushed to disk, and that file is moved over the old one. A temporary file
// left by an earlier crash is overwritten and so removed. A reader holding the file is waited out
// as CreateExclusive does, with the same error. Every failure, a full disk's included, raises the
// FileError of a file that cannot be created, naming path.
void ReplaceFileContents(const Utf8Path& path, std::string_view bytes);

// The temporary file of a save: the path with its last character replaced by "~" ("#" when it is a
// "~"), so its path is never longer than the file's own and fits wherever the file fits; and since
// no file of the program ends in either, it never names one of them.
inline Utf8Path TemporaryPathFor(const Utf8Path& path)
{
    std::string temporary = path.Utf8();
    while (!temporary.empty() && (static_cast<unsigned char>(temporary.back()) & 0xC0) == 0x80) temporary.pop_back();
    const bool tilde = !temporary.empty() && temporary.back() == '~';
    if (!temporary.empty()) temporary.pop_back();  // the last character, all of its UTF-8 bytes
    return Utf8Path(temporary + (tilde ? '#' : '~'));
}

// The longest full path the program's files may have (the system's MAX_PATH less its NUL).
inline constexpr size_t kMaxPathLength = 259;

// The error a longer path raises: the system's own "file name too long".
int PathTooLongErrorCode();

// True for the errors of opening a file that is not there, its folder included.
bool IsMissingFileError(int osErrorCode);

// True when a file (not a folder) of that name exists.
bool FileExists(const Utf8Path& path);

// True when a folder of that name exists.
bool FolderExists(const Utf8Path& path);

// Creates an empty file when none exists. Returns 0 when the file exists afterwards, else the
// system's error code; raises nothing.
int CreateEmptyFileIfMissing(const Utf8Path& path);

}  // namespace platform
