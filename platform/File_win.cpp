// Win32 implementation of platform::File over CreateFileA handles.
#include "platform/File.h"

#include <windows.h>

#include <algorithm>

#include "platform/FileError.h"

namespace platform {

namespace {

constexpr DWORD kSharingRetryMilliseconds = 1000;
constexpr DWORD kSharingRetryPause = 5;

HANDLE AsHandle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

bool IsSharingConflict(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

// Another copy of the program holds the file only for the moment of one read or write, so a sharing
// violation is waited out for a short bounded time instead of being reported at once.
HANDLE CreateFileRetrying(const std::string& path, DWORD access, DWORD share, DWORD disposition)
{
    const DWORD started = GetTickCount();
    for (;;) {
        HANDLE handle = CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return handle;
        const DWORD error = GetLastError();
        if (!IsSharingConflict(error) || GetTickCount() - started >= kSharingRetryMilliseconds) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        Sleep(kSharingRetryPause);
    }
}

OVERLAPPED AtOffset(uint64_t offset)
{
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}

}  // namespace

File File::OpenShared(const std::string& path, FileAccess access)
{
    const DWORD rights = access == FileAccess::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    HANDLE handle = CreateFileRetrying(path, rights, FILE_SHARE_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) throw FileError(FileOperation::Open, path, static_cast<int>(GetLastError()));
    return File(path, reinterpret_cast<intptr_t>(handle));
}

File File::CreateExclusive(const std::string& path)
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

int PathTooLongErrorCode() { return ERROR_FILENAME_EXCED_RANGE; }

bool FileExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int CreateEmptyFileIfMissing(const std::string& path)
{
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return 0;
    }
    const DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || FileExists(path) ? 0 : static_cast<int>(error);
}

std::string DescribeOsError(int osErrorCode)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, static_cast<DWORD>(osErrorCode), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string description = length ? std::string(text, length) : "System error " + std::to_string(osErrorCode) + ".";
    if (text) LocalFree(text);
    while (!description.empty() && static_cast<unsigned char>(description.back()) <= ' ') description.pop_back();
    return description;
}

}  // namespace platform
