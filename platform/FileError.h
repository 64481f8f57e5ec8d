// The error every failed file operation raises: names the file and the operating system's reason.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/TextEncoding.h"

namespace platform {

enum class FileOperation { Open, Create, Read, Write };

class FileError : public std::runtime_error {
public:
    FileError(FileOperation operation, const Utf8Path& path, int osErrorCode);

    FileOperation Operation() const { return operation_; }
    int OsErrorCode() const { return osErrorCode_; }

private:
    FileOperation operation_;
    int osErrorCode_;
};

// "Cannot open file "C:\x\Data.ini". Access is denied." and its siblings, with the system's own words.
std::string FileErrorMessage(FileOperation operation, const Utf8Path& path, int osErrorCode);

// The operating system's description of an error code, without a trailing line break or full stop added.
std::string DescribeOsError(int osErrorCode);

}  // namespace platform
