// POSIX implementation of platform::File for the native build; POSIX has no sharing modes to set.
#include "platform/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/FaultInjection.h"
#include "platform/FileError.h"

namespace platform {

using faults::InjectedFault;
using faults::Operation;

// The file is opened without being created, so a missing one throws ENOENT. The wait reaches only
// the fault injection: the real open is tried once.
File File::OpenShared(const Utf8Path& path, FileAccess access, SharingWait wait)
{
    if (const int fault = InjectedFault(Operation::Open, path, wait)) throw FileError(FileOperation::Open, path, fault);
    const int descriptor = open(path.Utf8().c_str(), (access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (descriptor < 0) throw FileError(FileOperation::Open, path, errno);
    struct stat status = {};
    // A read-only open of a folder succeeds on POSIX, so folders are turned away here with EISDIR,
    // the error a read-write open gives by itself. The descriptor is closed by hand because no
    // File owns it yet.
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        close(descriptor);
        throw FileError(FileOperation::Open, path, EISDIR);
    }
    return File(path, descriptor);
}

File File::CreateExclusive(const Utf8Path& path)
{
    if (const int fault = InjectedFault(Operation::Create, path)) throw FileError(FileOperation::Create, path, fault);
    // An existing file is emptied by the open itself, before anything is written.
    const int descriptor = open(path.Utf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) throw FileError(FileOperation::Create, path, errno);
    return File(path, descriptor);
}

// The moved-from File keeps -1, which the destructor skips, so that the descriptor is closed once.
File::File(File&& other) noexcept : path_(std::move(other.path_)), handle_(other.handle_) { other.handle_ = -1; }

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        if (handle_ != -1) close(static_cast<int>(handle_));
        path_ = std::move(other.path_);
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

File::~File()
{
    if (handle_ != -1) close(static_cast<int>(handle_));
}

uint64_t File::Size() const
{
    if (const int fault = InjectedFault(Operation::Size, path_)) throw FileError(FileOperation::Read, path_, fault);
    struct stat status = {};
    if (fstat(static_cast<int>(handle_), &status) != 0) throw FileError(FileOperation::Read, path_, errno);
    return static_cast<uint64_t>(status.st_size);
}

// Returns fewer bytes than count when the file ends first. With 10 bytes in the file, offset 6 and
// count 8, the first pread gives 4, the next gives 0, and the result is cut to 4. pread takes its
// own offset and leaves the descriptor's position alone.
std::string File::ReadAt(uint64_t offset, size_t count) const
{
    if (const int fault = InjectedFault(Operation::Read, path_)) throw FileError(FileOperation::Read, path_, fault);
    std::string bytes(count, '\0');
    size_t done = 0;
    while (done < count) {
        const ssize_t read = pread(static_cast<int>(handle_), &bytes[done], count - done, static_cast<off_t>(offset + done));
        if (read < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileOperation::Read, path_, errno);
        }
        if (read == 0) break;
        done += static_cast<size_t>(read);
    }
    bytes.resize(done);
    return bytes;
}

namespace {

// pwrite may take only part of the bytes, so the loop goes on from done until all are written. On
// an error, what was written before it stays in the file.
void WriteAllAt(int descriptor, uint64_t offset, std::string_view bytes, const Utf8Path& path)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = pwrite(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError(FileOperation::Write, path, errno);
        }
        done += static_cast<size_t>(written);
    }
}

}  // namespace

void File::WriteAt(uint64_t offset, std::string_view bytes)
{
    // A full disk takes part of a write before it fails.
    const int fault = InjectedFault(Operation::Write, path_);
    // An injected fault on 5 bytes writes the first 2 and then throws.
    WriteAllAt(static_cast<int>(handle_), offset, fault ? bytes.substr(0, bytes.size() / 2) : bytes, path_);
    if (fault) throw FileError(FileOperation::Write, path_, fault);
}

// Failures are reported as Write. A size beyond the end lengthens the file with zero bytes.
void File::Truncate(uint64_t size)
{
    if (const int fault = InjectedFault(Operation::Truncate, path_)) throw FileError(FileOperation::Write, path_, fault);
    if (ftruncate(static_cast<int>(handle_), static_cast<off_t>(size)) != 0) throw FileError(FileOperation::Write, path_, errno);
}

// The bytes go to a temporary file that is renamed over path, so a reader finds either the old
// contents or the new ones, whole. Errors name path and not the temporary file.
void ReplaceFileContents(const Utf8Path& path, std::string_view bytes)
{
    const Utf8Path temporaryPath = TemporaryPathFor(path);
    if (const int fault = InjectedFault(Operation::Create, temporaryPath)) throw FileError(FileOperation::Create, path, fault);
    const int descriptor = open(temporaryPath.Utf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) throw FileError(FileOperation::Create, path, errno);
    File temporary(temporaryPath, descriptor);
    // Whichever step fails, the file's new contents could not be created.
    const auto discard = [&](int error) {
        // Assigning a File without a descriptor closes the old one. The error came in by value, so
        // a close or unlink that changes errno cannot alter what is thrown.
        temporary = File(temporaryPath, -1);
        if (InjectedFault(Operation::Delete, temporaryPath) == 0) unlink(temporaryPath.Utf8().c_str());
        throw FileError(FileOperation::Create, path, error);
    };
    try {
        temporary.WriteAt(0, bytes);
    } catch (const FileError& error) {
        discard(error.OsErrorCode());
    }
    if (const int fault = InjectedFault(Operation::Flush, temporaryPath)) discard(fault);
    // The contents are flushed before the rename; otherwise a crash could leave the new name on
    // disk without its data.
    if (fsync(descriptor) != 0) discard(errno);
    if (const int fault = InjectedFault(Operation::Replace, path)) discard(fault);
    if (rename(temporaryPath.Utf8().c_str(), path.Utf8().c_str()) != 0) discard(errno);
}

int PathTooLongErrorCode() { return ENAMETOOLONG; }

bool IsMissingFileError(int osErrorCode) { return osErrorCode == ENOENT; }

// Follows symbolic links. Any failure of stat, a denied folder included, counts as no file.
bool FileExists(const Utf8Path& path)
{
    struct stat status = {};
    return stat(path.Utf8().c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

bool FolderExists(const Utf8Path& path)
{
    struct stat status = {};
    return stat(path.Utf8().c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int CreateEmptyFileIfMissing(const Utf8Path& path)
{
    if (const int fault = InjectedFault(Operation::Create, path)) return FileExists(path) ? 0 : fault;
    // O_EXCL makes the check and the creation one step, so a file that another process makes first
    // keeps its contents.
    const int descriptor = open(path.Utf8().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        close(descriptor);
        return 0;
    }
    // Saved first, as the stat in FileExists may overwrite errno. An existing file gives 0, but a
    // folder at path gives EEXIST.
    const int error = errno;
    return FileExists(path) ? 0 : error;
}

// strerror's text, from the thread-safe form of it.
std::string DescribeOsError(int osErrorCode) { return std::generic_category().message(osErrorCode); }

}  // namespace platform
