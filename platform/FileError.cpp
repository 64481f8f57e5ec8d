// Message texts of file errors; the OS description comes from the platform's DescribeOsError.
#include "platform/FileError.h"

namespace platform {

namespace {

const char* MessagePattern(FileOperation operation)
{
    switch (operation) {
    case FileOperation::Open: return "Cannot open file \"%s\". %s";
    case FileOperation::Create: return "Cannot create file \"%s\". %s";
    case FileOperation::Read: return "Cannot read file \"%s\". %s";
    case FileOperation::Write: return "Cannot write file \"%s\". %s";
    }
    return "Cannot use file \"%s\". %s";
}

// Fills the two %s of a pattern in order; the pattern is ours, so no other conversion can occur.
std::string FillPattern(const std::string& pattern, const std::string& first, const std::string& second)
{
    std::string result;
    const std::string* arguments[] = {&first, &second};
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next < 2) {
            result += *arguments[next++];
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

}  // namespace

std::string FileErrorMessage(FileOperation operation, const std::string& path, int osErrorCode)
{
    return FillPattern(MessagePattern(operation), path, DescribeOsError(osErrorCode));
}

FileError::FileError(FileOperation operation, const std::string& path, int osErrorCode)
    : std::runtime_error(FileErrorMessage(operation, path, osErrorCode)),
      operation_(operation),
      osErrorCode_(osErrorCode)
{
}

}  // namespace platform
