// The folder of the running executable, in which every file of the program lies.
#pragma once

#include <string>
#include <string_view>

#include "platform/TextEncoding.h"

// Set once by the entry before the start-up sequence; always ends in a path separator.
extern platform::Utf8Path AppFolder;

// The executable's full path cut after its last separator, with a separator appended when missing.
platform::Utf8Path GetAppFolder();

namespace platform {

// The same rule on a given path and set of separator characters.
std::string FolderOfPath(std::string_view path, std::string_view separators, char appendedSeparator);

// AppFolder followed by a bare file name.
Utf8Path AppFile(std::string_view fileName);

}  // namespace platform
