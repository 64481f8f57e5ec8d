// Message texts of file errors; the OS description comes from the platform's DescribeOsError.
#include "platform/FileError.h"

namespace platform {

namespace {

// Builds the one-line text of a file error from a verb, the path and the system's description.
// FileError composes it at construction, so what() already names the file, and keeps only the
// operation and code for callers that decide by them.
const char* Verb(FileOperation operation)
{
    switch (operation) {
    case FileOperation::Open: return "open";
    case FileOperation::Create: return "create";
    case FileOperation::Read: return "read";
    case FileOperation::Write: return "write";
    }
    // Reached only by a value outside the four enumerators.
    return "use";
}

}  // namespace

std::string FileErrorMessage(FileOperation operation, const Utf8Path& path, int osErrorCode)
{
    return std::string("Cannot ") + Verb(operation) + " file \"" + path.Utf8() + "\". " + DescribeOsError(osErrorCode);
}

FileError::FileError(FileOperation operation, const Utf8Path& path, int osErrorCode)
    : std::runtime_error(FileErrorMessage(operation, path, osErrorCode)), operation_(operation), osErrorCode_(osErrorCode)
{
}

}  // namespace platform
