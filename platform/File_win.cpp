// Win32 implementation of platform::File over CreateFileW handles; paths arrive in UTF-8.
#include "platform/File.h"

#include <windows.h>

#include <algorithm>

#include "platform/FileError.h"
#include "platform/WideText_win.h"

namespace platform {

namespace {

constexpr DWORD kSharingRetryMilliseconds = 1000;
constexpr DWORD kSharingRetryPause = 5;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool IsSharingConflict(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// The program's files keep the system's MAX_PATH rule whatever the call: a wide call would take a
// longer path on some systems, under a name that the user's own tools cannot open.
bool FitsMaxPath(const std::wstring& path) { return path.size() <= kMaxPathLength; }

HANDLE CreateFileOnce(const std::wstring& path, DWORD access, DWORD share, DWORD disposition)
{
    if (!FitsMaxPath(path)) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Another copy of the program holds the file only for the moment of one read or write, so a sharing
// violation is waited out for a short bounded time instead of being reported at once.
template <typename Attempt>
bool RetryingSharingConflicts(SharingWait wait, Attempt attempt, bool alsoAccessDenied = false)
{
    const DWORD started = GetTickCount();
    for (;;) {
        if (attempt()) return true;
        const DWORD error = GetLastError();
        const bool conflict = IsSharingConflict(error) || (alsoAccessDenied && error == ERROR_ACCESS_DENIED);
        if (!conflict || wait == SharingWait::None || GetTickCount() - started >= kSharingRetryMilliseconds) {
            SetLastError(error);
            return false;
        }
        Sleep(kSharingRetryPause);
    }
}

HANDLE CreateFileRetrying(const Utf8Path& path, DWORD access, DWORD share, DWORD disposition,
                          SharingWait wait = SharingWait::UpToASecond)
{
    const std::wstring widePath = Wide(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    RetryingSharingConflicts(wait, [&] {
        handle = CreateFileOnce(widePath, access, share, disposition);
        return handle != INVALID_HANDLE_VALUE;
    });
    return handle;
}

DWORD AttributesOf(const Utf8Path& path)
{
    const std::wstring widePath = Wide(path);
    return FitsMaxPath(widePath) ? GetFileAttributesW(widePath.c_str()) : INVALID_FILE_ATTRIBUTES;
}

OVERLAPPED AtOffset(uint64_t offset)
{
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

}  // namespace

File File::OpenShared(const Utf8Path& path, FileAccess access, SharingWait wait)
{
    const DWORD rights = access == FileAccess::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    HANDLE handle = CreateFileRetrying(path, rights, FILE_SHARE_READ, OPEN_EXISTING, wait);
    if (handle == INVALID_HANDLE_VALUE) throw FileError(FileOperation::Open, path, static_cast<int>(GetLastError()));
    return File(path, reinterpret_cast<intptr_t>(handle));
}

File File::CreateExclusive(const Utf8Path& path)
{
    HANDLE handle = CreateFileRetrying(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) throw FileError(FileOperation::Create, path, static_cast<int>(GetLastError()));
    return File(path, reinterpret_cast<intptr_t>(handle));
}

File::File(File&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_) { other.handle_ = -1; }

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (handle_ != -1) CloseHandle(AsHandle(handle_));
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

File::~File()
{
    if (handle_ != -1) CloseHandle(AsHandle(handle_));
}

uint64_t File::Size() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(AsHandle(handle_), &size)) throw FileError(FileOperation::Read, path_, static_cast<int>(GetLastError()));
    return static_cast<uint64_t>(size.QuadPart);
}

std::string File::ReadAt(uint64_t offset, size_t count) const
{
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        OVERLAPPED where = AtOffset(offset + done);
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 24));
        DWORD read = 0;
        if (!ReadFile(AsHandle(handle_), &bytes[done], chunk, &read, &where)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            throw FileError(FileOperation::Read, path_, static_cast<int>(error));
        }
        if (read == 0) break;
        done += read;
    }
    bytes.resize(done);
    return bytes;
}

void File::WriteAt(uint64_t offset, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED where = AtOffset(offset + done);
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
        DWORD written = 0;
        if (!WriteFile(AsHandle(handle_), bytes.data() + done, chunk, &written, &where) || written == 0)
            throw FileError(FileOperation::Write, path_, static_cast<int>(GetLastError()));
        done += written;
    }
}

void File::Truncate(uint64_t size)
{
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(size);
    if (!SetFilePointerEx(AsHandle(handle_), position, nullptr, FILE_BEGIN) || !SetEndOfFile(AsHandle(handle_)))
        throw FileError(FileOperation::Write, path_, static_cast<int>(GetLastError()));
}

void ReplaceFileContents(const Utf8Path& path, std::string_view bytes)
{
    // The same wait and error as an exclusive create of the file itself, while a reader holds it.
    if (FileExists(path)) {
        HANDLE probe = CreateFileRetrying(path, GENERIC_WRITE, 0, OPEN_EXISTING);
        if (probe == INVALID_HANDLE_VALUE) throw FileError(FileOperation::Create, path, static_cast<int>(GetLastError()));
        CloseHandle(probe);
    }
    const Utf8Path temporaryPath = TemporaryPathFor(path);
    const std::wstring wideTemporary = Wide(temporaryPath), widePath = Wide(path);
    // Held until it has been moved, sharing only the move itself: another copy saving the same file
    // waits instead of writing into this one.
    HANDLE handle = CreateFileRetrying(temporaryPath, GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_ALWAYS);
    if (handle == INVALID_HANDLE_VALUE) throw FileError(FileOperation::Create, path, static_cast<int>(GetLastError()));
    File temporary(temporaryPath, reinterpret_cast<intptr_t>(handle));
    // Whichever step fails, the file's new contents could not be created.
    const auto discard = [&](DWORD error) {
        temporary = File(temporaryPath, -1);  // closed before it can be deleted
        DeleteFileW(wideTemporary.c_str());
        throw FileError(FileOperation::Create, path, static_cast<int>(error));
    };
    try {
        temporary.WriteAt(0, bytes);
    } catch (const FileError& error) {
        discard(static_cast<DWORD>(error.OsErrorCode()));
    }
    if (!FlushFileBuffers(handle)) discard(GetLastError());
    // A reader that opened the file since the probe holds up the move for the same short time; the
    // system may call that a denied access rather than a sharing violation.
    const bool moved = RetryingSharingConflicts(
        SharingWait::UpToASecond,
        [&] {
            return MoveFileExW(wideTemporary.c_str(), widePath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
                   FALSE;
        },
        FileExists(path));
    if (!moved) discard(GetLastError());
}

int PathTooLongErrorCode() { return ERROR_FILENAME_EXCED_RANGE; }

bool IsMissingFileError(int osErrorCode) { return osErrorCode == ERROR_FILE_NOT_FOUND || osErrorCode == ERROR_PATH_NOT_FOUND; }

bool FileExists(const Utf8Path& path)
{
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const Utf8Path& path)
{
    const DWORD attributes = AttributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int CreateEmptyFileIfMissing(const Utf8Path& path)
{
    HANDLE handle = CreateFileOnce(Wide(path), GENERIC_WRITE, FILE_SHARE_READ, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return 0;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || FileExists(path) ? 0 : static_cast<int>(error);
}

std::string DescribeOsError(int osErrorCode)
{
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(osErrorCode), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string description =
        length ? Narrow(std::wstring_view(text, length)) : "System error " + std::to_string(osErrorCode) + ".";
    if (text) LocalFree(text);
    while (!description.empty() && static_cast<unsigned char>(description.back()) <= ' ') description.pop_back();
    return description;
}

}  // namespace platform
